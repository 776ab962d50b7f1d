#include "platform/terminal/clock.h"

#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <ctime>

#include "platform/terminal/signals.h"

namespace terminal {
namespace {

constexpr std::int64_t Giga = 1'000'000'000;

tickclock::Clock Clock;

// The deadline as a timer of its own: the kernel lets a poll's timeout end up to 0.1 % late
// (11 ms on the wait for a pressure step), a timer some 50 us. -1 when there is none.
int DeadlineTimer() {
    static const int timer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    return timer;
}

} // namespace

std::int64_t NowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * Giga + ts.tv_nsec;
}

tickclock::Clock &GameClock() { return Clock; }

void BlockUntil(std::int64_t untilNs, bool watchInput) {
    std::array<pollfd, 3> fds{{{SignalFd(), POLLIN, 0}, {-1, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}}};
    nfds_t count = watchInput ? 3 : 2;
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

} // namespace terminal
