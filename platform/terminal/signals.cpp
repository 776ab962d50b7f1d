#include "platform/terminal/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace terminal {
namespace {

// What the handlers use: plain data, set up before they can run.
volatile sig_atomic_t RestoreArmed = 0;
volatile sig_atomic_t SignalCame = 0; // saves reading the pipe on every call when nothing came
int SignalPipe[2] = {-1, -1};
termios ShellModes{};
std::array<char, 1024> RestoreBytes{};
std::size_t RestoreLength = 0;

// Every signal whose default is to end the process, SIGKILL aside; the real-time ones too
// (InstallSignalHandlers). Linux's list: elsewhere SIGIO and SIGPWR may be ignored by default.
constexpr int FatalSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef __linux__
    SIGSTKFLT, SIGPWR,  SIGIO,
#endif
};
constexpr std::array<int, 3> EventSignals{SIGWINCH, SIGTSTP, SIGCONT};

// Writes the restore bytes without ever blocking: a terminal that has stopped reading (a hung
// ssh, a frozen window) must not keep the game alive. When they do not fit, what waits unread
// is thrown away (it was drawn for a screen that is about to go) and they are written again.
void WriteRestore() {
    int flags = fcntl(STDOUT_FILENO, F_GETFL);
    if (flags < 0) return;
    // The descriptor is the shell's too: non-blocking only for these writes, every signal held
    // off meanwhile (the handler's mask), so the shell never gets it back so.
    fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK);
    if (write(STDOUT_FILENO, RestoreBytes.data(), RestoreLength) != static_cast<ssize_t>(RestoreLength)) {
        tcflush(STDOUT_FILENO, TCOFLUSH);
        [[maybe_unused]] ssize_t written = write(STDOUT_FILENO, RestoreBytes.data(), RestoreLength);
    }
    fcntl(STDOUT_FILENO, F_SETFL, flags);
}

// Puts the terminal back as the shell had it (with async-signal-safe calls only), then dies
// of the signal as if there had been no handler, so the shell sees 128 + its number.
extern "C" void OnFatalSignal(int sig) {
    if (RestoreArmed != 0) {
        RestoreArmed = 0; // once, though another fatal signal may be waiting
        WriteRestore();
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

void Catch(int sig, void (*handler)(int), int flags, bool holdAll = false) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sa.sa_flags = flags;
    if (holdAll)
        sigfillset(&sa.sa_mask);
    else
        sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
}

// A signal the parent set to be ignored (nohup, a background job's SIGINT) stays ignored.
bool CatchFatal(int sig) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) return false;
    Catch(sig, OnFatalSignal, 0, true);
    return true;
}

// `ulimit -t` sets both CPU-time limits, and at the hard one the kernel sends SIGKILL, which
// nothing can catch: a soft limit a second before it brings SIGXCPU first.
void XcpuBeforeSigkill() {
    rlimit cpu{};
    if (getrlimit(RLIMIT_CPU, &cpu) != 0 || cpu.rlim_max == RLIM_INFINITY || cpu.rlim_max < 2) return;
    if (cpu.rlim_cur != RLIM_INFINITY && cpu.rlim_cur < cpu.rlim_max) return;
    cpu.rlim_cur = cpu.rlim_max - 1;
    setrlimit(RLIMIT_CPU, &cpu);
}

} // namespace

bool InstallSignalHandlers() {
    if (SignalPipe[0] < 0 && pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    for (int sig : FatalSignals)
        if (CatchFatal(sig) && sig == SIGXCPU) XcpuBeforeSigkill();
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) CatchFatal(sig);
    for (int sig : EventSignals) Catch(sig, OnEventSignal, SA_RESTART);
    return true;
}

void SetRestoreBytes(std::string_view bytes) {
    // They change while armed (a resize moves the frame): no handler may see half of them.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    // A frame cut short by the signal may have left an escape sequence open: CAN ends it.
    RestoreBytes[0] = '\x18';
    RestoreLength = 1 + std::min(bytes.size(), RestoreBytes.size() - 1);
    std::memcpy(RestoreBytes.data() + 1, bytes.data(), RestoreLength - 1);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

void ArmRestore(bool armed) { RestoreArmed = armed ? 1 : 0; }

void SaveShellModes() { tcgetattr(STDIN_FILENO, &ShellModes); }
void RestoreShellModes() { tcsetattr(STDIN_FILENO, TCSANOW, &ShellModes); }

int SignalFd() { return SignalPipe[0]; }

SignalEvents TakeSignalEvents() {
    SignalEvents events;
    if (SignalCame == 0) return events;
    SignalCame = 0;
    std::array<char, 32> buf{};
    ssize_t n;
    while ((n = read(SignalPipe[0], buf.data(), buf.size())) > 0)
        for (ssize_t i = 0; i < n; ++i) {
            if (buf[static_cast<std::size_t>(i)] == 'Z')
                events.Stopped = true;
            else
                events.Resized = true;
        }
    return events;
}

void StopHere() {
    bool armed = RestoreArmed != 0;
    RestoreArmed = 0;
    Catch(SIGTSTP, SIG_DFL, 0);
    raise(SIGTSTP); // stops here until SIGCONT
    Catch(SIGTSTP, OnEventSignal, SA_RESTART);
    RestoreArmed = armed ? 1 : 0;
    TakeSignalEvents(); // the SIGCONT of this very resume
}

void DefaultEventSignals() {
    for (int sig : EventSignals) Catch(sig, SIG_DFL, 0);
}

} // namespace terminal
