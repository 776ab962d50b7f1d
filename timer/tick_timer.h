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

// Shows the screen, then blocks until the platform's clock reaches `deadline` or, with
// `wakeOnKey`, a key comes. The only place the game blocks.
void WaitUntil(std::uint64_t deadline, bool wakeOnKey);

// Blocks until a key is waiting or TickCount exceeds `limit` (the test of the game's poll loops).
void WaitForKeyOrTicksAbove(std::int32_t limit);
// Blocks until TickCount exceeds `limit`, whatever keys arrive.
void WaitForTicksAbove(std::int32_t limit);
