// Taking the terminal's screen for the game and giving it back (device::TakeScreen and
// device::GiveScreenBack): the terminal's modes, the alternate screen, suspending on Ctrl-Z,
// following resizes (a terminal too small for the 80 x 25 screen pauses the game and shows a
// notice instead).
#pragma once

#include <string_view>

#include "platform/pc_types.h"

namespace terminal {

// The terminal is too small: the game's clock stands still and keys are discarded.
bool GamePaused();

// Deals with what the signals have brought (resize, Ctrl-Z, resume); true when anything came.
// Ctrl-Z stops the process here until the shell's fg.
bool HandleSignalEvents();

// Shows these cells (kept for redraws after a resize or a resume).
void ShowCells(const Cell *cells);

// The line outside the screen that says a replay plays.
void ShowCaption(std::string_view line);

} // namespace terminal
