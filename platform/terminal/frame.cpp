#include "platform/terminal/frame.h"

#include <algorithm>
#include <array>

#include "platform/common/pc_colours.h"
#include "platform/common/small_screen.h"
#include "platform/terminal/frame_parts.h"
#include "platform/utf8.h"

namespace terminal {

using namespace frame_parts;

namespace {

// The most of a terminal that cannot clear that is kept whole.
constexpr std::size_t MaxSpacedCells = 4 * ScreenCells;

// The SGR for an ANSI colour number; setf and setb, where only they are there, number the
// colours as the PC does.
std::string ColourSgr(const Capabilities &caps, bool fg, short colour) {
    const std::string &ansi = fg ? caps.setaf : caps.setab;
    if (!ansi.empty()) return Expand(ansi, colour);
    const std::string &pc = fg ? caps.setf : caps.setb;
    if (pc.empty() || colour > 15) return {};
    return Expand(pc, (colour & 8) | pccolour::PcOfAnsi(colour));
}

// The background most blanks of rows first .. last want, among those erasing can paint.
short CommonBlankBg(const FrameSetup &s, const FrontState &t, const std::vector<Shown> &target, int first,
                    int last) {
    std::array<int, 257> count{};
    for (auto i = At(t, first, 0); i < At(t, last + 1, 0); ++i)
        if (Blank(target[i]) && Erasable(s, t, target[i].Look.Bg))
            ++count[static_cast<std::size_t>(target[i].Look.Bg + 1)];
    auto most = std::max_element(count.begin(), count.end());
    return static_cast<short>(most - count.begin() - 1);
}

// The too-small notice's language, as the game's: Finnish but for "en".
std::string NoticeLanguage = "fi";

std::vector<Shown> NoticeTarget(const Renderer &r) {
    const FrontState &t = r.Front;
    std::vector<Shown> target(t.Cells.size(), BlankOf(-1));
    const std::vector<std::string> lines = frontend::SmallScreenNotice(
        frontend::SmallScreen::Terminal, NoticeLanguage, t.Cols, t.Rows, t.ViewCols);
    frontend::PlaceNotice(lines, t.ViewCols, t.ViewRows, [&](int row, int col, unsigned char byte) {
        target[At(t, row, col)].Glyph = r.Setup.Options.Glyphs[byte]; // as the terminal shows ä
    });
    return target;
}

std::vector<Shown> GameTarget(const Renderer &r, std::span<const Cell, ScreenCells> screen) {
    const FrontState &t = r.Front;
    std::vector<Shown> target(t.Cells.size(), BlankOf(-1));
    int top = FrameTop(r) - t.Top, left = FrameLeft(r) - t.Left;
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
    MoveTo(s, t, FrameTop(r) - t.Top, FrameLeft(r) - t.Left, false, nullptr, out);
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
        Pen pen{style.Fg, style.Bg, static_cast<std::uint8_t>(style.Attrs & available)};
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
    // A terminal that cannot clear is blanked by writing spaces, so all of it is kept while
    // that costs a few screens; past that only the frame's place is.
    const Capabilities &c = r.Setup.Caps;
    bool spaces = c.clear.empty() && c.ed.empty() &&
                  static_cast<std::size_t>(t.Rows) * static_cast<std::size_t>(t.Cols) <= MaxSpacedCells;
    fresh.ViewRows = spaces ? t.Rows : std::min(t.Rows, MaxScreenRows);
    fresh.ViewCols = spaces ? t.Cols : std::min(t.Cols, MaxScreenCols);
    fresh.Top = spaces ? 0 : FrameTop(r);
    fresh.Left = spaces ? 0 : FrameLeft(r);
    fresh.Cells.resize(static_cast<std::size_t>(fresh.ViewRows) * static_cast<std::size_t>(fresh.ViewCols));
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
    std::vector<Shown> target = game ? GameTarget(r, screen) : NoticeTarget(r);
    std::vector<Plan> plans;
    if (!t.Cleared) {
        plans.push_back({true, -1, {}, -1});
        short bg = CommonBlankBg(r.Setup, t, target, 0, t.ViewRows - 1);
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

std::string EraseSequence(const Renderer &r) {
    const Capabilities &c = r.Setup.Caps;
    if (c.ed.empty() || c.cup.empty()) return {};
    return c.sgr0 + Expand(c.cup, Fits(r) ? FrameTop(r) : 0, 0) + c.ed;
}

std::string LeaveSequence(const Renderer &r) {
    const Capabilities &c = r.Setup.Caps;
    std::string out = c.sgr0 + (c.cnorm.empty() ? c.cvvis : c.cnorm);
    out += c.Se.empty() ? Expand(c.Ss, 0) : c.Se; // the entry's own reset: Ss 0 is a blinking block in xterm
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

std::string FinalRows(const Renderer &r, std::span<const Cell, ScreenCells> screen, int rows,
                      std::string_view above) {
    const FrameSetup &s = r.Setup;
    const Capabilities &c = s.Caps;
    rows = std::clamp(rows, 0, MaxScreenRows);
    std::string out = c.sgr0;
    if (c.rmcup.empty()) {
        const std::string line = above.empty() ? std::string() : std::string(above) + "\r\n";
        if (!c.ed.empty() && (!Fits(r) || !above.empty())) {
            // The notice means nothing once the game has gone; our line goes on top of a clear
            // screen with the rows printed again under it.
            out += Expand(c.cup, 0, 0) + c.ed;
            if (!Fits(r)) return out + line;
        } else {
            if (!Fits(r)) return {};
            int below = FrameTop(r) + rows;
            if (below < r.Front.Rows)
                out += Expand(c.cup, below, 0) + c.ed;
            else
                out += Expand(c.cup, r.Front.Rows - 1, 0) + "\r\n";
            return out + line; // with nothing to clear the screen with, below them
        }
    }
    if (!above.empty()) out += c.el + std::string(above) + "\r\n"; // over whatever the row held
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
            utf8::Append(out, cell.Glyph);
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

void UseNoticeLanguage(std::string_view code) { NoticeLanguage = code; }

} // namespace terminal
