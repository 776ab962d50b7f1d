// The scripted platform: keys arrive at given ticks, a virtual clock advances only when the game
// waits, the seed is fixed. A whole game with hundreds of ticks runs in microseconds. When the
// game waits for a key that the script will never deliver, ScriptEnded is thrown, so a test can
// stop a game anywhere.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/pc_types.h"

namespace scripted {

struct ScriptEnded {};

// Forgets every key, line and tick; the clock starts at 0 and the seed is `seed`.
void Reset(std::uint64_t seed = 1);

// The language the game is told (after Reset, "fi").
void SetLanguage(std::string code);

// Queues a key that becomes available at virtual tick `atTick` (default: now).
void PressKey(std::uint16_t key);
void PressKeyAt(std::uint16_t key, std::uint64_t atTick);

// When the queue runs dry, the source is asked for the next key and its tick (false: no more).
// It lets a soak run millions of keys without queuing them first.
using KeySource = bool (*)(std::uint16_t &key, std::uint64_t &atTick);
void SetKeySource(KeySource source);

// Called each time the platform hands the game a key: the state between two commands.
using KeyObserver = void (*)();
void SetKeyObserver(KeyObserver observer);

// Called with the cells at each Present: every frame the player would see.
using PresentObserver = void (*)(const Cell *cells);
void SetPresentObserver(PresentObserver observer);

// Time that passes while the game reads the keyboard: each PollKeys moves the clock on by this
// many ticks (0 by default), as a real clock may tick during any call.
void SetTicksPerPoll(std::uint64_t ticks);

std::uint64_t Now(); // virtual ticks since Reset
const std::vector<std::string> &StdoutLines();
bool TextModeSet();
bool ClockStarted();
bool Released();          // ReleaseScreen was called
int ReleasedRow();        // its row
int Presents();           // how many times the cells were shown
const Cell *ShownCells(); // what the last Present showed (ScreenCells cells)

} // namespace scripted
