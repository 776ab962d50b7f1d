// The SDL window that stands in for the VGA text screen: opened by main before the game, drawn
// by the window's device calls (sdl_platform.cpp), which the shell makes, with the shared VGA
// rasterizer, scaled to 4:3 with crisp edges. The accessors let the tests and the screenshot tool
// see what it shows.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

#include "platform/pc_types.h"
#include "platform/vga/vga_timing.h"

namespace sdlwin {

struct WindowOptions {
    bool NineDot = true;      // 720 x 400; false: 8-dot cells, 640 x 400
    bool Accelerated = false; // the GPU renderer instead of the software one
    int Width = 1067;         // the window's first size: 400 x 2 rows at 4:3
    int Height = 800;
};

// Opens the window; "" or the reason it could not be.
std::string Open(const WindowOptions &options);
void Close();

// Where the screen goes in a window of this size: 4:3, centred, rows scaled by a whole number
// where the window is tall enough, black around it.
SDL_Rect ScreenRect(int windowWidth, int windowHeight, int screenWidth, int screenHeight);

// Called by main after the game: shows the final screen until a key comes or the window closes.
void WaitForKeyOrClose();

// Closing the window ends the program at once, as a hung-up terminal does.
inline constexpr int CloseStatus = 129;
// So does losing the X server under the window, with a line on stderr.
inline constexpr int LostDisplayStatus = CloseStatus;

// For tests and tools: called after every frame drawn.
using FrameObserver = void (*)();
void SetFrameObserver(FrameObserver observer);
SDL_Renderer *Renderer();
SDL_Window *Window();
SDL_Rect ShownRect();      // where the last frame put the screen, in renderer pixels
const Cell *ShownCells();  // the cells of the last frame
vga::Phases ShownPhases(); // its blink and cursor phases
std::uint64_t FramesDrawn();
std::uint64_t Wakeups(); // returns from blocking in the wait
int ScreenWidth();       // 720 or 640

} // namespace sdlwin
