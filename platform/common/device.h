// What a front end writes: the calls of its own device (seven) and nothing else, as a doomgeneric port
// does. The shell (frontend.h) implements the seam on them for every front end on real time: the
// clock, the seed, the keys waiting for the game, keys given for ticks, the lines held while the
// screen is taken and the wait's loop. Each call here is called by the shell alone.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/pc_types.h"

namespace device {

// Called by SetTextMode, once: takes the screen over (the terminal's alternate screen, the
// window shown, the page's canvas).
void TakeScreen();

// Called by Present: shows these ScreenCells cells.
void Show(const Cell *cells);

// Called by ReleaseScreen, once, before the lines held meanwhile are written: gives the screen
// back, leaving the final screen's rows above `row` readable where the device can, with `above`
// (code page 437 text; "" for none) on a line of its own above them, so that what comes next
// still comes right below them.
void GiveScreenBack(int row, std::string_view above);

// Called by WriteStdoutLine, and by ReleaseScreen for the lines held: writes one line of code
// page 437 text where the player reads the program's output.
void WriteLine(std::string_view line);

// Called by PollKeys and Wait: takes in what has come (keys, signals, window events) without
// waiting for more, and posts the keys with frontend::PostKey while frontend::KeyRoom says so.
void ReadInput();

// Called by the shell while a replay plays: one line of code page 437 text outside the 80 x 25
// screen (the window's title, a line below the screen) saying so; "" takes it away.
void Caption(std::string_view line);

// Called by Wait, the only place a front end blocks: returns once something has come for
// ReadInput (with `watchKeys`, the keyboard too) or the monotonic clock reaches `untilNs`
// (negative: no limit). It may return sooner; the shell checks and calls again.
void Block(std::int64_t untilNs, bool watchKeys);

} // namespace device
