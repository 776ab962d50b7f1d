#include "platform/terminal/screen_mode.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/common/device.h"
#include "platform/common/frontend.h"
#include "platform/terminal/frame.h"
#include "platform/terminal/input.h"
#include "platform/terminal/presenter.h"
#include "platform/terminal/signals.h"
#include "platform/terminal/terminal.h"

namespace terminal {
namespace {

bool Taken = false;  // from TakeScreen to GiveScreenBack the screen is ours
bool Paused = false; // the terminal is too small
int Rows = 0, Cols = 0;

// The terminal's modes for the game: keys one by one as they come, not echoed. Ctrl-C, Ctrl-Z
// and Ctrl-\ stay signals; Ctrl-S and Ctrl-Q are keys of the game, not flow control that would
// freeze the screen; Enter (CR) and Ctrl-J (LF) stay apart.
void GameModes() {
    termios modes{};
    if (tcgetattr(STDIN_FILENO, &modes) != 0) return;
    modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR);
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &modes); // not TCSAFLUSH: a key typed already counts
}

bool ReadSize(int &rows, int &cols) {
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return false;
    rows = ws.ws_row;
    cols = ws.ws_col;
    return true;
}

// Pauses the game while the terminal is too small; the clock leaves the paused time out. On
// the way back what was typed meanwhile is forgotten, and so are the keys still waiting for
// the game: the player could not see what they would do.
void UpdatePause() {
    bool fits = TerminalFits();
    if (!fits && !Paused) {
        Paused = true;
        frontend::GameClock().Pause(frontend::NowNs());
    } else if (fits && Paused) {
        Paused = false;
        frontend::GameClock().Resume(frontend::NowNs());
        ReadReadyInput(frontend::NowNs());
        DiscardInput();
        frontend::DropKeys();
    }
}

// After a resize, a resume or anything else that may have spoilt the terminal's picture.
void Redraw() {
    int rows = Rows, cols = Cols;
    if (ReadSize(rows, cols) && (rows != Rows || cols != Cols)) {
        Rows = rows;
        Cols = cols;
        ResizePresenter(rows, cols);
    }
    InvalidateScreen();
    UpdatePause();
    Present();
    SetRestoreBytes(SignalBytes()); // the frame may have moved
}

// Ctrl-Z: the shell gets its terminal back, and `fg` returns to the game with its modes and a
// full picture. The time away is no game time.
void Suspend() {
    bool wasPaused = Paused;
    frontend::GameClock().Pause(frontend::NowNs());
    WriteAll(LeaveBytes());
    RestoreShellModes();
    StopHere();
    GameModes();
    WriteAll(EnterBytes());
    if (!wasPaused) frontend::GameClock().Resume(frontend::NowNs());
    Redraw();
}

} // namespace

bool GamePaused() { return Paused; }

bool HandleSignalEvents() {
    if (!Taken) return false;
    SignalEvents events = TakeSignalEvents();
    if (events.Stopped) {
        Suspend();
    } else if (events.Resized) {
        GameModes(); // after a SIGCONT the shell may have changed the modes
        Redraw();
    }
    return events.Stopped || events.Resized;
}

void ShowCells(const Cell *cells) {
    SetCells(cells);
    if (Taken) Present();
}

void ShowCaption(std::string_view line) {
    SetCaption(line);
    if (!Taken) return;
    Present();
    SetRestoreBytes(SignalBytes()); // a title of ours may have been pushed
}

} // namespace terminal

namespace device {

using namespace terminal;

void TakeScreen() {
    // A program that did not check the terminal first is told here, as main would tell it.
    if (std::string problem = CheckTerminal(); !problem.empty()) {
        std::fprintf(stderr, "zoltari: %s\n", problem.c_str());
        std::exit(2);
    }
    std::fflush(stdout);
    UseNoticeLanguage(frontend::Language());
    SaveShellModes();
    if (!InstallSignalHandlers()) {
        std::perror("zoltari: pipe");
        std::exit(2);
    }
    if (!ReadSize(Rows, Cols)) {
        Rows = MaxScreenRows;
        Cols = MaxScreenCols;
    }
    StartPresenter(Setup(), Rows, Cols);
    GameModes();
    WriteAll(EnterBytes());
    SetRestoreBytes(SignalBytes());
    StartInput(Setup().Kind.Flavour, Setup().Backspace);
    Taken = true;
    ArmRestore(true);
    UpdatePause();
}

void Caption(std::string_view line) { ShowCaption(line); }

void GiveScreenBack(int row, std::string_view above) {
    if (!Taken) return;
    Present(); // the final screen, in case the game did not wait on it
    Taken = false;
    WriteAll(LeaveBytes());
    RestoreShellModes();
    ArmRestore(false); // only now: a signal that stops this write still gives the terminal back
    DefaultEventSignals();
    ShowFinalRows(row, above);
}

} // namespace device
