// A terminal in memory (libvterm) to feed the renderer's bytes into and read back cell by cell:
// what a player's terminal would show, with no pseudo-terminal and no process.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc_types.h"

struct VTerm;
struct VTermScreen;

namespace terminal {
struct Renderer;
}

namespace vtest {

// One cell: colours as palette indices, -1 for the terminal's default.
struct Seen {
    std::string Glyph = " "; // UTF-8; an erased cell reads as a space
    int Fg = -1, Bg = -1;
    bool Bold = false, Blink = false, Reverse = false;
};

class Terminal {
  public:
    Terminal(int rows, int cols);
    ~Terminal();
    Terminal(const Terminal &) = delete;
    Terminal &operator=(const Terminal &) = delete;

    void Feed(std::string_view bytes);
    void Resize(int rows, int cols);

    Seen At(int row, int col) const;
    std::string RowText(int row) const; // every column
    int CursorRow() const;
    int CursorCol() const;

    int Rows, Cols;
    bool CursorVisible = true, CursorBlink = true, AltScreen = false;
    int CursorShape = 1;                  // 1 block, 2 underline, 3 bar
    std::vector<std::string> ScrolledOff; // lines pushed off the top of the normal screen

  private:
    VTerm *Vt;
    VTermScreen *Screen;
};

// A PC cell's look through the renderer's palette (cell_style), as the terminal should show it.
Seen Expected(const terminal::Renderer &r, Cell cell);

// A blank shows only its background; everything else shows everything.
bool Alike(const Seen &seen, const Seen &want);
std::string Describe(const Seen &s);

// "" when rows first .. last (-1: the last) of the terminal show `screen` where the renderer
// puts it, with blank margins in the default colours; else the first difference.
std::string Mismatch(const Terminal &vt, const terminal::Renderer &r,
                     std::span<const Cell, ScreenCells> screen, int first = 0, int last = -1);

} // namespace vtest
