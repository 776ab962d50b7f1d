// Draws the game's 80 x 25 cells on a terminal through terminfo alone. The renderer keeps what
// the terminal shows (a front buffer), the pen it is in and where its cursor is from one frame
// to the next, so a frame sends only the cells that changed, with an SGR only where the pen
// must change and a cursor move only where the output is not contiguous, all in one string for
// one write. Pure: no I/O and no state of its own but a cache of the parameterised strings it
// has had filled in (Expand, over tiparm's scratch buffer). On a larger terminal the screen is
// centred, on a smaller one a notice asks for more room.
//
//   Renderer r = MakeRenderer(LoadCapabilities(), {GlyphsForLocale()}, rows, cols);
//   write(EnterSequence(r));
//   each frame:           std::string out; DrawFrame(r, ScreenBuffer, out); write(out);
//   resize:               Resize(r, rows, cols);  (the next frame draws everything)
//   Ctrl-Z:               write(LeaveSequence(r)); ... write(EnterSequence(r));
//   at the end:           write(LeaveSequence(r) + FinalRows(r, ScreenBuffer, rows, above));
//   on a fatal signal:    EraseSequence(r) + LeaveSequence(r), made in advance.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc_types.h"
#include "platform/terminal/capabilities.h"
#include "platform/terminal/cell_style.h"
#include "platform/terminal/terminal_text.h"

namespace terminal {

// A terminal rendition: colour numbers (-1: the terminal's own default) and Style... bits.
struct Pen {
    short Fg = -1, Bg = -1;
    std::uint8_t Attrs = 0;
    friend bool operator==(const Pen &, const Pen &) = default;
};

// One cell as the terminal shows it.
struct Shown {
    char32_t Glyph = U' ';
    Pen Look;
    bool Known = false; // false: nobody knows what is there, so it is drawn whatever it should be
};

struct RendererOptions {
    GlyphTable Glyphs = MakeGlyphTable(false, nullptr);
    bool ScrollRegion = true; // rows that moved up or down as a block are scrolled, not redrawn
    bool SavedCursor = true;  // sc at the end of a frame, so rc returns there in two bytes
};

enum class Visibility : std::uint8_t { Unknown, Hidden, Shown };

// Fixed once made.
struct FrameSetup {
    Capabilities Caps;
    Palette Colours = Palette::Mono;
    RendererOptions Options;
    std::array<Pen, 256> Pens{};         // by PC attribute byte
    std::array<std::string, 256> Fg, Bg; // the SGR of each terminal colour in use
};

// The terminal as the last frame left it. Only the part the frame is drawn in is kept (the
// 80 x 25 screen's place, or the notice's on a smaller terminal): the rest stays as the clear
// left it, blank in the default colours, so a terminal of any size costs no more than that.
// (A small terminal that cannot clear is kept whole, its blanks written as spaces.)
struct FrontState {
    int Rows = 0, Cols = 0;         // the terminal's size
    int Top = 0, Left = 0;          // where the kept part starts on it
    int ViewRows = 0, ViewCols = 0; // its size
    std::vector<Shown> Cells;       // ViewRows x ViewCols; rows and columns below count from Top, Left
    bool Cleared = false;           // false: the next frame begins by clearing the screen
    Pen Current;
    bool PenKnown = false;
    int Row = 0, Col = 0;
    bool CursorKnown = false;
    bool WrapPending = false; // on the last column after writing it: the next glyph wraps
    int SavedRow = 0, SavedCol = 0;
    Pen SavedPen;
    bool SavedValid = false;
    Visibility Cursor = Visibility::Unknown;
};

struct Renderer {
    FrameSetup Setup;
    FrontState Front;
};

// The renderer cannot place the cursor without cup.
bool CanRender(const Capabilities &caps);

Renderer MakeRenderer(const Capabilities &caps, const RendererOptions &options, int rows, int cols);

// The terminal's new size; the next frame clears and draws everything.
void Resize(Renderer &r, int rows, int cols);

// After anything that may have spoilt the terminal's picture (a resume): the next frame clears
// and draws everything.
void Invalidate(Renderer &r);

// The terminal has room for the 80 x 25 screen.
bool Fits(const Renderer &r);

// Where the screen's top left cell is on the terminal (the cursor rests there).
int FrameTop(const Renderer &r);
int FrameLeft(const Renderer &r);

// The language of the notice shown while the terminal is too small: "fi" (the default) or "en".
void UseNoticeLanguage(std::string_view code);

// Taking the terminal over: the alternate screen, the cursor hidden until the first frame.
std::string EnterSequence(Renderer &r);

// Appends what turns the terminal's picture into `screen` (or the notice, when the terminal is
// too small). Afterwards the cursor is shown on the screen's top left cell, as a blinking
// underline where the terminal can set its shape; hidden under the notice.
void DrawFrame(Renderer &r, std::span<const Cell, ScreenCells> screen, std::string &out);

// The game's picture erased from the frame's top (the screen's, under the notice), the cursor
// left there; "" where the terminal cannot erase.
std::string EraseSequence(const Renderer &r);

// Back to the shell: attributes off, the cursor shown in the terminal's own shape, the
// alternate screen left.
std::string LeaveSequence(const Renderer &r);

// After LeaveSequence: rows 0 .. rows - 1 of the final screen stay readable above the shell's
// prompt. With an alternate screen the frame has gone, so they are printed again where the
// cursor is, as a block of 80 columns in their colours; without one the frame is still there
// and the cursor goes below those rows, the rest erased. `above`, terminal text, is a line of
// our own printed above the block, so that the prompt still comes right below it: without an
// alternate screen the block is then printed again under it at the top of a cleared screen.
std::string FinalRows(const Renderer &r, std::span<const Cell, ScreenCells> screen, int rows,
                      std::string_view above = {});

} // namespace terminal
