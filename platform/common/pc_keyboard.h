// The PC keyboard as the BIOS sees it: which word its service 00h reports for a key (by its scan
// code, set 1) and the modifiers held, the US layout's characters, the Finnish letters, and where
// USB HID usages (SDL scancodes, the web's KeyboardEvent.code) lie on the PC keyboard. Shared by
// every front end, so that each reports the same KeyCodes for the same keys.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/pc_types.h"

namespace pc {

// The scan codes (set 1, as the BIOS reports them) that front ends name.
namespace scan {
inline constexpr std::uint8_t Esc = 0x01, Digit1 = 0x02, Digit2 = 0x03, Backspace = 0x0E, Tab = 0x0F;
inline constexpr std::uint8_t Enter = 0x1C, Space = 0x39, F1 = 0x3B, F10 = 0x44, F11 = 0x57, F12 = 0x58;
inline constexpr std::uint8_t Slash = 0x35, KeypadStar = 0x37, KeypadMinus = 0x4A, KeypadPlus = 0x4E;
inline constexpr std::uint8_t Home = 0x47, Up = 0x48, PgUp = 0x49, Left = 0x4B, Keypad5 = 0x4C;
inline constexpr std::uint8_t Right = 0x4D, End = 0x4F, Down = 0x50, PgDn = 0x51, Insert = 0x52;
inline constexpr std::uint8_t Delete = 0x53;

// The keypad's digits 0 to 9: the keys that are Ins, End, Down ... with Num Lock off.
inline constexpr std::array<std::uint8_t, 10> KeypadDigits{Insert,  End,   Down, PgDn, Left,
                                                           Keypad5, Right, Home, Up,   PgUp};
} // namespace scan

struct Modifiers {
    bool Shift = false;
    bool Ctrl = false;
    bool Alt = false;
    bool NumLock = false;  // the keypad gives its digits; Shift turns that round
    bool CapsLock = false; // the letters come as capitals; Shift turns that round
};

// Which bits of a front end's own modifier word stand for which modifier: xterm's parameter,
// SDL's KMOD_ mask, the page's. A modifier of several bits (the left and the right Shift) is
// held when any of them is set; one of none is never held.
struct ModifierBits {
    unsigned Shift = 0, Ctrl = 0, Alt = 0, NumLock = 0, CapsLock = 0;
};

constexpr Modifiers ModifiersOf(unsigned held, const ModifierBits &bits) {
    return {.Shift = (held & bits.Shift) != 0,
            .Ctrl = (held & bits.Ctrl) != 0,
            .Alt = (held & bits.Alt) != 0,
            .NumLock = (held & bits.NumLock) != 0,
            .CapsLock = (held & bits.CapsLock) != 0};
}

// The word service 00h reports for the key `scan` (0x01 to 0x58) pressed with `m`; `grey` for
// the keys of the enhanced keyboard that share a scan code with the keypad (the grey arrows,
// Home ... Delete, keypad Enter and /, Print Screen) or with the left Ctrl and Alt. Alt goes
// before Ctrl, Ctrl before Shift, as in the BIOS. 0 for what service 00h discards: F11, F12,
// Ctrl-Up, Alt with a grey key and the rest the enhanced keyboard added, and the shift keys.
KeyCode BiosKey(std::uint8_t scan, Modifiers m, bool grey);

// Where the US layout has an ASCII character: the key and whether Shift is held. Scan 0 for
// a character no key types (the controls).
struct UsKey {
    std::uint8_t Scan;
    bool Shift;
};
UsKey UsKeyOfChar(char32_t c);

// ä ö å Ä Ö Å § ½ as the PC's Finnish layout gives them: the code page 437 character on the key
// where the US layout has ' ; [ and, for § ½, `. 0 for any other code point.
KeyCode FinnishLetter(char32_t cp);

// A key that types text, as a front end that gets the text apart from the key sees it: the
// character from the text (code page 437), the scan code of the key's position (`scan` 0: the
// US layout's key for the character, the Finnish one for ä ö å). 0 for a character the game
// cannot take (it knows ASCII and the Finnish letters). Keys typed with Ctrl or Alt give no
// text: they go through BiosKey.
KeyCode TextKey(char32_t cp, std::uint8_t scan);

// Where a USB HID keyboard usage (page 7; SDL_Scancode has the same numbers) lies on the PC
// keyboard: its scan code (0 for a key the PC keyboard has not) and whether it is a grey key.
// So BiosKey(ScanOfHidUsage(u), mods, IsGreyHidUsage(u)).
std::uint8_t ScanOfHidUsage(std::uint16_t usage);
bool IsGreyHidUsage(std::uint16_t usage);

// The HID usage of a KeyboardEvent.code name ("KeyA", "Numpad4", "ArrowLeft"); 0 if unknown.
std::uint16_t HidUsageOfCode(std::string_view code);

} // namespace pc
