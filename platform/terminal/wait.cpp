// Showing the cells and blocking, on a real terminal. Apart from the other device calls so that
// the benchmark's baseline can put its own in their place.
#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <ctime>

#include "platform/common/device.h"
#include "platform/common/frontend.h"
#include "platform/terminal/input.h"
#include "platform/terminal/screen_mode.h"
#include "platform/terminal/signals.h"

namespace {

constexpr std::int64_t Giga = 1'000'000'000;

// The deadline as a timer of its own: the kernel lets a poll's timeout end up to 0.1 % late
// (11 ms on the wait for a pressure step), a timer some 50 us. -1 when there is none.
int DeadlineTimer() {
    static const int timer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    return timer;
}

} // namespace

namespace device {

void Show(const Cell *cells) { terminal::ShowCells(cells); }

// Wakes for the signal pipe, the deadline and (with `watchKeys`, while there is room for bytes)
// the terminal. A sequence that waits for more bytes ends the block when its escape delay does,
// so that a lone Esc comes as a key in time.
void Block(std::int64_t untilNs, bool watchKeys) {
    bool keys = watchKeys && terminal::InputHasRoom();
    if (keys) {
        const std::int64_t escape = terminal::EscapeDeadlineNs();
        if (escape >= 0) untilNs = untilNs < 0 ? escape : std::min(untilNs, escape);
    }
    std::array<pollfd, 3> fds{
        {{terminal::SignalFd(), POLLIN, 0}, {-1, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}}};
    nfds_t count = keys ? 3 : 2;
    bool timeoutNeeded = untilNs >= 0;
    timespec timeout{};
    if (untilNs >= 0) {
        itimerspec at{};
        at.it_value = {static_cast<time_t>(untilNs / Giga), static_cast<long>(untilNs % Giga)};
        if (DeadlineTimer() >= 0 && timerfd_settime(DeadlineTimer(), TFD_TIMER_ABSTIME, &at, nullptr) == 0) {
            fds[1].fd = DeadlineTimer();
            timeoutNeeded = false;
        }
        std::int64_t left = std::max<std::int64_t>(0, untilNs - frontend::NowNs());
        timeout = {static_cast<time_t>(left / Giga), static_cast<long>(left % Giga)};
    }
    ppoll(fds.data(), count, timeoutNeeded ? &timeout : nullptr, nullptr);
    if (fds[1].fd >= 0) {
        std::uint64_t expirations = 0; // a timer that has run out stays readable until read
        [[maybe_unused]] ssize_t n = read(fds[1].fd, &expirations, sizeof expirations);
    }
}

} // namespace device
