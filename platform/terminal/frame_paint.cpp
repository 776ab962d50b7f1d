// The renderer's painting: pen changes, cursor moves, glyphs, rows, clearing.
#include <algorithm>

#include "platform/terminal/frame_parts.h"
#include "platform/utf8.h"

namespace terminal::frame_parts {
namespace {

// Writing through unchanged cells is tried for gaps up to this long.
constexpr int MaxWriteThrough = 12;

} // namespace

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

namespace {

std::size_t PenBytes(const FrameSetup &s, Pen cur, bool known, const Shown &cell) {
    std::string scratch;
    ChangePen(s, cur, known, Wanted(cur, known, cell), scratch);
    return scratch.size();
}

} // namespace

void PenFor(const FrameSetup &s, FrontState &t, const Shown &cell, std::string &out) {
    ChangePen(s, t.Current, t.PenKnown, Wanted(t.Current, t.PenKnown, cell), out);
}

namespace {

// The glyphs of row `row` from column `from` up to `col`, when writing them again with `pen`
// changes nothing; "" otherwise (or when it would take `limit` bytes or more).
std::string WriteThrough(const FrontState &t, int row, int from, int col, const Pen &pen, std::size_t limit) {
    std::string through;
    if (col - from > MaxWriteThrough) return through;
    for (int c = from; c < col; ++c) {
        const Shown &now = t.Cells[At(t, row, c)];
        if (!SameLook(now, Shown{now.Glyph, pen, true})) return {};
        utf8::Append(through, now.Glyph);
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

} // namespace

// Takes the cursor to (row, col) the cheapest way. `next` is the cell drawn there, when the pen
// matters (rc brings its own); `forGlyph` says a glyph follows at once, so a pending wrap can
// carry the cursor to the next row's start.
void MoveTo(const FrameSetup &s, FrontState &t, int row, int col, bool forGlyph, const Shown *next,
            std::string &out) {
    if (t.CursorKnown && !t.WrapPending && t.Row == row && t.Col == col) return;
    if (forGlyph && t.CursorKnown && t.WrapPending && t.Row + 1 == row && col == 0 && t.Left == 0) {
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
    Way best{Expand(s.Caps.cup, t.Top + row, t.Left + col)};
    std::size_t bestTotal = best.Bytes.size() + penHere;
    auto consider = [&](Way way, std::size_t penCost) {
        std::size_t total = way.Bytes.size() + penCost;
        if (!way.Bytes.empty() && total < bestTotal) {
            best = std::move(way);
            bestTotal = total;
        }
    };
    if (t.Top + row == 0 && t.Left + col == 0) consider({s.Caps.home}, penHere);
    if (t.CursorKnown && !t.WrapPending && t.Row == row) {
        if (t.Left + col == 0) consider({s.Caps.cr}, penHere);
        consider({Expand(s.Caps.hpa, t.Left + col)}, penHere);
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

namespace {

void PutGlyph(const FrameSetup &s, FrontState &t, int row, int col, const Shown &cell, std::string &out) {
    // Without xenl, writing the bottom right cell would scroll the whole screen.
    bool lastColumn = t.Left + col == t.Cols - 1;
    if (t.Top + row == t.Rows - 1 && lastColumn && s.Caps.am && !s.Caps.xenl) return;
    MoveTo(s, t, row, col, true, &cell, out);
    PenFor(s, t, cell, out);
    utf8::Append(out, cell.Glyph);
    t.Cells[At(t, row, col)] = Shown{cell.Glyph, t.Current, true};
    if (!lastColumn) {
        t.Col = col + 1; // past the kept part, the cursor is still on the row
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
    for (int c = col; c < t.ViewCols; ++c) t.Cells[At(t, row, c)] = Shown{U' ', t.Current, true};
}

void PaintRow(const FrameSetup &s, FrontState &t, const std::vector<Shown> &target, int row,
              std::string &out) {
    const Shown *want = &target[At(t, row, 0)];
    // The row's tail of blanks of one background, which el can erase in one go.
    int tail = t.ViewCols;
    if (!s.Caps.el.empty() && Blank(want[t.ViewCols - 1]) && Erasable(s, t, want[t.ViewCols - 1].Look.Bg)) {
        short bg = want[t.ViewCols - 1].Look.Bg;
        while (tail > 0 && Blank(want[tail - 1]) && want[tail - 1].Look.Bg == bg) --tail;
    }
    for (int col = 0; col < t.ViewCols; ++col) {
        if (SameLook(t.Cells[At(t, row, col)], want[col])) continue;
        if (col >= tail) {
            int changed = 0;
            for (int c = col; c < t.ViewCols; ++c)
                changed += SameLook(t.Cells[At(t, row, c)], want[c]) ? 0 : 1;
            if (static_cast<std::size_t>(changed) > s.Caps.el.size()) {
                EraseToEnd(s, t, row, col, want[col].Look.Bg, out);
                return;
            }
        }
        PutGlyph(s, t, row, col, want[col], out);
    }
}

} // namespace

void Paint(const FrameSetup &s, FrontState &t, const std::vector<Shown> &target, std::string &out) {
    for (int row = 0; row < t.ViewRows; ++row) PaintRow(s, t, target, row, out);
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
        t.CursorKnown = t.Top == 0 && t.Left == 0; // home, which is elsewhere when outside the kept part
        t.WrapPending = false;
    } else if (!s.Caps.ed.empty()) {
        if (t.Top == 0 && t.Left == 0) {
            MoveTo(s, t, 0, 0, false, &blank, out);
        } else { // the terminal's top left, outside the kept part
            out += Expand(s.Caps.cup, 0, 0);
            t.CursorKnown = false;
        }
        PenFor(s, t, blank, out);
        out += s.Caps.ed;
    } else {
        erased = false;
    }
    Shown now = erased ? Shown{U' ', t.Current, true} : Shown{};
    std::fill(t.Cells.begin(), t.Cells.end(), now);
    t.Cleared = true;
}

} // namespace terminal::frame_parts
