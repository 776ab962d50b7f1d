// The one seam between the game and the machine it runs on, standing in for what DOS and the PC
// BIOS gave the game: text video memory, the keyboard buffer, the timer, standard output. The
// platform never calls up into the game: it reports time, posts keys into the game's queue,
// shows the cells it is given and blocks in Wait. The game owns the tick count, the key queue
// and the random draws. Two implementations: the shell (platform/common/frontend.cpp), which
// every front end on real time shares and which stands on the front end's device calls
// (platform/common/device.h: the terminal, the SDL window, the web page), and the scripted one
// for tests (a virtual clock, keys at given ticks, a fixed seed).
#pragma once

#include <cstdint>
#include <limits>
#include <string_view>

#include "platform/key_queue.h"
#include "platform/pc_types.h"

namespace platform {

struct Geometry {
    std::uint16_t Cols;
    std::uint16_t Rows;
    bool Colour;
};

// Called by ReadScreenGeometry (at start-up and after the mode switch) and by WriteCentered:
// the text mode's columns, rows and kind of display.
Geometry ReadGeometry();

// Called by the start-up, once, before anything is drawn: takes the screen over in the 80 x 25
// colour text mode. The game clears its ScreenBuffer itself, as the mode switch cleared video
// memory.
void SetTextMode();

// Called by the game's wait right before it blocks, and by the end: shows these ScreenCells cells.
// The only way cells reach the display.
void Present(const Cell *cells);

// Called by the end of the program, once: gives the screen back. The final screen's rows above
// `row` (where SetCursor left the cursor) stay readable, and text after the program starts there.
void ReleaseScreen(int row);

// Called by the start-up and by the clock restore: one line of code page 437 text for standard
// output. Lines written while the screen is taken come out after ReleaseScreen.
void WriteStdoutLine(std::string_view line);

// Called by InstallTickHandler: the tick clock starts at 0 now.
void StartClock();

// Called by the game whenever it brings its tick count up to date: ticks of 1193182 / 65536 s
// since StartClock, not counting the time the game was paused (suspended, or a screen too small
// to show it). Never goes backwards.
std::uint64_t ElapsedTicks();

// Called by the game's key reading (KeyWaiting, ReadKeyWord and the waits): posts the keys that
// have come into `queue`, oldest first, as many as it has room for. Never waits for a key, but
// on the terminal it serves what signals have brought on the way: a resize repaints, Ctrl-Z
// stops the process until the shell's fg, and a terminal hung up ends the program as SIGHUP.
void PollKeys(KeyQueue &queue);

inline constexpr std::uint64_t NoDeadline = std::numeric_limits<std::uint64_t>::max();

// Called by the game's wait, the only blocking call of the seam: returns once ElapsedTicks()
// has reached `deadline` (NoDeadline: never) or, when `wakeOnKey` is set, once a key has come
// for PollKeys. Signals and resizes are served inside, as PollKeys serves them; the game
// checks all the same and waits again if it must.
void Wait(std::uint64_t deadline, bool wakeOnKey);

// Called by the start-up, once: the seed of the game's random draws, from the time of day
// unless the player asked for a given one.
std::uint64_t RandomSeed();

// Called by the start-up, once, before its first line: the code of the language the player chose
// for the game's texts, "fi" (the game's own) unless asked otherwise. It changes no draw, tick or
// key.
std::string_view TextLanguage();

} // namespace platform
