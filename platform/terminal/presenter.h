// Shows the game's cells on the terminal through our own renderer (frame.h): centred on a larger
// terminal, a notice in its place on a smaller one, one write per frame, and at the very end the
// final screen's top rows above the shell's prompt.
#pragma once

#include <string>
#include <string_view>

#include "platform/pc_types.h"

namespace terminal {

struct TerminalSetup;

// The renderer for the terminal CheckTerminal found, at this size.
void StartPresenter(const TerminalSetup &setup, int rows, int cols);

// The terminal's new size: the next Present draws everything.
void ResizePresenter(int rows, int cols);

// The terminal has room for the 80 x 25 screen.
bool TerminalFits();

// The next Present repaints everything (after a resume).
void InvalidateScreen();

// The game's cells that Present shows from now on.
void SetCells(const Cell *cells);

// The line shown outside the 80 x 25 screen from the next Present on; "" takes it away.
void SetCaption(std::string_view line);

// Writes what changed of the cells (or the notice when too small), in one write.
void Present();

// Taking the terminal and giving it back: the alternate screen, the cursor, the keypad's
// application mode and xterm's key modes.
std::string EnterBytes();
std::string LeaveBytes();

// What a fatal signal's handler writes, made in advance: the game's picture erased from the
// frame's top, where the prompt then comes on a terminal without an alternate screen, then
// LeaveBytes without a word to the presenter.
std::string SignalBytes();

// After LeaveBytes: rows 0 .. rows - 1 of the final screen stay readable above the prompt,
// `above` (code page 437, "" for none) on a line of its own above them.
void ShowFinalRows(int rows, std::string_view above);

// Writes all of `bytes`, whatever interrupts it.
void WriteAll(const std::string &bytes);

} // namespace terminal
