// The little the X tests need of Xlib, apart from the game's headers (Xlib has a KeyCode of its
// own): a window's pixels as the server holds them, and the close a window manager sends.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace x11 {

// Starts an Xvfb of its own (a screen of `screen`, a display number it picks itself): the server's
// pid and its display name (":5"), or false when none started (a server that started badly is
// ended). The server ends when the thread that started it does, however that ends.
bool StartServer(pid_t &server, std::string &display, const std::string &screen = "1280x1024x24");

// Starts openbox on the display and waits until it manages the screen: its pid, or -1. It ends
// with the thread that started it too.
pid_t StartWindowManager(const std::string &display);

// Ends a server StartServer started and waits for it; sets the pid to -1.
void StopServer(pid_t &server);

// Reads a -displayfd answer ("5\n", in as many pieces as it comes) into ":5"; false on anything
// else, the end of the pipe, or nothing for timeoutMs.
bool ReadDisplay(int fd, std::string &display, int timeoutMs);

struct Connection;

Connection *Connect(const char *display);
void Disconnect(Connection *connection);

struct Pixels {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Rgb; // 0xRRGGBB, row by row
};
Pixels Grab(Connection *connection, unsigned long window);

// Whether the window's middle row shows anything but black: a grab of one row, cheap enough to
// poll for a first frame.
bool MiddleRowLit(Connection *connection, unsigned long window);

// The first mapped top-level window of this name, or 0.
unsigned long FindWindow(Connection *connection, const char *name);

// A top-level window's place on the screen and its size, and the frame a window manager put around
// it (_NET_FRAME_EXTENTS; 0 without one).
struct Placement {
    int X = 0, Y = 0, Width = 0, Height = 0;
    int Left = 0, Right = 0, Top = 0, Bottom = 0;
};
Placement PlacementOf(Connection *connection, unsigned long window);

// The screen's area that windows may use: _NET_WORKAREA, or the whole screen without it.
struct Area {
    int X = 0, Y = 0, Width = 0, Height = 0;
};
Area WorkArea(Connection *connection);

// The window's title, UTF-8.
std::string TitleOf(Connection *connection, unsigned long window);

// WM_DELETE_WINDOW, as a window manager's close button sends it.
void SendClose(Connection *connection, unsigned long window);

} // namespace x11
