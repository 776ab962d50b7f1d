// Time on the terminal: the monotonic clock, the game's tick clock on it (paused while the game
// is suspended or the terminal too small), and the one place the program blocks.
#pragma once

#include <cstdint>

#include "platform/common/tick_clock.h"

namespace terminal {

std::int64_t NowNs();

// The game's tick clock.
tickclock::Clock &GameClock();

// Blocks until the signal pipe or (with `watchInput`) the terminal has something for us, or the
// monotonic clock reaches untilNs (negative: no limit).
void BlockUntil(std::int64_t untilNs, bool watchInput);

} // namespace terminal
