// Shows the ScreenBuffer through curses: centred on a larger terminal, a notice in its place on
// a smaller one, and at the very end the final screen's top rows above the shell's prompt.
#pragma once

#include <string>

#include "platform/pc_types.h"

namespace terminal {

// A terminfo string of the current terminal, or "" when it has none.
std::string Capability(const char *name);

// After newterm: picks the palette from what the terminal offers and sets up the pairs.
void StartPresenter();

// The terminal has room for the 80 x 25 screen.
bool TerminalFits();

// The game's cells that Present shows from now on.
void SetCells(const Cell *cells);

// The next Present repaints everything (after a resize or a resume).
void InvalidateScreen();

// Copies what changed of the cells into curses (or the notice when too small) and refreshes the terminal.
void Present();

// After endwin: rows 0 .. rows - 1 of the final screen stay readable above the shell's prompt.
// Leaving an alternate screen took the frame away, so they are printed again as text with their
// colours; otherwise the frame is still there and the cursor goes below those rows.
void ShowFinalRows(int rows);

} // namespace terminal
