// Runs a real program in a pseudo-terminal and reads its screen through libvterm, as a player's
// terminal would show it. Used by the end-to-end tests; kept general enough for benchmarks, resize
// storms and runs under other TERM settings.
//
// Everything is driven from the calling thread: output is only read while one of the pumping
// calls (Pump, the waits, Send) runs, so a test sees the screen exactly as of its last call.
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
    std::vector<std::string> Argv; // argv[0] is looked up in PATH when it has no slash
    std::vector<std::string> Env;  // "NAME=value"; the child gets only these, plus PATH when missing
    std::string Cwd;               // empty: the harness's own directory
    int Cols = 80;
    int Rows = 25;
};

struct Rgb {
    std::uint8_t R = 0, G = 0, B = 0;
    bool operator==(const Rgb &) const = default;
};

// One character cell as the terminal holds it.
struct Cell {
    std::string Glyph = " "; // UTF-8; a never-written cell reads as a blank
    int Width = 1;           // 2 for a wide character (the next cell is its right half)
    Rgb Fg, Bg;              // resolved through the terminal's palette
    int FgIndex = -1;        // palette index when the program chose one (SGR 30-37, 90-97, 38;5;N)
    int BgIndex = -1;
    bool FgDefault = true; // the program never set a colour (SGR 39/49 or none)
    bool BgDefault = true;
    bool Bold = false, Blink = false, Reverse = false;
};

struct Pos {
    int Row = 0, Col = 0;
    bool operator==(const Pos &) const = default;
};

// A copy of the visible screen at one moment.
struct Screen {
    int Rows = 0, Cols = 0;
    std::vector<Cell> Cells; // row-major
    Pos Cursor;
    bool AltScreen = false;
    bool CursorVisible = true;
};

enum class Ended { Running, Exited, Signalled };

struct ExitStatus {
    Ended How = Ended::Running;
    int Code = 0;   // when Exited
    int Signal = 0; // when Signalled
};

// When the child wrote how much (one entry per read from the pty).
struct ReadStamp {
    Clock::time_point When;
    std::size_t Bytes = 0;
};

struct Session {
    Session() = default;
    Session(const Session &) = delete; // libvterm keeps a pointer to it
    Session &operator=(const Session &) = delete;

    pid_t Pid = -1;
    int Master = -1;
    std::string SlaveName; // e.g. /dev/pts/3
    VTerm *Vt = nullptr;
    VTermScreen *VScreen = nullptr;
    int Rows = 0, Cols = 0;
    bool AltScreen = false;
    bool CursorVisible = true;
    bool ChildGone = false; // every slave descriptor is closed (a read returned EIO)
    ExitStatus Status;
    termios ModesBefore{}; // the pty's modes before the child ran
    Clock::time_point Started;
    std::string Output; // every byte the child wrote, as written
    std::vector<ReadStamp> Reads;
    std::string ToChild; // keys the terminal produced that the pty has not taken yet
    // The alternate screen as it was just before the program left it: a program that shows a
    // screen and exits at once would otherwise leave nothing to look at.
    Screen LastAltScreen;
    int AltScreenExits = 0;
};

// Opens a pty of o.Cols x o.Rows, records its modes and starts o.Argv on it as a new session.
bool Start(Session &s, const Options &o, std::string &error);
// Kills the child's process group when it still runs, reaps it and frees everything.
void Close(Session &s);

// Waits up to `timeout` for output and feeds what has arrived to the terminal. Returns the bytes read.
std::size_t Pump(Session &s, Millis timeout);
// Pumps until done() holds or the time is up; done() is checked after every read.
bool WaitUntil(Session &s, const std::function<bool()> &done, Millis timeout);
// Waits for `text` anywhere on the screen, or on `row` when that is not -1.
bool WaitFor(Session &s, std::string_view text, Millis timeout, int row = -1);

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
void Send(Session &s, std::string_view bytes);
void Type(Session &s, std::string_view text);
void Press(Session &s, Key key);

// Resizes the pty (the kernel sends SIGWINCH to the child) and the terminal together.
void Resize(Session &s, int cols, int rows);
bool Signal(Session &s, int sig);
// Waits for the child to end; How == Running when it was still alive after `timeout`.
ExitStatus WaitExit(Session &s, Millis timeout);
std::string Describe(const ExitStatus &st);

// The screen now.
Screen ScreenOf(const Session &s);
const Cell &CellAt(const Screen &sc, int row, int col);
std::string RowText(const Screen &sc, int row);                  // every column, blanks included
std::string RowTrimmed(const Screen &sc, int row);               // without trailing blanks
int FindInRow(const Screen &sc, int row, std::string_view text); // column of the first match or -1
bool Contains(const Screen &sc, std::string_view text);
std::string Dump(const Screen &sc); // numbered rows, for failure messages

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
Rgb VgaRgb(int colour);
const char *VgaName(int colour);
int NearestVga(Rgb c);
// The PC colour a player sees: bold lifts a basic colour to its bright half (how 8-colour
// terminals get bright text) and reverse swaps the two.
int PcFg(const Cell &c);
int PcBg(const Cell &c);

// Terminal modes, read from the master side (on Linux that is the slave's termios).
termios Modes(const Session &s);
std::string SttyString(const termios &t);                           // the layout of `stty -g`
std::string ModesDiff(const termios &before, const termios &after); // empty when equal

std::size_t BytesWritten(const Session &s);

} // namespace pty
