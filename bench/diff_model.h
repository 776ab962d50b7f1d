// The bytes a perfect diff would send to turn one terminal screen into the next, the bound the
// benchmark holds the presenter's output against. Only cells that changed are written; for each
// one, in reading order:
//   - a cursor address, the shortest CUP form (ESC [ r ; c H with a 1 left out, ESC [ H at the
//     top left), unless the cursor is already there: right after the last glyph written (after
//     the last column that is the next row's first cell, as the terminal wraps);
//   - an SGR when the cell's attributes differ from the pen (the last written cell's):
//     ESC [ params m, the cheaper of changing only what differs and resetting (0, or ESC [ m
//     alone) then setting what the cell needs; colours in their shortest form (3N, 9N, 38;5;N,
//     38;2;R;G;B and the background's 4N, 10N, 48;5;N, 48;2;R;G;B);
//   - the glyph's UTF-8 bytes.
// The perfect presenter keeps its cursor and pen from one update to the next, as a terminal
// does; it starts from the terminal's own. A run of adjacent changed cells thus pays one
// address; cheaper moves (CHA, CUF, CR), erasing and scrolling are not used, so a clever
// presenter can come in under the bound.
#pragma once

#include <cstddef>

#include "tools/pty/pty_harness.h"

namespace bench {

struct Colour {
    int Kind = 0; // 0 the terminal's default, 1 a palette index, 2 direct RGB
    int Index = 0;
    pty::Rgb Value;
    bool operator==(const Colour &) const = default;
};

struct Pen {
    Colour Fg, Bg;
    bool Bold = false, Blink = false, Reverse = false;
    bool operator==(const Pen &) const = default;
};

Pen PenOf(const pty::Cell &c);
bool SameCell(const pty::Cell &a, const pty::Cell &b);

// Bytes of the shortest cursor address of (row, col), both from 0.
std::size_t CupBytes(int row, int col);
// Bytes of the cheapest SGR that turns pen `from` into `to` (0 when they are equal).
std::size_t SgrBytes(const Pen &from, const Pen &to);

struct DiffCost {
    std::size_t Cells = 0;  // cells that changed
    std::size_t Runs = 0;   // cursor addresses paid
    std::size_t Bytes = 0;  // the bound
    int Row = -1, Col = -1; // the last cell that changed
};

// The perfect presenter's terminal between two updates: its pen and its cursor (row -1: lost).
struct ModelTerminal {
    Pen Current;
    int Row = 0, Col = 0;
};

// From `before` to `after`, moving `term` on.
DiffCost MinimalDiff(const pty::Screen &before, const pty::Screen &after, ModelTerminal &term);
// Every cell of `after` written, from the top left, as a repaint of the whole screen would.
DiffCost FullRepaint(const pty::Screen &after, ModelTerminal term);

} // namespace bench
