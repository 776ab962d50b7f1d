// Keys and waits. A KeyCode is the word the PC keyboard BIOS reports, bytes exchanged: the
// character in the high byte, the scan code in the low byte. Every wait of the game, for a key
// or for ticks, is here; each shows the screen before it blocks.
#pragma once

#include <cstdint>

#include "platform/key_queue.h"
#include "platform/pc_types.h"
#include "screen/number_format.h" // the game reads keys and numbers together

inline constexpr KeyCode KeyEsc = 0x1B01;
inline constexpr KeyCode Key1 = 0x3102;
inline constexpr KeyCode Key2 = 0x3203;
inline constexpr KeyCode Key3 = 0x3304;
inline constexpr KeyCode Key4 = 0x3405;
inline constexpr KeyCode Key5 = 0x3506;
inline constexpr KeyCode Key6 = 0x3607;
inline constexpr KeyCode Key7 = 0x3708;
inline constexpr KeyCode Key8 = 0x3809;
inline constexpr KeyCode Key9 = 0x390A;

// The keyboard buffer: the platform posts into it, ReadKeyWord takes from it.
extern KeyQueue KeyBuffer;

KeyCode ReadKeyWord();
bool KeyWaiting();

// Shows the screen, then blocks until the platform's clock reaches `deadline` or, with
// `wakeOnKey`, a key comes. The only place the game blocks.
void WaitUntil(std::uint64_t deadline, bool wakeOnKey);

// Blocks until a key is waiting or TickCount exceeds `limit` (the test of the game's poll loops).
void WaitForKeyOrTicksAbove(std::int32_t limit);
// Blocks until TickCount exceeds `limit`, whatever keys arrive.
void WaitForTicksAbove(std::int32_t limit);
