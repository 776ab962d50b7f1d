// The renderer's scroll: the band of rows that moved, and the scroll that moves it.
#include <algorithm>
#include <cstdint>

#include "platform/terminal/frame_parts.h"

namespace terminal::frame_parts {
namespace {

// A scroll that saves fewer cells than this is not worth trying.
constexpr int MinScrollGain = 4;

// A band short of the whole terminal needs csr to fence it off. Either the counted or the
// single-line capability will do for the direction, as DoScroll can repeat the latter.
bool CanScroll(const FrameSetup &s, const FrontState &t, const Scroll &m) {
    bool whole = t.Top + m.Top == 0 && t.Top + m.Bottom == t.Rows - 1;
    if (!whole && s.Caps.csr.empty()) return false;
    if (m.Count > 0) return !s.Caps.indn.empty() || !s.Caps.ind.empty();
    return !s.Caps.rin.empty() || !s.Caps.ri.empty();
}

} // namespace

void DoScroll(const FrameSetup &s, FrontState &t, const Scroll &m, short bg, std::string &out) {
    bool whole = t.Top + m.Top == 0 && t.Top + m.Bottom == t.Rows - 1;
    bool up = m.Count > 0;
    int n = up ? m.Count : -m.Count;
    if (!whole) {
        out += Expand(s.Caps.csr, t.Top + m.Top, t.Top + m.Bottom); // which homes the cursor
        t.CursorKnown = false;
    }
    // The rows a scroll uncovers may take the pen's background, so the pen is set before
    // scrolling, and the fill at the end records that same pen.
    Shown blank = BlankOf(bg);
    const std::string &many = up ? s.Caps.indn : s.Caps.rin;
    const std::string &one = up ? s.Caps.ind : s.Caps.ri;
    if (!many.empty()) {
        PenFor(s, t, blank, out);
        out += Expand(many, n);
    } else {
        // ind scrolls only from the region's bottom line and ri only from its top. The pen comes
        // after the move, since MoveTo may itself change it through sgr0 or rc.
        MoveTo(s, t, up ? m.Bottom : m.Top, 0, false, &blank, out);
        PenFor(s, t, blank, out);
        for (int i = 0; i < n; ++i) out += one;
    }
    if (!whole) out += Expand(s.Caps.csr, 0, t.Rows - 1);
    t.CursorKnown = false; // ind may be a newline that the tty turns into CR LF
    auto row = [&](int r) { return t.Cells.begin() + static_cast<std::ptrdiff_t>(At(t, r, 0)); };
    // Source and destination overlap, so the copy direction matters. With Top 2, Bottom 10 and n
    // 3, up copies rows 5..10 to 2..7 and blanks 8..10; down copies 2..7 to 5..10 and blanks 2..4.
    if (up)
        std::copy(row(m.Top + n), row(m.Bottom + 1), row(m.Top));
    else
        std::copy_backward(row(m.Top), row(m.Bottom + 1 - n), row(m.Bottom + 1));
    int first = up ? m.Bottom + 1 - n : m.Top;
    std::fill(row(first), row(first + n), Shown{U' ', t.Current, true});
}

namespace {

// An FNV-1a style hash that agrees with SameLook: a blank adds only its glyph and background, so
// blanks that look alike get equal keys. Known is left out and must be checked apart.
std::uint64_t RowKey(const Shown *cells, int cols) {
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&](std::uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    for (int c = 0; c < cols; ++c) {
        const Shown &x = cells[c];
        mix(x.Glyph);
        mix(static_cast<std::uint16_t>(x.Look.Bg));
        if (!Blank(x))
            mix(static_cast<std::uint64_t>(static_cast<std::uint16_t>(x.Look.Fg)) << 8 | x.Look.Attrs);
    }
    return h;
}

bool RowsAlike(const Shown *a, const Shown *b, int cols) {
    for (int c = 0; c < cols; ++c)
        if (!SameLook(a[c], b[c])) return false;
    return true;
}

} // namespace

// The scroll that leaves the most changed cells already in place: a band of rows whose new
// contents are its old ones moved up or down.
Scroll BestScroll(const FrameSetup &s, const FrontState &t, const std::vector<Shown> &target) {
    int rows = t.ViewRows, cols = t.ViewCols;
    std::vector<std::uint64_t> wantKey(static_cast<std::size_t>(rows)), haveKey(wantKey.size());
    std::vector<int> changed(wantKey.size());
    std::vector<bool> known(wantKey.size());
    for (int r = 0; r < rows; ++r) {
        const Shown *want = &target[At(t, r, 0)], *have = &t.Cells[At(t, r, 0)];
        auto i = static_cast<std::size_t>(r);
        wantKey[i] = RowKey(want, cols);
        haveKey[i] = RowKey(have, cols);
        known[i] = std::all_of(have, have + cols, [](const Shown &x) { return x.Known; });
        // Cells that would have to be redrawn without a scroll; a row already right adds nothing
        // to a band's gain.
        for (int c = 0; c < cols; ++c) changed[i] += SameLook(want[c], have[c]) ? 0 : 1;
    }
    Scroll best;
    // The test below is a strict one, so a gain of 4 is the least accepted, and a tie keeps the
    // earlier find: the shorter shift, up before down.
    int bestGain = MinScrollGain - 1;
    for (int n = 1; n < rows; ++n) {
        for (int dir : {1, -1}) {
            // Target row r shows what front row r + dir * n shows now.
            int gain = 0, start = -1;
            // One step past the last row, where nothing matches, closes a run that reaches the
            // bottom.
            for (int r = 0; r <= rows; ++r) {
                int from = r + dir * n;
                bool match = r < rows && from >= 0 && from < rows;
                if (match) {
                    auto i = static_cast<std::size_t>(r), f = static_cast<std::size_t>(from);
                    // The keys weed out most pairs cheaply; RowsAlike then rules out a hash
                    // collision.
                    match = known[f] && wantKey[i] == haveKey[f] &&
                            RowsAlike(&target[At(t, r, 0)], &t.Cells[At(t, from, 0)], cols);
                }
                if (match) {
                    if (start < 0) start = r;
                    gain += changed[static_cast<std::size_t>(r)];
                    continue;
                }
                if (start >= 0 && gain > bestGain) {
                    // The band covers the run's old and new places. With 25 rows and n 1, target
                    // rows 0..23 matching from below give {0, 24, 1}; rows 1..24 matching from
                    // above give {0, 24, -1}.
                    Scroll m = dir > 0 ? Scroll{start, r - 1 + n, n} : Scroll{start - n, r - 1, -n};
                    if (CanScroll(s, t, m)) {
                        // Only a scroll the terminal can do raises the bar, so an impossible one
                        // never hides a lesser one that works.
                        best = m;
                        bestGain = gain;
                    }
                }
                start = -1;
                gain = 0;
            }
        }
    }
    // Count is still 0 when no band qualified.
    return best;
}

} // namespace terminal::frame_parts
