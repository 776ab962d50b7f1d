#include "timer/tick_timer.h"

#include "platform/platform.h"

std::atomic<std::int32_t> TickCount{0};
std::uint32_t OldTimerVector = 0;

namespace {

// Ticks still needed before TickCount exceeds `limit`; 0 when it never will: the handler only
// moves the low half, so the count can reach no more than its high half with 0xFFFF below it.
std::uint32_t TicksUntilAbove(std::int32_t limit) {
    std::int32_t now = TickCount.load();
    auto highest = static_cast<std::int32_t>(static_cast<std::uint32_t>(now) | 0xFFFFu);
    if (limit >= highest) return 0;
    return static_cast<std::uint32_t>(std::int64_t{limit} - now + 1);
}

} // namespace

void TickHandler() {
    // Only the low half counts: at 65535 it wraps to 0 and the high half stays.
    std::int32_t old = TickCount.load();
    std::int32_t next;
    do {
        next = static_cast<std::int32_t>((static_cast<std::uint32_t>(old) & 0xFFFF0000u) |
                                         ((static_cast<std::uint32_t>(old) + 1) & 0xFFFFu));
    } while (!TickCount.compare_exchange_weak(old, next));
}

void InstallTickHandler() { platform::StartTicks(TickHandler); }

void RemoveTickHandler() {
    platform::StopTicks();
    ResetTimerRate();
    if (RestoreClockFromRtc()) platform::WriteStdoutLine(ClockErrorLine);
}

// This build never reprograms the timer, so there is nothing to put back.
void ResetTimerRate() {}

// Nor does it touch the system clock: the restore always succeeds.
bool RestoreClockFromRtc() { return false; }

void WaitForKeyOrTicksAbove(std::int32_t limit) {
    while (TickCount.load() <= limit) {
        if (platform::KeyAvailable()) return;
        platform::Idle(TicksUntilAbove(limit), true);
    }
}

void WaitForTicksAbove(std::int32_t limit) {
    while (TickCount.load() <= limit) platform::Idle(TicksUntilAbove(limit), false);
}
