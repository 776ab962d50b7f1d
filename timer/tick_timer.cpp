#include "timer/tick_timer.h"

#include "platform/platform.h"
#include "screen/keyboard.h"
#include "screen/text_screen.h"

std::int32_t TickCount = 0;
std::uint32_t OldTimerVector = 0;

namespace {

bool Installed = false;
std::uint64_t TicksCounted = 0; // of the platform's clock, since InstallTickHandler

// Adds n ticks to the low half of TickCount; the high half never changes.
void CountTicks(std::uint64_t n) {
    auto count = static_cast<std::uint32_t>(TickCount);
    auto low = static_cast<std::uint32_t>((count + n) & 0xFFFFu);
    TickCount = static_cast<std::int32_t>((count & 0xFFFF0000u) | low);
}

// The clock's tick at which TickCount, counted from now, first exceeds `limit`; NoDeadline
// when it never will (the low half wraps before the count can get there).
std::uint64_t DeadlineAbove(std::int32_t limit) {
    std::int32_t now = TickCount;
    auto highest = static_cast<std::int32_t>(static_cast<std::uint32_t>(now) | 0xFFFFu);
    if (!Installed || limit >= highest) return platform::NoDeadline;
    if (limit < now) return TicksCounted;
    return TicksCounted + static_cast<std::uint64_t>(std::int64_t{limit} - now + 1);
}

} // namespace

void ZeroTickState() {
    TickCount = 0;
    OldTimerVector = 0;
    Installed = false;
    TicksCounted = 0;
}

bool TickHandlerInstalled() { return Installed; }

void TickHandler() { CountTicks(1); }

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
    CountTicks(now - TicksCounted);
    TicksCounted = now;
}

void WaitUntil(std::uint64_t deadline, bool wakeOnKey) {
    platform::Present(ScreenBuffer.data());
    platform::Wait(deadline, wakeOnKey);
}

// Each pass brings ticks and keys up to date first and then decides from that one picture:
// the deadline is computed from the same count that was tested, so no tick can slip in between.
void WaitForKeyOrTicksAbove(std::int32_t limit) {
    for (;;) {
        if (KeyWaiting()) return; // brings the ticks up to date too
        if (TickCount > limit) return;
        WaitUntil(DeadlineAbove(limit), true);
    }
}

void WaitForTicksAbove(std::int32_t limit) {
    for (;;) {
        SyncTicks();
        if (TickCount > limit) return;
        WaitUntil(DeadlineAbove(limit), false);
    }
}
