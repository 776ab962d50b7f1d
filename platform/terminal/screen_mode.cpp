#include "platform/terminal/screen_mode.h"

#include <curses.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/terminal/clock.h"
#include "platform/terminal/input.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/presenter.h"
#include "platform/terminal/signals.h"

namespace terminal {
namespace {

bool Taken = false;    // from TakeScreen to LeaveScreen the screen is ours
bool KeyModes = false; // xterm's key modes were set: they go back on every way out
bool Paused = false;   // the terminal is too small

// xterm's and mlterm's key modes, so that the keypad's digits are told from the main row's with
// Num Lock on too and Alt comes as Esc: saved first (XTSAVE), put back as they were (XTRESTORE).
bool WantsKeyModes() {
    const char *term = std::getenv("TERM");
    std::string_view name = term != nullptr ? term : "";
    return name.starts_with("xterm") || name.starts_with("mlterm");
}

std::string KeyModesOn() {
    return "\x1b[?1035;1036s" + std::string(NumLockHandlingOff) + std::string(MetaSendsEscapeOn);
}

constexpr std::string_view KeyModesBack = "\x1b[?1035;1036r";

void WriteBytes(std::string_view bytes) {
    std::fflush(stdout);
    [[maybe_unused]] ssize_t n = write(STDOUT_FILENO, bytes.data(), bytes.size());
}

// What a fatal signal writes: the key modes and attributes back, keypad back to normal, the
// cursor shown and the alternate screen left (or, without one, a fresh line for the shell).
std::string LeaveBytes() {
    std::string s = (KeyModes ? std::string(KeyModesBack) : std::string()) + Capability("sgr0") +
                    Capability("rmkx") + Capability("cnorm");
    std::string leave = Capability("rmcup");
    return s + (leave.empty() ? "\r\n" : leave);
}

// Ctrl-S and Ctrl-Q are keys of the game, not flow control that would freeze the screen.
void KeysNotFlowControl() {
    termios modes{};
    if (tcgetattr(STDIN_FILENO, &modes) != 0) return;
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON);
    tcsetattr(STDIN_FILENO, TCSANOW, &modes);
}

// Until curses has once come back from endwin it flushes its output after every cursor move,
// so that each refresh reached the terminal as a write per move, with a wakeup of the terminal
// (and a chance to be preempted by it) for each. One trip through endwin ends that; it is made
// with a pty of our own standing in for the terminal (of its size, which curses reads again on
// the way back), so the terminal sees nothing of it.
void LeaveCursesFirstState() {
    winsize size{};
    ioctl(STDOUT_FILENO, TIOCGWINSZ, &size);
    int master = -1, slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return;
    std::fflush(stdout);
    int terminal = dup(STDOUT_FILENO);
    if (terminal >= 0 && dup2(slave, STDOUT_FILENO) >= 0) {
        endwin();
        doupdate();
        dup2(terminal, STDOUT_FILENO);
    }
    if (terminal >= 0) close(terminal);
    close(slave);
    close(master);
}

// Pauses the game while the terminal is too small; the clock leaves the paused time out, and
// what was typed meanwhile is forgotten: the player could not see what it would do.
void UpdatePause() {
    bool fits = TerminalFits();
    if (!fits && !Paused) {
        Paused = true;
        GameClock().Pause(NowNs());
    } else if (fits && Paused) {
        Paused = false;
        GameClock().Resume(NowNs());
        ReadReadyInput(NowNs());
        DiscardInput();
        InvalidateScreen();
    }
}

// After a resize, a resume or anything else that may have spoilt the terminal's picture.
void Redraw() {
    keypad(stdscr, TRUE); // leaving the screen (Ctrl-Z, a shell on SIGSTOP) reset the keypad mode
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0 &&
        (ws.ws_row != LINES || ws.ws_col != COLS))
        resizeterm(ws.ws_row, ws.ws_col);
    InvalidateScreen();
    UpdatePause();
    Present();
}

// Ctrl-Z: the shell gets its terminal back, and `fg` returns to the game with its modes and a
// full picture. The time away is no game time.
void Suspend() {
    bool wasPaused = Paused;
    GameClock().Pause(NowNs());
    def_prog_mode();
    if (KeyModes) WriteBytes(KeyModesBack);
    endwin();
    StopHere();
    if (KeyModes) WriteBytes(KeyModesOn());
    if (!wasPaused) GameClock().Resume(NowNs());
    Redraw(); // the first refresh after endwin re-enters the modes
}

} // namespace

void TakeScreen() {
    if (Taken) return;
    std::fflush(stdout);
    SaveShellModes();
    if (!InstallSignalHandlers()) {
        std::perror("zoltari: pipe");
        std::exit(2);
    }
    if (newterm(nullptr, stdout, stdin) == nullptr) {
        std::fputs("zoltari: curses cannot take over this terminal\n", stderr);
        std::exit(2);
    }
    cbreak(); // not raw: Ctrl-C, Ctrl-Z and Ctrl-\ stay signals
    noecho();
    nonl();
    keypad(stdscr, TRUE); // only for the application keypad mode: keys are never read by curses
    // Nor does curses poll the keyboard during a refresh, to cut the refresh short for a key.
    typeahead(-1);
    curs_set(0); // which also sends what newterm left in curses' buffer
    leaveok(stdscr, TRUE);
    LeaveCursesFirstState();
    KeysNotFlowControl();
    KeyModes = WantsKeyModes();
    if (KeyModes) WriteBytes(KeyModesOn());
    def_prog_mode();
    StartPresenter();
    SetRestoreBytes(LeaveBytes());
    StartInput();
    Taken = true;
    ArmRestore(true);
    UpdatePause();
}

bool ScreenTaken() { return Taken; }

bool GamePaused() { return Paused; }

bool HandleSignalEvents() {
    if (!Taken) return false;
    SignalEvents events = TakeSignalEvents();
    if (events.Stopped) {
        Suspend();
    } else if (events.Resized) {
        reset_prog_mode(); // after a SIGCONT the shell may have changed the modes
        Redraw();
    }
    return events.Stopped || events.Resized;
}

void ShowCells(const Cell *cells) {
    SetCells(cells);
    if (Taken) Present();
}

void LeaveScreen(int row) {
    if (!Taken) return;
    if (!Paused) Present(); // the final screen, in case the game did not wait on it
    Taken = false;
    ArmRestore(false);
    if (KeyModes) WriteBytes(KeyModesBack);
    endwin();
    DefaultEventSignals();
    ShowFinalRows(row);
}

} // namespace terminal
