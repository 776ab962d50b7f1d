// A terminal in memory (libvterm) to feed the renderer's bytes into and read back cell by cell:
// what a player's terminal would show, with no pseudo-terminal and no process.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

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

} // namespace vtest
