// Keys and numbers. A KeyCode is the word the PC keyboard BIOS reports, bytes exchanged: the
// character in the high byte, the scan code in the low byte. The formatting functions turn the
// game's numbers into the texts it shows.
#pragma once

#include <cstdint>

#include "platform/key_queue.h"
#include "platform/pc_types.h"
#include "screen/pstring.h"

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
extern KeyQueue Keys;

KeyCode ReadKeyWord();
bool KeyWaiting();

PString IntToStr(std::uint16_t value);
PString LongToStr(std::int32_t value);
PString RealToStr(double value, int width, int decimals);
PString HexWord(std::uint16_t value);
