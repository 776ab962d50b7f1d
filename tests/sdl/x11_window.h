// The little the X tests need of Xlib, apart from the game's headers (Xlib has a KeyCode of its
// own): a window's pixels as the server holds them, and the close a window manager sends.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace x11 {

// Starts an Xvfb of its own (1280 x 1024, a display number it picks itself): the server's pid
// and its display name (":5"), or false when none started (a server that started badly is
// ended). The server ends when the thread that started it does, however that ends.
bool StartServer(pid_t &server, std::string &display);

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

// The first mapped top-level window of this name, or 0.
unsigned long FindWindow(Connection *connection, const char *name);

// WM_DELETE_WINDOW, as a window manager's close button sends it.
void SendClose(Connection *connection, unsigned long window);

} // namespace x11
