// Runs a real program in a pseudo-terminal and reads its screen through libvterm, as a player's
// terminal would show it. Used by the end-to-end tests; kept general enough for benchmarks, resize
// storms and runs under other TERM settings.
//
// Everything is driven from the calling thread: output is only read while one of the pumping
// calls (pump, wait_*, send) runs, so a test sees the screen exactly as of its last call.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <termios.h>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace pty {

using Clock = std::chrono::steady_clock;
using Millis = std::chrono::milliseconds;

struct Options {
    std::vector<std::string> argv; // argv[0] is looked up in PATH when it has no slash
    std::vector<std::string> env;  // "NAME=value"; the child gets only these, plus PATH when missing
    std::string cwd;               // empty: the harness's own directory
    int cols = 80;
    int rows = 25;
};

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb &) const = default;
};

// One character cell as the terminal holds it.
struct Cell {
    std::string glyph = " "; // UTF-8; a never-written cell reads as a blank
    int width = 1;           // 2 for a wide character (the next cell is its right half)
    Rgb fg, bg;              // resolved through the terminal's palette
    int fg_index = -1;       // palette index when the program chose one (SGR 30-37, 90-97, 38;5;N)
    int bg_index = -1;
    bool fg_default = true; // the program never set a colour (SGR 39/49 or none)
    bool bg_default = true;
    bool bold = false, blink = false, reverse = false;
};

struct Pos {
    int row = 0, col = 0;
    bool operator==(const Pos &) const = default;
};

// A copy of the visible screen at one moment.
struct Screen {
    int rows = 0, cols = 0;
    std::vector<Cell> cells; // row-major
    Pos cursor;
    bool altscreen = false;
    bool cursor_visible = true;
};

enum class Ended { Running, Exited, Signalled };

struct ExitStatus {
    Ended how = Ended::Running;
    int code = 0;   // when Exited
    int signal = 0; // when Signalled
};

// When the child wrote how much (one entry per read from the pty).
struct ReadStamp {
    Clock::time_point when;
    std::size_t bytes = 0;
};

struct Session {
    Session() = default;
    Session(const Session &) = delete; // libvterm keeps a pointer to it
    Session &operator=(const Session &) = delete;

    pid_t pid = -1;
    int master = -1;
    std::string slave_name; // e.g. /dev/pts/3
    VTerm *vt = nullptr;
    VTermScreen *vscreen = nullptr;
    int rows = 0, cols = 0;
    bool altscreen = false;
    bool cursor_visible = true;
    bool child_gone = false; // every slave descriptor is closed (a read returned EIO)
    ExitStatus status;
    termios modes_before{}; // the pty's modes before the child ran
    Clock::time_point started;
    std::string output; // every byte the child wrote, as written
    std::vector<ReadStamp> reads;
    std::string to_child; // keys the terminal produced that the pty has not taken yet
    // The alternate screen as it was just before the program left it: a program that shows a
    // screen and exits at once would otherwise leave nothing to look at.
    Screen last_altscreen;
    int altscreen_exits = 0;
};

// Opens a pty of o.cols x o.rows, records its modes and starts o.argv on it as a new session.
bool start(Session &s, const Options &o, std::string &error);
// Kills the child's process group when it still runs, reaps it and frees everything.
void close(Session &s);

// Waits up to `timeout` for output and feeds what has arrived to the terminal. Returns the bytes read.
std::size_t pump(Session &s, Millis timeout);
// Pumps until done() holds or the time is up; done() is checked after every read.
bool wait_until(Session &s, const std::function<bool()> &done, Millis timeout);
// Waits for `text` anywhere on the screen, or on `row` when that is not -1.
bool wait_for(Session &s, std::string_view text, Millis timeout, int row = -1);

// Input, as a terminal sends it: raw bytes, typed characters, named keys (these follow the
// program's keypad modes, e.g. Up is ESC [ A or ESC O A).
enum class Key {
    Esc,
    Enter,
    Tab,
    Backspace,
    Up,
    Down,
    Left,
    Right,
    Insert,
    Delete,
    Home,
    End,
    PageUp,
    PageDown,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12
};
void send(Session &s, std::string_view bytes);
void type(Session &s, std::string_view utf8);
void press(Session &s, Key key);

// Resizes the pty (the kernel sends SIGWINCH to the child) and the terminal together.
void resize(Session &s, int cols, int rows);
bool signal(Session &s, int sig);
// Waits for the child to end; how == Running when it was still alive after `timeout`.
ExitStatus wait_exit(Session &s, Millis timeout);
std::string describe(const ExitStatus &st);

// The screen now.
Screen screen(const Session &s);
const Cell &cell(const Screen &sc, int row, int col);
std::string row_text(const Screen &sc, int row);                   // every column, blanks included
std::string row_trimmed(const Screen &sc, int row);                // without trailing blanks
int find_in_row(const Screen &sc, int row, std::string_view text); // column of the first match or -1
bool contains(const Screen &sc, std::string_view text);
std::string dump(const Screen &sc); // numbered rows, for failure messages

// PC text-mode colours 0..15 (black, blue, green, cyan, red, magenta, brown, light grey, then the
// bright eight).
enum Vga : int {
    Black,
    Blue,
    Green,
    Cyan,
    Red,
    Magenta,
    Brown,
    LightGrey,
    DarkGrey,
    LightBlue,
    LightGreen,
    LightCyan,
    LightRed,
    LightMagenta,
    Yellow,
    White
};
Rgb vga_rgb(int colour);
const char *vga_name(int colour);
int nearest_vga(Rgb c);
// The PC colour a player sees: bold lifts a basic colour to its bright half (how 8-colour
// terminals get bright text) and reverse swaps the two.
int pc_fg(const Cell &c);
int pc_bg(const Cell &c);

// Terminal modes, read from the master side (on Linux that is the slave's termios).
termios modes(const Session &s);
std::string stty_string(const termios &t);                           // the layout of `stty -g`
std::string modes_diff(const termios &before, const termios &after); // empty when equal

std::size_t bytes_written(const Session &s);

} // namespace pty
