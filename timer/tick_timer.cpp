#include "timer/tick_timer.h"

#include "platform/platform.h"

std::int32_t TickCount = 0;
std::uint32_t OldTimerVector = 0;

namespace {

bool Installed = false;
std::uint64_t TicksCounted = 0; // of the platform's clock, since InstallTickHandler

} // namespace

std::uint64_t DeadlineAbove(std::int32_t limit) {
    std::int32_t now = TickCount;
    auto highest = static_cast<std::int32_t>(static_cast<std::uint32_t>(now) | 0xFFFFu);
    if (!Installed || limit >= highest) return platform::NoDeadline;
    if (limit < now) return TicksCounted;
    return TicksCounted + static_cast<std::uint64_t>(std::int64_t{limit} - now + 1);
}

void ZeroTickState() {
    TickCount = 0;
    OldTimerVector = 0;
    Installed = false;
    TicksCounted = 0;
}

bool TickHandlerInstalled() { return Installed; }

// Adds one to the low half of TickCount; the high half never changes.
void TickHandler() {
    auto count = static_cast<std::uint32_t>(TickCount);
    TickCount = static_cast<std::int32_t>((count & 0xFFFF0000u) | ((count + 1) & 0xFFFFu));
}

void InstallTickHandler() {
    platform::StartClock();
    TicksCounted = 0;
    Installed = true;
}

void RemoveTickHandler() {
    SyncTicks();
    Installed = false;
    ResetTimerRate();
    if (RestoreClockFromRtc()) platform::WriteStdoutLine(ClockErrorLine);
}

// This build never reprograms the timer, so there is nothing to put back.
void ResetTimerRate() {}

// Nor does it touch the system clock: the restore always succeeds.
bool RestoreClockFromRtc() { return false; }

void SyncTicks() {
    if (!Installed) return;
    std::uint64_t now = platform::ElapsedTicks();
    if (now <= TicksCounted) return;
    // One handler call a tick, as the timer interrupt gave them; 65536 of them leave the low half
    // where it was, so only the rest need counting.
    for (std::uint64_t n = (now - TicksCounted) % 0x10000; n > 0; --n) TickHandler();
    TicksCounted = now;
}
