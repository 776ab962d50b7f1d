#include "platform/terminal/frame.h"

#include <algorithm>
#include <sstream>

namespace terminal {
namespace {

// ANSI colour numbers run red, green, yellow, blue...; setf and setb take the PC's blue, green,
// cyan, red... The swap is its own inverse.
constexpr std::array<short, 8> PcOfAnsi{0, 4, 2, 6, 1, 5, 3, 7};

// A scroll that saves fewer cells than this is not worth trying.
constexpr int MinScrollGain = 4;
// Writing through unchanged cells is tried for gaps up to this long.
constexpr int MaxWriteThrough = 12;

const Pen DefaultPen{};

std::size_t At(const FrontState &t, int row, int col) { return static_cast<std::size_t>(row * t.Cols + col); }

// A space in no reverse video shows only its background.
bool Blank(const Shown &s) { return s.Glyph == U' ' && (s.Look.Attrs & StyleReverse) == 0; }

bool SameLook(const Shown &a, const Shown &b) {
    if (!a.Known || !b.Known || a.Glyph != b.Glyph) return false;
    if (Blank(a) && Blank(b)) return a.Look.Bg == b.Look.Bg;
    return a.Look == b.Look;
}

Shown BlankOf(short bg) { return {U' ', Pen{-1, bg, 0}, true}; }

std::string ColourSgr(const Capabilities &caps, bool fg, short colour) {
    const std::string &ansi = fg ? caps.setaf : caps.setab;
    if (!ansi.empty()) return Expand(ansi, colour);
    const std::string &pc = fg ? caps.setf : caps.setb;
    if (pc.empty() || colour > 15) return {};
    return Expand(pc, (colour & 8) | PcOfAnsi[static_cast<std::size_t>(colour & 7)]);
}

// The pen that shows `cell`, changing as little of `cur` as it can: a blank takes any colour
// for its (invisible) text.
Pen Wanted(const Pen &cur, bool known, const Shown &cell) {
    if (!Blank(cell)) return cell.Look;
    short bg = cell.Look.Bg;
    if (known && cur.Bg == bg && (cur.Attrs & StyleReverse) == 0) return cur;
    bool reset = !known || (cur.Attrs & StyleReverse) != 0 || (bg < 0 && cur.Bg >= 0);
    return reset ? Pen{-1, bg, 0} : Pen{cur.Fg, bg, cur.Attrs};
}

// sgr0 only when something must be turned off: terminfo has no way to turn off one attribute
// or go back to one default colour.
void ChangePen(const FrameSetup &s, Pen &cur, bool &known, const Pen &want, std::string &out) {
    if (known && cur == want) return;
    bool reset = !known || (cur.Attrs & ~want.Attrs) != 0 || (want.Fg < 0 && cur.Fg >= 0) ||
                 (want.Bg < 0 && cur.Bg >= 0);
    if (reset) {
        out += s.Caps.sgr0;
        cur = DefaultPen;
    }
    auto adds = static_cast<std::uint8_t>(want.Attrs & ~cur.Attrs);
    if ((adds & StyleBold) != 0) out += s.Caps.bold;
    if ((adds & StyleBlink) != 0) out += s.Caps.blink;
    if ((adds & StyleReverse) != 0) out += s.Caps.rev;
    if (want.Fg >= 0 && want.Fg != cur.Fg) out += s.Fg[static_cast<std::size_t>(want.Fg)];
    if (want.Bg >= 0 && want.Bg != cur.Bg) out += s.Bg[static_cast<std::size_t>(want.Bg)];
    cur = want;
    known = true;
}

std::size_t PenBytes(const FrameSetup &s, Pen cur, bool known, const Shown &cell) {
    std::string scratch;
    ChangePen(s, cur, known, Wanted(cur, known, cell), scratch);
    return scratch.size();
}

void PenFor(const FrameSetup &s, FrontState &t, const Shown &cell, std::string &out) {
    ChangePen(s, t.Current, t.PenKnown, Wanted(t.Current, t.PenKnown, cell), out);
}

// The glyphs of row `row` from column `from` up to `col`, when writing them again with `pen`
// changes nothing; "" otherwise (or when it would take `limit` bytes or more).
std::string WriteThrough(const FrontState &t, int row, int from, int col, const Pen &pen, std::size_t limit) {
    std::string through;
    if (col - from > MaxWriteThrough) return through;
    for (int c = from; c < col; ++c) {
        const Shown &now = t.Cells[At(t, row, c)];
        if (!SameLook(now, Shown{now.Glyph, pen, true})) return {};
        AppendUtf8(through, now.Glyph);
        if (through.size() >= limit) return {};
    }
    return through;
}

// One way for the cursor to get somewhere: its bytes, whether rc brings back the saved pen, and
// the first of the cells it writes through (-1: none).
struct Way {
    std::string Bytes;
    bool Restores = false;
    int ThroughFrom = -1;
};

// Along the row from `from` to `col`: through the cells when that is cheap, else cuf.
Way Along(const FrameSetup &s, const FrontState &t, int row, int from, int col, const Pen &pen,
          std::size_t limit) {
    Way way;
    if (col == from) return way;
    way.Bytes = WriteThrough(t, row, from, col, pen, limit);
    if (!way.Bytes.empty()) {
        way.ThroughFrom = from;
        return way;
    }
    way.Bytes = Expand(s.Caps.cuf, col - from);
    return way;
}

// Takes the cursor to (row, col) the cheapest way. `next` is the cell drawn there, when the pen
// matters (rc brings its own); `forGlyph` says a glyph follows at once, so a pending wrap can
// carry the cursor to the next row's start.
void MoveTo(const FrameSetup &s, FrontState &t, int row, int col, bool forGlyph, const Shown *next,
            std::string &out) {
    if (t.CursorKnown && !t.WrapPending && t.Row == row && t.Col == col) return;
    if (forGlyph && t.CursorKnown && t.WrapPending && t.Row + 1 == row && col == 0) {
        t.Row = row;
        t.Col = 0;
        t.WrapPending = false;
        return;
    }
    if (!s.Caps.msgr && t.PenKnown && t.Current.Attrs != 0) {
        out += s.Caps.sgr0; // moving in standout is not safe here
        t.Current = DefaultPen;
    }
    // Each way costs its bytes and the pen change it leaves for `next`.
    std::size_t penHere = next ? PenBytes(s, t.Current, t.PenKnown, *next) : 0;
    Way best{Expand(s.Caps.cup, row, col)};
    std::size_t bestTotal = best.Bytes.size() + penHere;
    auto consider = [&](Way way, std::size_t penCost) {
        std::size_t total = way.Bytes.size() + penCost;
        if (!way.Bytes.empty() && total < bestTotal) {
            best = std::move(way);
            bestTotal = total;
        }
    };
    if (row == 0 && col == 0) consider({s.Caps.home}, penHere);
    if (t.CursorKnown && !t.WrapPending && t.Row == row) {
        if (col == 0) consider({s.Caps.cr}, penHere);
        consider({Expand(s.Caps.hpa, col)}, penHere);
        if (col > t.Col && t.PenKnown) consider(Along(s, t, row, t.Col, col, t.Current, bestTotal), penHere);
    }
    // rc goes back to where a frame stopped writing, and on from there along the row.
    if (s.Options.SavedCursor && t.SavedValid && t.SavedRow == row && t.SavedCol <= col &&
        !s.Caps.rc.empty()) {
        Way back = Along(s, t, row, t.SavedCol, col, t.SavedPen, bestTotal);
        if (t.SavedCol == col || !back.Bytes.empty()) {
            back.Bytes.insert(0, s.Caps.rc);
            back.Restores = true;
            consider(std::move(back), next ? PenBytes(s, t.SavedPen, true, *next) : 0);
        }
    }
    out += best.Bytes;
    if (best.Restores) {
        t.Current = t.SavedPen;
        t.PenKnown = true;
    }
    for (int c = best.ThroughFrom; c >= 0 && c < col; ++c) t.Cells[At(t, row, c)].Look = t.Current;
    t.Row = row;
    t.Col = col;
    t.CursorKnown = true;
    t.WrapPending = false;
}

void PutGlyph(const FrameSetup &s, FrontState &t, int row, int col, const Shown &cell, std::string &out) {
    // Without xenl, writing the bottom right cell would scroll the whole screen.
    if (row == t.Rows - 1 && col == t.Cols - 1 && s.Caps.am && !s.Caps.xenl) return;
    MoveTo(s, t, row, col, true, &cell, out);
    PenFor(s, t, cell, out);
    AppendUtf8(out, cell.Glyph);
    t.Cells[At(t, row, col)] = Shown{cell.Glyph, t.Current, true};
    if (col + 1 < t.Cols) {
        t.Col = col + 1;
    } else if (s.Caps.am && s.Caps.xenl) {
        t.WrapPending = true; // the next glyph lands on the next row's first cell
    } else {
        t.CursorKnown = false;
    }
}

// Erases the cells of `row` from `col` to the terminal's last column.
void EraseToEnd(const FrameSetup &s, FrontState &t, int row, int col, short bg, std::string &out) {
    Shown blank = BlankOf(bg);
    MoveTo(s, t, row, col, false, &blank, out);
    PenFor(s, t, blank, out);
    out += s.Caps.el;
    for (int c = col; c < t.Cols; ++c) t.Cells[At(t, row, c)] = Shown{U' ', t.Current, true};
}

// Where erasing may paint `bg`: anywhere on a bce terminal, elsewhere only the default, which
// every terminal erases to once the pen is back to it.
bool Erasable(const FrameSetup &s, short bg) { return bg < 0 || s.Caps.bce; }

void PaintRow(const FrameSetup &s, FrontState &t, const std::vector<Shown> &target, int row,
              std::string &out) {
    const Shown *want = &target[At(t, row, 0)];
    // The row's tail of blanks of one background, which el can erase in one go.
    int tail = t.Cols;
    if (!s.Caps.el.empty() && Blank(want[t.Cols - 1]) && Erasable(s, want[t.Cols - 1].Look.Bg)) {
        short bg = want[t.Cols - 1].Look.Bg;
        while (tail > 0 && Blank(want[tail - 1]) && want[tail - 1].Look.Bg == bg) --tail;
    }
    for (int col = 0; col < t.Cols; ++col) {
        if (SameLook(t.Cells[At(t, row, col)], want[col])) continue;
        if (col >= tail) {
            int changed = 0;
            for (int c = col; c < t.Cols; ++c) changed += SameLook(t.Cells[At(t, row, c)], want[c]) ? 0 : 1;
            if (static_cast<std::size_t>(changed) > s.Caps.el.size()) {
                EraseToEnd(s, t, row, col, want[col].Look.Bg, out);
                return;
            }
        }
        PutGlyph(s, t, row, col, want[col], out);
    }
}

void Paint(const FrameSetup &s, FrontState &t, const std::vector<Shown> &target, std::string &out) {
    for (int row = 0; row < t.Rows; ++row) PaintRow(s, t, target, row, out);
}

// Clears the screen to blanks of `bg` (and resets the scroll region, in case someone left one).
void Clear(const FrameSetup &s, FrontState &t, short bg, std::string &out) {
    if (!s.Caps.csr.empty()) {
        out += Expand(s.Caps.csr, 0, t.Rows - 1);
        t.CursorKnown = false;
    }
    Shown blank = BlankOf(bg);
    PenFor(s, t, blank, out);
    bool erased = true;
    if (!s.Caps.clear.empty()) {
        out += s.Caps.clear;
        t.Row = t.Col = 0;
        t.CursorKnown = true;
        t.WrapPending = false;
    } else if (!s.Caps.ed.empty()) {
        MoveTo(s, t, 0, 0, false, &blank, out);
        PenFor(s, t, blank, out);
        out += s.Caps.ed;
    } else {
        erased = false;
    }
    Shown now = erased ? Shown{U' ', t.Current, true} : Shown{};
    std::fill(t.Cells.begin(), t.Cells.end(), now);
    t.Cleared = true;
}

// Rows top .. bottom of the terminal moved by `count` rows (up when positive).
struct Scroll {
    int Top = 0, Bottom = -1, Count = 0;
};

bool CanScroll(const FrameSetup &s, const FrontState &t, const Scroll &m) {
    bool whole = m.Top == 0 && m.Bottom == t.Rows - 1;
    if (!whole && s.Caps.csr.empty()) return false;
    if (m.Count > 0) return !s.Caps.indn.empty() || !s.Caps.ind.empty();
    return !s.Caps.rin.empty() || !s.Caps.ri.empty();
}

void DoScroll(const FrameSetup &s, FrontState &t, const Scroll &m, short bg, std::string &out) {
    bool whole = m.Top == 0 && m.Bottom == t.Rows - 1;
    bool up = m.Count > 0;
    int n = up ? m.Count : -m.Count;
    if (!whole) {
        out += Expand(s.Caps.csr, m.Top, m.Bottom); // which homes the cursor
        t.CursorKnown = false;
    }
    Shown blank = BlankOf(bg);
    const std::string &many = up ? s.Caps.indn : s.Caps.rin;
    const std::string &one = up ? s.Caps.ind : s.Caps.ri;
    if (!many.empty()) {
        PenFor(s, t, blank, out);
        out += Expand(many, n);
    } else {
        MoveTo(s, t, up ? m.Bottom : m.Top, 0, false, &blank, out);
        PenFor(s, t, blank, out);
        for (int i = 0; i < n; ++i) out += one;
    }
    if (!whole) out += Expand(s.Caps.csr, 0, t.Rows - 1);
    t.CursorKnown = false; // ind may be a newline that the tty turns into CR LF
    auto row = [&](int r) { return t.Cells.begin() + static_cast<std::ptrdiff_t>(At(t, r, 0)); };
    if (up)
        std::copy(row(m.Top + n), row(m.Bottom + 1), row(m.Top));
    else
        std::copy_backward(row(m.Top), row(m.Bottom + 1 - n), row(m.Bottom + 1));
    int first = up ? m.Bottom + 1 - n : m.Top;
    std::fill(row(first), row(first + n), Shown{U' ', t.Current, true});
}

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

// The scroll that leaves the most changed cells already in place: a band of rows whose new
// contents are its old ones moved up or down.
Scroll BestScroll(const FrameSetup &s, const FrontState &t, const std::vector<Shown> &target) {
    int rows = t.Rows, cols = t.Cols;
    std::vector<std::uint64_t> wantKey(static_cast<std::size_t>(rows)), haveKey(wantKey.size());
    std::vector<int> changed(wantKey.size());
    std::vector<bool> known(wantKey.size());
    for (int r = 0; r < rows; ++r) {
        const Shown *want = &target[At(t, r, 0)], *have = &t.Cells[At(t, r, 0)];
        auto i = static_cast<std::size_t>(r);
        wantKey[i] = RowKey(want, cols);
        haveKey[i] = RowKey(have, cols);
        known[i] = std::all_of(have, have + cols, [](const Shown &x) { return x.Known; });
        for (int c = 0; c < cols; ++c) changed[i] += SameLook(want[c], have[c]) ? 0 : 1;
    }
    Scroll best;
    int bestGain = MinScrollGain - 1;
    for (int n = 1; n < rows; ++n) {
        for (int dir : {1, -1}) {
            // Target row r shows what front row r + dir * n shows now.
            int gain = 0, start = -1;
            for (int r = 0; r <= rows; ++r) {
                int from = r + dir * n;
                bool match = r < rows && from >= 0 && from < rows;
                if (match) {
                    auto i = static_cast<std::size_t>(r), f = static_cast<std::size_t>(from);
                    match = known[f] && wantKey[i] == haveKey[f] &&
                            RowsAlike(&target[At(t, r, 0)], &t.Cells[At(t, from, 0)], cols);
                }
                if (match) {
                    if (start < 0) start = r;
                    gain += changed[static_cast<std::size_t>(r)];
                    continue;
                }
                if (start >= 0 && gain > bestGain) {
                    Scroll m = dir > 0 ? Scroll{start, r - 1 + n, n} : Scroll{start - n, r - 1, -n};
                    if (CanScroll(s, t, m)) {
                        best = m;
                        bestGain = gain;
                    }
                }
                start = -1;
                gain = 0;
            }
        }
    }
    return best;
}

// The background most blanks of rows first .. last want, among those erasing can paint.
short CommonBlankBg(const FrameSetup &s, const FrontState &t, const std::vector<Shown> &target, int first,
                    int last) {
    std::array<int, 257> count{};
    for (auto i = At(t, first, 0); i < At(t, last + 1, 0); ++i)
        if (Blank(target[i]) && Erasable(s, target[i].Look.Bg))
            ++count[static_cast<std::size_t>(target[i].Look.Bg + 1)];
    auto most = std::max_element(count.begin(), count.end());
    return static_cast<short>(most - count.begin() - 1);
}

// The too-small notice, as sentences wrapped to the terminal's width.
std::vector<std::string> Wrap(const std::string &text, int width) {
    std::vector<std::string> wrapped;
    std::istringstream words(text);
    std::string word;
    auto w = static_cast<std::size_t>(std::max(width, 1));
    while (words >> word) {
        if (!wrapped.empty() && wrapped.back().size() + 1 + word.size() <= w)
            wrapped.back() += " " + word;
        else
            wrapped.push_back(word.substr(0, w));
    }
    return wrapped;
}

std::vector<Shown> NoticeTarget(const FrontState &t) {
    std::vector<Shown> target(t.Cells.size(), BlankOf(-1));
    std::vector<std::string> lines;
    for (const std::string &sentence :
         {"This game needs a terminal of at least " + std::to_string(MaxScreenCols) + " x " +
              std::to_string(MaxScreenRows) + " characters.",
          "This one is " + std::to_string(t.Cols) + " x " + std::to_string(t.Rows) + ".",
          std::string("The game waits until it is larger.")})
        for (std::string &line : Wrap(sentence, t.Cols)) lines.push_back(std::move(line));
    int row = std::max(0, (t.Rows - static_cast<int>(lines.size())) / 2);
    for (const std::string &line : lines) {
        if (row >= t.Rows) break;
        int col = std::max(0, (t.Cols - static_cast<int>(line.size())) / 2);
        for (std::size_t i = 0; i < line.size() && col + static_cast<int>(i) < t.Cols; ++i)
            target[At(t, row, col + static_cast<int>(i))].Glyph = static_cast<unsigned char>(line[i]);
        ++row;
    }
    return target;
}

std::vector<Shown> GameTarget(const Renderer &r, std::span<const Cell, ScreenCells> screen) {
    const FrontState &t = r.Front;
    std::vector<Shown> target(t.Cells.size(), BlankOf(-1));
    int top = FrameTop(r), left = FrameLeft(r);
    for (int row = 0; row < MaxScreenRows; ++row)
        for (int col = 0; col < MaxScreenCols; ++col) {
            Cell c = screen[static_cast<std::size_t>(row * MaxScreenCols + col)];
            target[At(t, top + row, left + col)] =
                Shown{r.Setup.Options.Glyphs[CellChar(c)], r.Setup.Pens[CellAttr(c)], true};
        }
    return target;
}

// The cursor's rest after a frame: on the screen's top left cell and shown, or hidden.
void Finish(const Renderer &r, FrontState &t, bool game, bool wrote, std::string &out) {
    const FrameSetup &s = r.Setup;
    if (!game) return; // the notice comes after a resize, whose clear hid the cursor
    bool savable = s.Options.SavedCursor && !s.Caps.sc.empty() && !s.Caps.rc.empty();
    if (wrote && savable && t.CursorKnown && !t.WrapPending && t.PenKnown &&
        !(t.SavedValid && t.SavedRow == t.Row && t.SavedCol == t.Col && t.SavedPen == t.Current)) {
        // DECSC keeps the pen too, which rc brings back with the place.
        out += s.Caps.sc;
        t.SavedRow = t.Row;
        t.SavedCol = t.Col;
        t.SavedPen = t.Current;
        t.SavedValid = true;
    }
    MoveTo(s, t, FrameTop(r), FrameLeft(r), false, nullptr, out);
    if (t.Cursor != Visibility::Shown) {
        // cnorm may stop the blinking (xterm's ?12l), so the shape comes after it.
        out += s.Caps.cnorm.empty() ? s.Caps.cvvis : s.Caps.cnorm;
        if (!s.Caps.Ss.empty()) out += Expand(s.Caps.Ss, 3);
        t.Cursor = Visibility::Shown;
    }
}

// One way to draw the frame: from a cleared screen of `clearBg`, or after `scroll` (erasing to
// `eraseBg`), or plainly.
struct Plan {
    bool Clear = false;
    short ClearBg = -1;
    Scroll Move;
    short EraseBg = -1;
};

void Run(const Renderer &r, FrontState &t, const Plan &p, const std::vector<Shown> &target, bool game,
         std::string &out) {
    std::size_t start = out.size();
    if (p.Clear) {
        if (t.Cursor != Visibility::Hidden && !r.Setup.Caps.civis.empty()) {
            out += r.Setup.Caps.civis; // no cursor running about while everything is drawn
            t.Cursor = Visibility::Hidden;
        }
        Clear(r.Setup, t, p.ClearBg, out);
    }
    if (p.Move.Count != 0) DoScroll(r.Setup, t, p.Move, p.EraseBg, out);
    Paint(r.Setup, t, target, out);
    Finish(r, t, game, out.size() > start, out);
}

} // namespace

bool CanRender(const Capabilities &caps) { return !caps.cup.empty(); }

Renderer MakeRenderer(const Capabilities &caps, const RendererOptions &options, int rows, int cols) {
    Renderer r;
    FrameSetup &s = r.Setup;
    s.Caps = caps;
    s.Options = options;
    bool sgr = !caps.sgr0.empty(); // without it nothing could be turned off again
    bool colours = sgr && caps.colors > 0 && !(caps.setaf.empty() && caps.setf.empty()) &&
                   !(caps.setab.empty() && caps.setb.empty());
    s.Colours = ChoosePalette(colours, caps.colors, caps.pairs);
    std::uint8_t available = 0;
    if (sgr && !caps.bold.empty()) available |= StyleBold;
    if (sgr && !caps.blink.empty()) available |= StyleBlink;
    if (sgr && !caps.rev.empty()) available |= StyleReverse;
    for (int attr = 0; attr < 256; ++attr) {
        CellStyle style = StyleOf(s.Colours, static_cast<std::uint8_t>(attr));
        PairColours c = ColoursOfPair(s.Colours, style.Pair);
        Pen pen{c.Fg, c.Bg, static_cast<std::uint8_t>(style.Attrs & available)};
        s.Pens[static_cast<std::size_t>(attr)] = pen;
        if (pen.Fg >= 0) s.Fg[static_cast<std::size_t>(pen.Fg)] = ColourSgr(caps, true, pen.Fg);
        if (pen.Bg >= 0) s.Bg[static_cast<std::size_t>(pen.Bg)] = ColourSgr(caps, false, pen.Bg);
    }
    Resize(r, rows, cols);
    return r;
}

void Resize(Renderer &r, int rows, int cols) {
    r.Front.Rows = std::max(rows, 0);
    r.Front.Cols = std::max(cols, 0);
    Invalidate(r);
}

void Invalidate(Renderer &r) {
    FrontState &t = r.Front;
    FrontState fresh;
    fresh.Rows = t.Rows;
    fresh.Cols = t.Cols;
    fresh.Cells.resize(static_cast<std::size_t>(t.Rows * t.Cols));
    fresh.Cursor = t.Cursor == Visibility::Hidden ? Visibility::Hidden : Visibility::Unknown;
    t = std::move(fresh);
}

bool Fits(const Renderer &r) { return r.Front.Rows >= MaxScreenRows && r.Front.Cols >= MaxScreenCols; }

int FrameTop(const Renderer &r) { return std::max(0, (r.Front.Rows - MaxScreenRows) / 2); }
int FrameLeft(const Renderer &r) { return std::max(0, (r.Front.Cols - MaxScreenCols) / 2); }

std::string EnterSequence(Renderer &r) {
    Invalidate(r);
    std::string out = r.Setup.Caps.smcup + r.Setup.Caps.civis;
    r.Front.Cursor = r.Setup.Caps.civis.empty() ? Visibility::Unknown : Visibility::Hidden;
    return out;
}

void DrawFrame(Renderer &r, std::span<const Cell, ScreenCells> screen, std::string &out) {
    FrontState &t = r.Front;
    if (t.Rows == 0 || t.Cols == 0) return;
    bool game = Fits(r);
    std::vector<Shown> target = game ? GameTarget(r, screen) : NoticeTarget(t);
    std::vector<Plan> plans;
    if (!t.Cleared) {
        plans.push_back({true, -1, {}, -1});
        short bg = CommonBlankBg(r.Setup, t, target, 0, t.Rows - 1);
        if (bg >= 0) plans.push_back({true, bg, {}, -1});
    } else {
        plans.push_back({});
        Scroll m = r.Setup.Options.ScrollRegion ? BestScroll(r.Setup, t, target) : Scroll{};
        if (m.Count != 0) {
            plans.push_back({false, -1, m, -1});
            int first = m.Count > 0 ? m.Bottom + 1 - m.Count : m.Top;
            short bg = CommonBlankBg(r.Setup, t, target, first, first + std::abs(m.Count) - 1);
            if (bg >= 0) plans.push_back({false, -1, m, bg});
        }
    }
    if (plans.size() == 1) {
        Run(r, t, plans.front(), target, game, out);
        return;
    }
    // Each way drawn in full, and the shortest kept: never more than drawing plainly.
    FrontState bestState;
    std::string best;
    for (const Plan &p : plans) {
        FrontState trial = t;
        std::string bytes;
        Run(r, trial, p, target, game, bytes);
        if (&p == &plans.front() || bytes.size() < best.size()) {
            best = std::move(bytes);
            bestState = std::move(trial);
        }
    }
    t = std::move(bestState);
    out += best;
}

std::string LeaveSequence(const Renderer &r) {
    const Capabilities &c = r.Setup.Caps;
    std::string out = c.sgr0 + (c.cnorm.empty() ? c.cvvis : c.cnorm);
    out += c.Ss.empty() ? c.Se : Expand(c.Ss, 0);
    if (!c.rmcup.empty()) {
        // A terminal with one saved cursor for both screens (libvterm) brings back the game's
        // last sc instead of the shell's place: make that the bottom row, where the rows printed
        // next push the shell's lines up instead of overwriting them. Others keep the alternate
        // screen's saved cursor apart, and this sc changes nothing for them.
        if (r.Setup.Options.SavedCursor && !c.sc.empty() && !c.rc.empty() && r.Front.Rows > 0)
            out += Expand(c.cup, r.Front.Rows - 1, 0) + c.sc;
        out += c.rmcup;
    }
    return out;
}

std::string FinalRows(const Renderer &r, std::span<const Cell, ScreenCells> screen, int rows) {
    const FrameSetup &s = r.Setup;
    const Capabilities &c = s.Caps;
    rows = std::clamp(rows, 0, MaxScreenRows);
    std::string out = c.sgr0;
    if (c.rmcup.empty()) {
        if (!Fits(r)) return {};
        int below = FrameTop(r) + rows;
        if (below < r.Front.Rows)
            out += Expand(c.cup, below, 0) + c.ed;
        else
            out += Expand(c.cup, r.Front.Rows - 1, 0) + "\r\n";
        return out;
    }
    Pen pen;
    bool known = true;
    for (int row = 0; row < rows; ++row) {
        std::array<Shown, MaxScreenCols> cells;
        for (int col = 0; col < MaxScreenCols; ++col) {
            Cell cell = screen[static_cast<std::size_t>(row * MaxScreenCols + col)];
            cells[static_cast<std::size_t>(col)] = {s.Options.Glyphs[CellChar(cell)], s.Pens[CellAttr(cell)],
                                                    true};
        }
        // The trailing blanks of the last cell's background are erased, not written.
        int end = MaxScreenCols;
        short bg = cells.back().Look.Bg;
        while (end > 0 && Blank(cells[static_cast<std::size_t>(end - 1)]) &&
               cells[static_cast<std::size_t>(end - 1)].Look.Bg == bg)
            --end;
        for (int col = 0; col < end; ++col) {
            const Shown &cell = cells[static_cast<std::size_t>(col)];
            ChangePen(s, pen, known, Wanted(pen, known, cell), out);
            AppendUtf8(out, cell.Glyph);
        }
        if (end < MaxScreenCols) {
            ChangePen(s, pen, known, Wanted(pen, known, BlankOf(bg)), out);
            // el paints the pen's background only on a bce terminal, and only up to column 80
            // when the terminal is no wider.
            if (r.Front.Cols <= MaxScreenCols && c.bce && !c.el.empty())
                out += c.el;
            else
                out.append(static_cast<std::size_t>(MaxScreenCols - end), ' ');
        }
        ChangePen(s, pen, known, DefaultPen, out);
        if (r.Front.Cols > MaxScreenCols) out += c.el; // whatever was on the line past the block
        out += "\r\n";
    }
    return out;
}

} // namespace terminal
