// The tick counter: about 18.2 ticks a second. Readers set TickCount to 0 when their count is
// used up and compare the full value; the ticks advance only its low 16 bits, as the PC's
// handler did. The platform only reports how many ticks have elapsed; SyncTicks brings
// TickCount up to date, so ticks arrive at moments the game chooses, never in between.
#pragma once

#include <cstdint>

extern std::int32_t TickCount;
extern std::uint32_t OldTimerVector;

inline constexpr char ClockErrorLine[] = "SYS: Error restoring DOS clock value from CMOS battery clock!";

// TickCount and OldTimerVector 0 and no handler installed, as when the program starts.
void ZeroTickState();

bool TickHandlerInstalled();
void TickHandler(); // one tick
void InstallTickHandler();
void RemoveTickHandler();
void ResetTimerRate();
bool RestoreClockFromRtc(); // true on failure

// Counts the ticks the platform's clock has run since the last call (none before
// InstallTickHandler or after RemoveTickHandler).
void SyncTicks();

// The clock's tick at which TickCount, counted from now, first exceeds `limit`; the seam's
// NoDeadline when it never will (the low half wraps before the count can get there).
std::uint64_t DeadlineAbove(std::int32_t limit);
