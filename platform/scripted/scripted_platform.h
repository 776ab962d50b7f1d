// The scripted platform: keys arrive at given ticks, a virtual clock advances only when the game
// waits, the random source has a fixed seed (and can be told its next draws). A whole game with
// hundreds of ticks runs in microseconds. When the game waits for a key that the script will
// never deliver, ScriptEnded is thrown, so a test can stop a game anywhere.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace scripted {

struct ScriptEnded {};

// Forgets every key, draw, line and tick; the clock starts at 0 and the seed is fixed.
void Reset(std::uint64_t seed = 1);

// Queues a key that becomes available at virtual tick `atTick` (default: now).
void PressKey(std::uint16_t key);
void PressKeyAt(std::uint16_t key, std::uint64_t atTick);

// When the queue runs dry, the source is asked for the next key and its tick (false: no more).
// It lets a soak run millions of keys without queuing them first.
using KeySource = bool (*)(std::uint16_t &key, std::uint64_t &atTick);
void SetKeySource(KeySource source);

// Called each time the game takes a key, before it gets it: the state between two commands.
using KeyObserver = void (*)();
void SetKeyObserver(KeyObserver observer);

// The next draws of Random(n) return these values (each must be below its n).
void ForceDraws(std::initializer_list<std::int32_t> values);

std::uint64_t Now();       // virtual ticks since Reset
const std::vector<std::string> &StdoutLines();
int CursorCol();
int CursorRow();
bool TextModeSet();
bool TicksRunning();

} // namespace scripted
