// The SDL window that stands in for the VGA text screen: opened by main before the game, drawn
// by the window's device calls (sdl_platform.cpp), which the shell makes, with the shared VGA
// rasterizer, scaled to 4:3 by area (area_scale.h). The accessors let the tests and the screenshot tool
// see what it shows.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/pc_types.h"
#include "platform/vga/vga_timing.h"

namespace sdlwin {

struct WindowOptions {
    bool NineDot = true;      // 720 x 400; false: 8-dot cells, 640 x 400
    bool Accelerated = false; // the GPU renderer instead of the software one
    int Width = 0;            // the window's first size; 0: FirstSize of the display's usable area
    int Height = 0;
};

// Opens the window; "" or the reason it could not be.
std::string Open(const WindowOptions &options);
void Close();

// Where the screen goes in a window of this size: the largest 4:3 that fits, centred, black around
// it.
SDL_Rect ScreenRect(int windowWidth, int windowHeight, int screenWidth, int screenHeight);

// The window's first size in a usable area of this size (the window manager's frame taken off):
// the largest 4:3, with its rows a whole multiple of 400 when it is twice the screen or more.
SDL_Point FirstSize(int usableWidth, int usableHeight);

// Called by main after the game: shows the final screen until a key comes or the window closes,
// with the game's place (or "") and the way out in the window's title.
void WaitForKeyOrClose(const std::string &placeLine);

// Closing the window ends the program at once, as a hung-up terminal does.
inline constexpr int CloseStatus = 129;
// So does losing the X server under the window, with a line on stderr.
inline constexpr int LostDisplayStatus = CloseStatus;

// For tests and tools: called after every frame drawn.
using FrameObserver = void (*)();
void SetFrameObserver(FrameObserver observer);
struct ShownImage {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels; // 0xAARRGGBB, row by row
};
ShownImage WindowPixels(); // what the window shows, read back from its surface or renderer
SDL_Window *Window();
SDL_Rect ShownRect();      // where the last frame put the screen, in window pixels
const Cell *ShownCells();  // the cells of the last frame
vga::Phases ShownPhases(); // its blink and cursor phases
std::uint64_t FramesDrawn();
std::uint64_t Wakeups(); // returns from blocking in the wait
int ScreenWidth();       // 720 or 640

} // namespace sdlwin
