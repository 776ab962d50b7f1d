#include "platform/terminal/input.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/common/device.h"
#include "platform/common/frontend.h"
#include "platform/terminal/screen_mode.h"

namespace terminal {
namespace {

constexpr std::int64_t DefaultEscDelayNs = 25'000'000;

struct InputState {
    std::array<std::uint8_t, 256> Bytes{};
    std::size_t Count = 0;
    bool Unfinished = false;     // Bytes begin with a sequence that waits for more
    std::int64_t LastByteNs = 0; // when bytes last came: the escape delay runs from here
    std::int64_t EscDelayNs = DefaultEscDelayNs;
    TermFlavour Flavour = TermFlavour::Xterm; // whose forms the keys come in
    std::uint8_t Backspace = 0x7F;            // the other of BS and DEL is Ctrl-H or Ctrl-Backspace
};

InputState In;

// Under tmux every Esc already waits for tmux's own escape-time (500 ms by default);
// `set -sg escape-time 10` in ~/.tmux.conf fixes it.
std::int64_t EscapeDelayNs() {
    const char *text = std::getenv("ESCDELAY");
    if (text == nullptr || *text == '\0') return DefaultEscDelayNs;
    char *end = nullptr;
    long ms = std::strtol(text, &end, 10);
    if (*end != '\0' || ms < 0 || ms > 10'000) return DefaultEscDelayNs;
    return ms * 1'000'000;
}

// The terminal is gone (hang-up): die as on SIGHUP, and stay dead if SIGHUP is ignored.
[[noreturn]] void TerminalLost() {
    raise(SIGHUP);
    _exit(128 + SIGHUP);
}

// Decodes the bytes read while the shell has room for keys; an unfinished sequence waits for
// more bytes or for its escape delay to pass.
void DecodeInput(std::int64_t nowNs) {
    bool settled = nowNs - In.LastByteNs >= In.EscDelayNs;
    std::size_t used = 0;
    In.Unfinished = false;
    while (used < In.Count && frontend::KeyRoom()) {
        Decoded d = DecodeKey({In.Bytes.data() + used, In.Count - used}, settled, In.Flavour, In.Backspace);
        if (d.Result == Decode::NeedMore) {
            In.Unfinished = true;
            break;
        }
        if (d.Result == Decode::Key) frontend::PostKey(d.Key);
        used += d.Length;
    }
    std::memmove(In.Bytes.data(), In.Bytes.data() + used, In.Count - used);
    In.Count -= used;
}

} // namespace

void StartInput(TermFlavour flavour, std::uint8_t backspace) {
    In.EscDelayNs = EscapeDelayNs();
    In.Flavour = flavour;
    In.Backspace = backspace;
}

bool InputHasRoom() { return In.Count < In.Bytes.size(); }

bool ReadReadyInput(std::int64_t nowNs) {
    bool came = false;
    while (InputHasRoom()) {
        pollfd p{STDIN_FILENO, POLLIN, 0};
        if (poll(&p, 1, 0) <= 0) break;
        ssize_t n = read(STDIN_FILENO, In.Bytes.data() + In.Count, In.Bytes.size() - In.Count);
        if (n > 0) {
            In.Count += static_cast<std::size_t>(n);
            In.LastByteNs = nowNs;
            came = true;
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
            TerminalLost();
        }
    }
    return came;
}

std::int64_t EscapeDeadlineNs() { return In.Unfinished ? In.LastByteNs + In.EscDelayNs : -1; }

void DiscardInput() {
    In.Count = 0;
    In.Unfinished = false;
}

} // namespace terminal

namespace device {

// Signals first: a resize may have paused the game, and what comes then is dropped. Decoding
// runs even when nothing came, for an escape delay that has passed meanwhile.
void ReadInput() {
    terminal::HandleSignalEvents();
    const std::int64_t now = frontend::NowNs();
    bool came = false;
    do {
        came = terminal::ReadReadyInput(now);
        if (terminal::GamePaused())
            terminal::DiscardInput();
        else
            terminal::DecodeInput(now);
    } while (came);
}

} // namespace device
