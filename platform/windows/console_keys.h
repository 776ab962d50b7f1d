// The Windows console's key records as the PC keyboard's BIOS words. A KEY_EVENT_RECORD carries
// the key's own scan code (set 1, as the BIOS read it), the character the layout typed and the
// state of the shift keys, so the word comes from the shared PC key table with no guessing. Pure,
// and free of <windows.h>: the flags are the console's own values, so the table of records is
// tested on any system.
#pragma once

#include <cstdint>

#include "platform/pc_types.h"

namespace wincon {

// dwControlKeyState's bits (wincon.h).
inline constexpr unsigned RightAlt = 0x0001, LeftAlt = 0x0002, RightCtrl = 0x0004, LeftCtrl = 0x0008;
inline constexpr unsigned Shift = 0x0010, NumLock = 0x0020, ScrollLock = 0x0040, CapsLock = 0x0080;
inline constexpr unsigned Enhanced = 0x0100;

// One key record as the console reports it.
struct KeyRecord {
    bool Down = true;
    std::uint16_t Scan = 0;       // wVirtualScanCode
    char16_t Char = 0;            // uChar.UnicodeChar
    unsigned State = 0;           // dwControlKeyState
    std::uint16_t VirtualKey = 0; // wVirtualKeyCode: only to tell the Alt key's own release
};

// The word for one record; 0 for a record that is no key of the game (a release, a shift key
// alone, a dead key, a character the game cannot take).
KeyCode KeyOfRecord(const KeyRecord &record);

} // namespace wincon
