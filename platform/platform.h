// The one seam between the game and the machine it runs on. The game sees nothing else of the
// platform: no terminal, no clock, no signals. What DOS and the PC BIOS gave the game (text video
// memory, the keyboard buffer, the timer interrupt, standard output) is supplied through these
// calls. Two implementations exist: the real terminal (ncursesw) and a scripted one for tests
// (keys at given ticks, a virtual clock, a fixed random seed).
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

struct Geometry {
    std::uint16_t Cols;
    std::uint16_t Rows;
    bool Colour;
};

// Called by ReadScreenGeometry: the text mode's columns, rows and kind of display.
Geometry ReadGeometry();

// Called by the start-up, once, before anything else is drawn: selects the 80 x 25 colour text
// mode. The screen is taken over here and the ScreenBuffer is cleared.
void SetTextMode();

// Called by the start-up and by the clock restore: one line of code page 437 text on standard
// output. Lines written while the screen is taken over come out below the last screen.
void WriteStdoutLine(std::string_view line);

// Called by SetCursor on the final score screen: where the text after the program's end starts.
void SetCursorPosition(int col, int row);

// Called by the tick timer's install and removal: from StartTicks on, the platform calls
// `handler` once for every tick of 1193182 / 65536 per second; StopTicks ends that.
void StartTicks(void (*handler)());
void StopTicks();

// Called by KeyWaiting: true when a key is in the keyboard buffer (it stays there).
bool KeyAvailable();

// Called by ReadKeyWord: takes the next key as a KeyCode (character high, scan code low),
// waiting for one when none is there.
std::uint16_t TakeKey();

// Called by the game's wait loops between two passes. Shows the ScreenBuffer, then blocks until
// `ticks` more ticks have been delivered (0: no limit) or, when `wakeOnKey` is set, until a key
// is waiting. Returns at once when a key already waits and `wakeOnKey` is set.
void Idle(std::uint32_t ticks, bool wakeOnKey);

// Called by the start-up, once: seeds the random source (from the clock on a real machine).
void SeedRandom();

// Called by every random draw of the game: a uniform integer from 0 to n - 1 (n >= 1).
std::int32_t Random(std::int32_t n);

} // namespace platform
