// The tick counter: about 18.2 ticks a second, counted by a handler beside the game's flow.
// Readers set TickCount to 0 when their count is used up and compare the full value; the
// handler advances only the low 16 bits, as the PC's did.
#pragma once

#include <atomic>
#include <cstdint>

extern std::atomic<std::int32_t> TickCount;
extern std::uint32_t OldTimerVector;

inline constexpr char ClockErrorLine[] = "SYS: Error restoring DOS clock value from CMOS battery clock!";

void TickHandler();
void InstallTickHandler();
void RemoveTickHandler();
void ResetTimerRate();
bool RestoreClockFromRtc(); // true on failure

// Blocks until a key is waiting or TickCount exceeds `limit` (the test of the game's poll loops).
void WaitForKeyOrTicksAbove(std::int32_t limit);
// Blocks until TickCount exceeds `limit`, whatever keys arrive.
void WaitForTicksAbove(std::int32_t limit);
