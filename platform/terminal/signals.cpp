#include "platform/terminal/signals.h"

#include <fcntl.h>
#include <signal.h>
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

constexpr std::array<int, 8> FatalSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE};
constexpr std::array<int, 3> EventSignals{SIGWINCH, SIGTSTP, SIGCONT};

// Puts the terminal back as the shell had it (with async-signal-safe calls only), then dies
// of the signal as if there had been no handler, so the shell sees 128 + its number.
extern "C" void OnFatalSignal(int sig) {
    if (RestoreArmed != 0) {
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

} // namespace

bool InstallSignalHandlers() {
    if (SignalPipe[0] < 0 && pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    for (int sig : FatalSignals) {
        struct sigaction old {};
        sigaction(sig, nullptr, &old);
        if (old.sa_handler != SIG_IGN) Catch(sig, OnFatalSignal, 0); // nohup and & stay obeyed
    }
    for (int sig : EventSignals) Catch(sig, OnEventSignal, SA_RESTART);
    return true;
}

void SetRestoreBytes(std::string_view bytes) {
    RestoreArmed = 0;
    RestoreLength = std::min(bytes.size(), RestoreBytes.size());
    std::memcpy(RestoreBytes.data(), bytes.data(), RestoreLength);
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
