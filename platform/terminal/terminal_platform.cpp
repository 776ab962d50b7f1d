// The platform on a real terminal: curses for the screen, our own decoder for the keys, the
// monotonic clock for the ticks. Everything runs in the game's own flow: the signal handlers
// only write a byte to a pipe (or restore the terminal and die), and the platform calls
// serve what is due whenever the game calls them.
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/timerfd.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "game/lifecycle.h"
#include "platform/platform.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/presenter.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/terminal_text.h"
#include "platform/terminal/tick_clock.h"
#include "screen/text_screen.h"

namespace {

constexpr std::int64_t Giga = 1'000'000'000;
constexpr std::int64_t DefaultEscDelayNs = 25'000'000;

std::int64_t NowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * Giga + ts.tv_nsec;
}

struct TerminalState {
    bool Taken = false;                 // from SetTextMode to Finish the screen is ours
    int CursorRow = 0;                  // the final screen's rows above it are printed at the end
    std::vector<std::string> KeptLines; // standard output lines that wait for the end

    // The keyboard buffer: decoded keys, and bytes read but not decoded yet.
    std::array<KeyCode, 64> Keys{};
    std::size_t KeyHead = 0, KeyCount = 0;
    std::array<std::uint8_t, 256> Bytes{};
    std::size_t ByteCount = 0;
    bool Unfinished = false;     // Bytes begin with a sequence that waits for more
    std::int64_t LastByteNs = 0; // when bytes last came: the escape delay runs from here
    std::int64_t EscDelayNs = DefaultEscDelayNs;

    // The tick clock: tick n falls at EpochNs + TickOffsetNs(n).
    void (*Handler)() = nullptr;
    std::int64_t EpochNs = NowNs();
    std::uint64_t Ticks = 0; // ticks fallen due and delivered
    bool Paused = false;     // the terminal is too small: no ticks, no keys
    std::int64_t PausedSinceNs = 0;

    std::mt19937 Random;
};

TerminalState T;

// What the signal handlers use: plain data, set up before they can run.
volatile sig_atomic_t RestoreOnSignal = 0;
volatile sig_atomic_t SignalCame = 0; // saves reading the pipe on every call when nothing came
int SignalPipe[2] = {-1, -1};
termios ShellModes{};
std::array<char, 256> RestoreBytes{};
std::size_t RestoreLength = 0;

constexpr std::array<int, 8> FatalSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE};
constexpr std::array<int, 3> EventSignals{SIGWINCH, SIGTSTP, SIGCONT};

// Puts the terminal back as the shell had it (with async-signal-safe calls only), then dies
// of the signal as if there had been no handler, so the shell sees 128 + its number.
extern "C" void OnFatalSignal(int sig) {
    if (RestoreOnSignal != 0) {
        [[maybe_unused]] ssize_t written = write(STDOUT_FILENO, RestoreBytes.data(), RestoreLength);
        tcsetattr(STDIN_FILENO, TCSANOW, &ShellModes);
    }
    signal(sig, SIG_DFL);
    raise(sig); // blocked until this handler returns
}

extern "C" void OnEventSignal(int sig) {
    int savedErrno = errno;
    char c = sig == SIGWINCH ? 'W' : sig == SIGTSTP ? 'Z' : 'C';
    SignalCame = 1;
    [[maybe_unused]] ssize_t written = write(SignalPipe[1], &c, 1); // a full pipe has enough bytes
    errno = savedErrno;
}

void Catch(int sig, void (*handler)(int), int flags) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sa.sa_flags = flags;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
}

// Before newterm, so that curses leaves these signals to us.
void InstallSignalHandlers() {
    for (int sig : FatalSignals) {
        struct sigaction old {};
        sigaction(sig, nullptr, &old);
        if (old.sa_handler != SIG_IGN) Catch(sig, OnFatalSignal, 0); // nohup and & stay obeyed
    }
    for (int sig : EventSignals) Catch(sig, OnEventSignal, SA_RESTART);
}

// What the fatal handlers write: attributes off, keypad back to normal, the cursor shown and
// the alternate screen left (or, without one, a fresh line for the shell).
void PrepareRestoreBytes() {
    std::string s =
        terminal::Capability("sgr0") + terminal::Capability("rmkx") + terminal::Capability("cnorm");
    std::string leave = terminal::Capability("rmcup");
    s += leave.empty() ? "\r\n" : leave;
    RestoreLength = std::min(s.size(), RestoreBytes.size());
    std::memcpy(RestoreBytes.data(), s.data(), RestoreLength);
}

// A lone Esc is told from the start of a key's sequence by the silence after it: 25 ms unless
// ESCDELAY (milliseconds, as for curses) says otherwise. Under tmux every Esc already waits for
// tmux's own escape-time (500 ms by default); `set -sg escape-time 10` in ~/.tmux.conf fixes it.
std::int64_t EscapeDelayNs() {
    const char *text = std::getenv("ESCDELAY");
    if (text == nullptr || *text == '\0') return DefaultEscDelayNs;
    char *end = nullptr;
    long ms = std::strtol(text, &end, 10);
    if (*end != '\0' || ms < 0 || ms > 10'000) return DefaultEscDelayNs;
    return ms * 1'000'000;
}

// Ctrl-S and Ctrl-Q are keys of the game, not flow control that would freeze the screen.
void KeysNotFlowControl() {
    termios modes{};
    if (tcgetattr(STDIN_FILENO, &modes) != 0) return;
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON);
    tcsetattr(STDIN_FILENO, TCSANOW, &modes);
}

void DeliverDueTicks() {
    if (T.Paused) return;
    std::int64_t elapsed = NowNs() - T.EpochNs;
    while (terminal::TickOffsetNs(T.Ticks + 1) <= elapsed) {
        ++T.Ticks;
        if (T.Handler != nullptr) T.Handler();
    }
}

// Pauses the game while the terminal is too small; on the way back the clock's epoch moves on
// by the paused time, so no tick is lost and none comes in a rush.
void UpdatePause() {
    bool fits = terminal::TerminalFits();
    if (!fits && !T.Paused) {
        DeliverDueTicks();
        T.Paused = true;
        T.PausedSinceNs = NowNs();
    } else if (fits && T.Paused) {
        T.EpochNs += NowNs() - T.PausedSinceNs;
        T.Paused = false;
        terminal::InvalidateScreen();
    }
}

// After a resize, a resume or anything else that may have spoilt the terminal's picture.
void Redraw() {
    keypad(stdscr, TRUE); // leaving the screen (Ctrl-Z, a shell on SIGSTOP) reset the keypad mode
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0 &&
        (ws.ws_row != LINES || ws.ws_col != COLS))
        resizeterm(ws.ws_row, ws.ws_col);
    terminal::InvalidateScreen();
    UpdatePause();
    terminal::Present();
}

void DrainSignalPipe(bool &resized, bool &stopped) {
    std::array<char, 32> buf{};
    ssize_t n;
    while ((n = read(SignalPipe[0], buf.data(), buf.size())) > 0)
        for (ssize_t i = 0; i < n; ++i) {
            if (buf[static_cast<std::size_t>(i)] == 'Z')
                stopped = true;
            else
                resized = true;
        }
}

// Ctrl-Z: the shell gets its terminal back, and `fg` returns to the game with its modes and a
// full picture. The time away is no game time.
void Suspend() {
    DeliverDueTicks();
    std::int64_t start = NowNs();
    RestoreOnSignal = 0;
    def_prog_mode();
    endwin();
    Catch(SIGTSTP, SIG_DFL, 0);
    raise(SIGTSTP); // stops here until SIGCONT
    Catch(SIGTSTP, OnEventSignal, SA_RESTART);
    if (!T.Paused) T.EpochNs += NowNs() - start;
    RestoreOnSignal = 1;
    bool resized = false, stopped = false;
    DrainSignalPipe(resized, stopped); // the SIGCONT of this very resume
    Redraw();                          // the first refresh after endwin re-enters the modes
}

void HandleSignals() {
    if (SignalCame == 0) return;
    SignalCame = 0;
    bool resized = false, stopped = false;
    DrainSignalPipe(resized, stopped);
    if (stopped) {
        Suspend();
    } else if (resized) {
        reset_prog_mode(); // after a SIGCONT the shell may have changed the modes
        Redraw();
    }
}

void PushKey(KeyCode key) {
    T.Keys[(T.KeyHead + T.KeyCount) % T.Keys.size()] = key;
    ++T.KeyCount;
}

KeyCode PopKey() {
    KeyCode key = T.Keys[T.KeyHead];
    T.KeyHead = (T.KeyHead + 1) % T.Keys.size();
    --T.KeyCount;
    return key;
}

bool KeyReady() { return !T.Paused && T.KeyCount > 0; }

// Room for what the terminal may send: while the key buffer is full the bytes stay with the
// terminal, in order, until the game takes keys.
bool RoomForInput() { return !T.Paused && T.KeyCount < T.Keys.size() && T.ByteCount < T.Bytes.size(); }

void DecodeBytes() {
    bool settled = NowNs() - T.LastByteNs >= T.EscDelayNs;
    std::size_t used = 0;
    T.Unfinished = false;
    while (used < T.ByteCount && T.KeyCount < T.Keys.size()) {
        terminal::Decoded d = terminal::DecodeKey({T.Bytes.data() + used, T.ByteCount - used}, settled);
        if (d.Result == terminal::Decode::NeedMore) {
            T.Unfinished = true;
            break;
        }
        if (d.Result == terminal::Decode::Key) PushKey(d.Key);
        used += d.Length;
    }
    std::memmove(T.Bytes.data(), T.Bytes.data() + used, T.ByteCount - used);
    T.ByteCount -= used;
}

// The terminal is gone (hang-up): die as on SIGHUP, and stay dead if SIGHUP is ignored.
[[noreturn]] void TerminalLost() {
    raise(SIGHUP);
    _exit(128 + SIGHUP);
}

// Reads what the terminal has ready without waiting, and decodes it.
void ReadReadyInput() {
    while (RoomForInput()) {
        pollfd p{STDIN_FILENO, POLLIN, 0};
        if (poll(&p, 1, 0) <= 0) break;
        ssize_t n = read(STDIN_FILENO, T.Bytes.data() + T.ByteCount, T.Bytes.size() - T.ByteCount);
        if (n > 0) {
            T.ByteCount += static_cast<std::size_t>(n);
            T.LastByteNs = NowNs();
            DecodeBytes();
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
            TerminalLost();
        }
    }
    if (!T.Paused) DecodeBytes(); // an Esc whose delay has passed
}

// Whatever is due now: signals, input, ticks. Never blocks.
void ServeNow() {
    HandleSignals();
    ReadReadyInput();
    DeliverDueTicks();
}

// The deadline of a wait, as a timer of its own: the kernel lets a poll's timeout end up to
// 0.1 % late (11 ms on the wait for a pressure step), a timer some 50 us. -1 when there is none.
int DeadlineTimer() {
    static const int timer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    return timer;
}

// Blocks until the terminal has input for us, a signal comes, an unfinished sequence's escape
// delay ends, or the clock reaches untilNs (negative: no limit). The caller serves what came.
void WaitForEvent(std::int64_t untilNs) {
    if (T.Unfinished && RoomForInput()) {
        std::int64_t escape = T.LastByteNs + T.EscDelayNs;
        untilNs = untilNs < 0 ? escape : std::min(untilNs, escape);
    }
    std::array<pollfd, 3> fds{{{SignalPipe[0], POLLIN, 0}, {-1, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}}};
    nfds_t count = RoomForInput() ? 3 : 2;
    bool timeoutNeeded = untilNs >= 0;
    timespec timeout{};
    if (untilNs >= 0) {
        itimerspec at{};
        at.it_value = {static_cast<time_t>(untilNs / Giga), static_cast<long>(untilNs % Giga)};
        if (DeadlineTimer() >= 0 && timerfd_settime(DeadlineTimer(), TFD_TIMER_ABSTIME, &at, nullptr) == 0) {
            fds[1].fd = DeadlineTimer();
            timeoutNeeded = false;
        }
        std::int64_t left = std::max<std::int64_t>(0, untilNs - NowNs());
        timeout = {static_cast<time_t>(left / Giga), static_cast<long>(left % Giga)};
    }
    ppoll(fds.data(), count, timeoutNeeded ? &timeout : nullptr, nullptr);
    if (fds[1].fd >= 0) {
        std::uint64_t expirations = 0; // a timer that has run out stays readable until read
        [[maybe_unused]] ssize_t n = read(fds[1].fd, &expirations, sizeof expirations);
    }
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

void Show() {
    if (T.Taken) terminal::Present();
}

} // namespace

namespace platform {

Geometry ReadGeometry() { return {MaxScreenCols, MaxScreenRows, true}; }

void SetTextMode() {
    if (T.Taken) return;
    std::fflush(stdout);
    tcgetattr(STDIN_FILENO, &ShellModes);
    if (pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::perror("zoltari: pipe");
        std::exit(2);
    }
    InstallSignalHandlers();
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
    def_prog_mode();
    terminal::StartPresenter();
    PrepareRestoreBytes();
    T.EscDelayNs = EscapeDelayNs();
    T.Taken = true;
    RestoreOnSignal = 1;
    ScreenBuffer.fill(MakeCell(' ', 0x07));
    UpdatePause();
    terminal::Present();
}

void WriteStdoutLine(std::string_view line) {
    std::string text = terminal::TerminalText(line);
    if (T.Taken) {
        T.KeptLines.push_back(std::move(text));
        return;
    }
    text += '\n';
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

void SetCursorPosition(int col, int row) {
    (void)col; // the shell's prompt starts a line of its own
    T.CursorRow = std::clamp(row, 0, static_cast<int>(MaxScreenRows));
}

void StartTicks(void (*handler)()) {
    T.Handler = handler;
    T.EpochNs = NowNs();
    T.Ticks = 0;
    if (T.Paused) T.PausedSinceNs = T.EpochNs;
}

void StopTicks() {
    DeliverDueTicks();
    T.Handler = nullptr;
}

bool KeyAvailable() {
    ServeNow();
    return KeyReady();
}

std::uint16_t TakeKey() {
    for (;;) {
        ServeNow();
        if (KeyReady()) return PopKey();
        Show();
#if ZOLTARI_BASELINE
        // The benchmark's baseline polls the keyboard without pause, as the PC's loop did.
        (void)WaitForEvent; // only our build waits
#else
        WaitForEvent(-1);
#endif
    }
}

void Idle(std::uint32_t ticks, bool wakeOnKey) {
    ServeNow();
    Show();
#if ZOLTARI_BASELINE
    // The benchmark's baseline: serve what is due and return, so every wait loop of the game
    // spins as it did on the PC.
    (void)ticks;
    (void)wakeOnKey;
#else
    std::uint64_t target = T.Ticks + ticks;
    for (;;) {
        if (wakeOnKey && KeyReady()) return;
        if (ticks > 0 && T.Ticks >= target) return;
        WaitForEvent(ticks > 0 && !T.Paused ? T.EpochNs + terminal::TickOffsetNs(target) : -1);
        ServeNow();
    }
#endif
}

void SeedRandom() {
    timespec wall{};
    clock_gettime(CLOCK_REALTIME, &wall);
    std::seed_seq seed{static_cast<std::uint32_t>(wall.tv_sec), static_cast<std::uint32_t>(wall.tv_nsec),
                       static_cast<std::uint32_t>(NowNs()), static_cast<std::uint32_t>(getpid())};
    T.Random.seed(seed);
}

std::int32_t Random(std::int32_t n) {
    if (n <= 1) return 0;
    // Draws from the top, incomplete bucket of 2^32 / n are thrown away: no modulo bias.
    auto range = static_cast<std::uint64_t>(n);
    constexpr std::uint64_t Span = std::uint64_t{1} << 32;
    std::uint64_t limit = Span - Span % range;
    for (;;) {
        std::uint64_t r = T.Random();
        if (r < limit) return static_cast<std::int32_t>(r % range);
    }
}

} // namespace platform

namespace terminal {
namespace {

// Sets the locale and checks the terminal: empty when all is well, else the problem in a few words.
std::string CheckTerminal() {
    if (isatty(STDIN_FILENO) == 0) return "standard input is not a terminal";
    if (isatty(STDOUT_FILENO) == 0) return "standard output is not a terminal";
    const char *name = std::getenv("TERM");
    if (name == nullptr || *name == '\0') return "TERM is not set";
    int err = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &err) != OK) {
        if (err == -1) return "no terminfo database found";
        return std::string("TERM=") + name +
               (err == 1 ? " is a hardcopy terminal" : " is not known to terminfo");
    }
    bool addressable = !Capability("cup").empty();
    del_curterm(cur_term);
    if (!addressable) return std::string("TERM=") + name + " cannot place the cursor";
    std::setlocale(LC_ALL, "");
    ChooseGlyphs(std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0);
    return {};
}

// Leaves the screen if it was taken over, prints the final screen's rows above the cursor and
// then the standard output lines kept meanwhile.
void Finish() {
    if (T.Taken) {
        if (!T.Paused) Present(); // the final screen, in case the game did not wait on it
        T.Taken = false;
        RestoreOnSignal = 0;
        endwin();
        for (int sig : EventSignals) Catch(sig, SIG_DFL, 0);
        ShowFinalRows(T.CursorRow);
    }
    for (const std::string &line : T.KeptLines) {
        std::fputs(line.c_str(), stdout);
        std::fputc('\n', stdout);
    }
    std::fflush(stdout);
}

} // namespace

int PlayGame() {
    if (std::string problem = CheckTerminal(); !problem.empty()) {
        std::fprintf(stderr, "zoltari: %s\n", problem.c_str());
        return 2;
    }
    int status = RunGame();
    Finish();
    return status;
}

} // namespace terminal
