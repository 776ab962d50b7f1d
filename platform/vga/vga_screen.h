// Draws the 80 x 25 text screen into 32-bit pixels as the VGA shows it in mode 3: 9 x 16 dot cells
// (or 8 x 16), the 16 colours, blinking characters and the underline cursor. Platform-neutral:
// a front end hands in the cells, the phases of its clock (vga_timing.h) and a pixel buffer.
#pragma once

#include "platform/pc_types.h"
#include "platform/vga/vga_timing.h"

#include <array>
#include <cstdint>

namespace vga {

inline constexpr int CellHeight = 16;
// The cursor's scan lines in its cell, as the BIOS sets them for mode 3.
inline constexpr int CursorFirstLine = 13;
inline constexpr int CursorLastLine = 14;

// How a colour is laid in a 32-bit pixel, always opaque. Argb8888 is 0xFFRRGGBB, SDL's
// SDL_PIXELFORMAT_ARGB8888. Abgr8888 is 0xFFBBGGRR: on a little-endian machine its bytes are
// R, G, B, A, as a canvas ImageData wants them.
enum class PixelFormat { Argb8888, Abgr8888 };

struct Options {
    bool NineDotCells = true; // 720 x 400 pixels; false gives 8-dot cells, 640 x 400
    PixelFormat Format = PixelFormat::Argb8888;
    bool operator==(const Options &) const = default;
};

// The cursor underlines its cell in the cell's foreground colour, even while a blink hides the
// character; a position off the screen shows none.
struct Cursor {
    bool Shown = false;
    int Col = 0;
    int Row = 0;
};

// A rectangle of pixels; W == 0 when nothing was drawn.
struct Rect {
    int X = 0;
    int Y = 0;
    int W = 0;
    int H = 0;
};

int CellWidth(const Options &options);
int ScreenWidth(const Options &options);
inline constexpr int ScreenHeight = MaxScreenRows * CellHeight;

// Draws all ScreenCells cells. pixels holds ScreenHeight rows of pitchPixels pixels each; a pitch
// narrower than ScreenWidth draws nothing.
void DrawScreen(const Cell *cells, const Cursor &cursor, std::uint32_t *pixels, int pitchPixels,
                const Options &options, Phases phases);

// What the last UpdateScreen left in the caller's pixels. A fresh one (or one drawn with other
// options) redraws everything.
struct ScreenState {
    std::array<std::uint32_t, ScreenCells> Looks{}; // per cell: what it showed
    Options DrawnWith;
    bool Drawn = false;
};

// Redraws only the cells whose look changed since the last call with this state, and returns the
// box around them: empty when the screen looks the same. The pixels must still hold what that
// call drew.
Rect UpdateScreen(ScreenState &state, const Cell *cells, const Cursor &cursor, std::uint32_t *pixels,
                  int pitchPixels, const Options &options, Phases phases);

} // namespace vga
