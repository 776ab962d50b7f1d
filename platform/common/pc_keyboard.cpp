#include "platform/common/pc_keyboard.h"

namespace pc {
namespace {

// What the lock keys do to a key: Caps Lock to the letters, Num Lock to the keypad.
enum class Lock : std::uint8_t { None, Caps, Num };

// A key of the keyboard, as the BIOS's own table: the word without and with Shift (for the
// keypad: with Num Lock off and on), with Ctrl and with Alt; 0 where service 00h gives none.
struct BiosRow {
    std::uint8_t Scan;
    Lock Locks;
    KeyCode Plain, Shifted, Ctrl, Alt;
};

constexpr Lock N = Lock::None, C = Lock::Caps, K = Lock::Num;

// clang-format off
constexpr std::array<BiosRow, 0x58> Keys{{
    // scan lock  plain   shift   ctrl    alt
    {0x01, N, 0x1B01, 0x1B01, 0x1B01, 0},      // Esc
    {0x02, N, 0x3102, 0x2102, 0,      0x0078}, // 1 !
    {0x03, N, 0x3203, 0x4003, 0x0003, 0x0079}, // 2 @
    {0x04, N, 0x3304, 0x2304, 0,      0x007A}, // 3 #
    {0x05, N, 0x3405, 0x2405, 0,      0x007B}, // 4 $
    {0x06, N, 0x3506, 0x2506, 0,      0x007C}, // 5 %
    {0x07, N, 0x3607, 0x5E07, 0x1E07, 0x007D}, // 6 ^
    {0x08, N, 0x3708, 0x2608, 0,      0x007E}, // 7 &
    {0x09, N, 0x3809, 0x2A09, 0,      0x007F}, // 8 *
    {0x0A, N, 0x390A, 0x280A, 0,      0x0080}, // 9 (
    {0x0B, N, 0x300B, 0x290B, 0,      0x0081}, // 0 )
    {0x0C, N, 0x2D0C, 0x5F0C, 0x1F0C, 0x0082}, // - _
    {0x0D, N, 0x3D0D, 0x2B0D, 0,      0x0083}, // = +
    {0x0E, N, 0x080E, 0x080E, 0x7F0E, 0},      // Backspace
    {0x0F, N, 0x090F, 0x000F, 0,      0},      // Tab
    {0x10, C, 0x7110, 0x5110, 0x1110, 0x0010}, // q
    {0x11, C, 0x7711, 0x5711, 0x1711, 0x0011}, // w
    {0x12, C, 0x6512, 0x4512, 0x0512, 0x0012}, // e
    {0x13, C, 0x7213, 0x5213, 0x1213, 0x0013}, // r
    {0x14, C, 0x7414, 0x5414, 0x1414, 0x0014}, // t
    {0x15, C, 0x7915, 0x5915, 0x1915, 0x0015}, // y
    {0x16, C, 0x7516, 0x5516, 0x1516, 0x0016}, // u
    {0x17, C, 0x6917, 0x4917, 0x0917, 0x0017}, // i
    {0x18, C, 0x6F18, 0x4F18, 0x0F18, 0x0018}, // o
    {0x19, C, 0x7019, 0x5019, 0x1019, 0x0019}, // p
    {0x1A, N, 0x5B1A, 0x7B1A, 0x1B1A, 0},      // [ {
    {0x1B, N, 0x5D1B, 0x7D1B, 0x1D1B, 0},      // ] }
    {0x1C, N, 0x0D1C, 0x0D1C, 0x0A1C, 0},      // Enter
    {0x1D, N, 0,      0,      0,      0},      // Ctrl
    {0x1E, C, 0x611E, 0x411E, 0x011E, 0x001E}, // a
    {0x1F, C, 0x731F, 0x531F, 0x131F, 0x001F}, // s
    {0x20, C, 0x6420, 0x4420, 0x0420, 0x0020}, // d
    {0x21, C, 0x6621, 0x4621, 0x0621, 0x0021}, // f
    {0x22, C, 0x6722, 0x4722, 0x0722, 0x0022}, // g
    {0x23, C, 0x6823, 0x4823, 0x0823, 0x0023}, // h
    {0x24, C, 0x6A24, 0x4A24, 0x0A24, 0x0024}, // j
    {0x25, C, 0x6B25, 0x4B25, 0x0B25, 0x0025}, // k
    {0x26, C, 0x6C26, 0x4C26, 0x0C26, 0x0026}, // l
    {0x27, N, 0x3B27, 0x3A27, 0,      0},      // ; :
    {0x28, N, 0x2728, 0x2228, 0,      0},      // ' "
    {0x29, N, 0x6029, 0x7E29, 0,      0},      // ` ~
    {0x2A, N, 0,      0,      0,      0},      // left Shift
    {0x2B, N, 0x5C2B, 0x7C2B, 0x1C2B, 0},      // \ |
    {0x2C, C, 0x7A2C, 0x5A2C, 0x1A2C, 0x002C}, // z
    {0x2D, C, 0x782D, 0x582D, 0x182D, 0x002D}, // x
    {0x2E, C, 0x632E, 0x432E, 0x032E, 0x002E}, // c
    {0x2F, C, 0x762F, 0x562F, 0x162F, 0x002F}, // v
    {0x30, C, 0x6230, 0x4230, 0x0230, 0x0030}, // b
    {0x31, C, 0x6E31, 0x4E31, 0x0E31, 0x0031}, // n
    {0x32, C, 0x6D32, 0x4D32, 0x0D32, 0x0032}, // m
    {0x33, N, 0x2C33, 0x3C33, 0,      0},      // , <
    {0x34, N, 0x2E34, 0x3E34, 0,      0},      // . >
    {0x35, N, 0x2F35, 0x3F35, 0,      0},      // / ?
    {0x36, N, 0,      0,      0,      0},      // right Shift
    {0x37, N, 0x2A37, 0x2A37, 0,      0},      // keypad *
    {0x38, N, 0,      0,      0,      0},      // Alt
    {0x39, N, 0x2039, 0x2039, 0x2039, 0x2039}, // Space
    {0x3A, N, 0,      0,      0,      0},      // Caps Lock
    {0x3B, N, 0x003B, 0x0054, 0x005E, 0x0068}, // F1
    {0x3C, N, 0x003C, 0x0055, 0x005F, 0x0069}, // F2
    {0x3D, N, 0x003D, 0x0056, 0x0060, 0x006A}, // F3
    {0x3E, N, 0x003E, 0x0057, 0x0061, 0x006B}, // F4
    {0x3F, N, 0x003F, 0x0058, 0x0062, 0x006C}, // F5
    {0x40, N, 0x0040, 0x0059, 0x0063, 0x006D}, // F6
    {0x41, N, 0x0041, 0x005A, 0x0064, 0x006E}, // F7
    {0x42, N, 0x0042, 0x005B, 0x0065, 0x006F}, // F8
    {0x43, N, 0x0043, 0x005C, 0x0066, 0x0070}, // F9
    {0x44, N, 0x0044, 0x005D, 0x0067, 0x0071}, // F10
    {0x45, N, 0,      0,      0,      0},      // Num Lock
    {0x46, N, 0,      0,      0,      0},      // Scroll Lock (Ctrl: Break, handled by the BIOS)
    // The keypad: the plain column with Num Lock off, the shifted one with Num Lock on. Alt
    // with the digits makes a character of its own when Alt comes up: no word for the key.
    {0x47, K, 0x0047, 0x3747, 0x0077, 0},      // 7 Home
    {0x48, K, 0x0048, 0x3848, 0,      0},      // 8 Up
    {0x49, K, 0x0049, 0x3949, 0x0084, 0},      // 9 PgUp
    {0x4A, N, 0x2D4A, 0x2D4A, 0,      0},      // keypad -
    {0x4B, K, 0x004B, 0x344B, 0x0073, 0},      // 4 Left
    {0x4C, K, 0,      0x354C, 0,      0},      // 5
    {0x4D, K, 0x004D, 0x364D, 0x0074, 0},      // 6 Right
    {0x4E, N, 0x2B4E, 0x2B4E, 0,      0},      // keypad +
    {0x4F, K, 0x004F, 0x314F, 0x0075, 0},      // 1 End
    {0x50, K, 0x0050, 0x3250, 0,      0},      // 2 Down
    {0x51, K, 0x0051, 0x3351, 0x0076, 0},      // 3 PgDn
    {0x52, K, 0x0052, 0x3052, 0,      0},      // 0 Ins
    {0x53, K, 0x0053, 0x2E53, 0,      0},      // . Del
    {0x54, N, 0,      0,      0,      0},      // SysRq (Alt-Print Screen)
    {0x55, N, 0,      0,      0,      0},
    {0x56, N, 0,      0,      0,      0},      // the 102nd key, beside the left Shift
    {0x57, N, 0,      0,      0,      0},      // F11: the enhanced keyboard's, only service 10h has it
    {0x58, N, 0,      0,      0,      0},      // F12
}};

// The enhanced keyboard's grey keys: Shift changes nothing, and Alt with them is service 10h's.
struct GreyRow {
    std::uint8_t Scan;
    KeyCode Plain, Ctrl;
};

constexpr std::array<GreyRow, 13> GreyKeys{{
    // scan plain   ctrl
    {0x1C, 0x0D1C, 0x0A1C}, // keypad Enter
    {0x35, 0x2F35, 0},      // keypad /
    {0x37, 0,      0x0072}, // Print Screen: the BIOS prints the screen; Ctrl-Print Screen is a key
    {0x47, 0x0047, 0x0077}, // Home
    {0x48, 0x0048, 0},      // Up
    {0x49, 0x0049, 0x0084}, // PgUp
    {0x4B, 0x004B, 0x0073}, // Left
    {0x4D, 0x004D, 0x0074}, // Right
    {0x4F, 0x004F, 0x0075}, // End
    {0x50, 0x0050, 0},      // Down
    {0x51, 0x0051, 0x0076}, // PgDn
    {0x52, 0x0052, 0},      // Insert
    {0x53, 0x0053, 0},      // Delete
}};
// clang-format on

constexpr bool ScansInOrder() {
    for (std::size_t i = 0; i < Keys.size(); ++i)
        if (Keys[i].Scan != i + 1) return false;
    return true;
}
static_assert(ScansInOrder());

// The US layout: the n-th character of a row lies on the key with scan code FirstScan + n,
// without Shift in Plain, with Shift in Shifted.
struct UsRow {
    std::uint8_t FirstScan;
    std::string_view Plain;
    std::string_view Shifted;
};

constexpr std::array<UsRow, 5> UsRows{{
    {0x02, "1234567890-=", "!@#$%^&*()_+"},
    {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
    {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
    {0x39, " ", " "},
}};

constexpr std::array<UsKey, 128> UsKeys = [] {
    std::array<UsKey, 128> keys{};
    for (const UsRow &row : UsRows)
        for (std::size_t i = 0; i < row.Plain.size(); ++i) {
            auto scan = static_cast<std::uint8_t>(row.FirstScan + i);
            keys[static_cast<std::uint8_t>(row.Shifted[i])] = {scan, true};
            keys[static_cast<std::uint8_t>(row.Plain[i])] = {scan, false}; // Space: no Shift
        }
    return keys;
}();

// Every printable character has a key, and the BIOS's table gives that character for it.
constexpr bool LayoutMatchesTheBiosTable() {
    for (std::size_t c = 0x20; c < 0x7F; ++c) {
        UsKey k = UsKeys[c];
        if (k.Scan == 0) return false;
        const BiosRow &row = Keys[k.Scan - 1];
        if ((k.Shift ? row.Shifted : row.Plain) >> 8 != c) return false;
    }
    return true;
}
static_assert(LayoutMatchesTheBiosTable());

struct FinnishRow {
    char32_t CodePoint;
    KeyCode Key;
};

// With code page 437 the layout's § and ½ (the key left of 1) are characters 0x15 and 0xAB too.
constexpr std::array<FinnishRow, 8> FinnishLetters{{
    {U'ä', 0x8428},
    {U'Ä', 0x8E28},
    {U'ö', 0x9427},
    {U'Ö', 0x9927},
    {U'å', 0x861A},
    {U'Å', 0x8F1A},
    {U'§', 0x1529},
    {U'½', 0xAB29},
}};

// A USB HID usage on the PC keyboard, with its KeyboardEvent.code name.
struct HidRow {
    std::uint16_t Usage;
    std::uint8_t Scan; // 0: no key of the PC keyboard
    bool Grey;
    std::string_view Code;
};

constexpr bool G = true, _ = false;

// clang-format off
constexpr std::array<HidRow, 105> HidKeys{{
    {0x04, 0x1E, _, "KeyA"}, {0x05, 0x30, _, "KeyB"}, {0x06, 0x2E, _, "KeyC"}, {0x07, 0x20, _, "KeyD"},
    {0x08, 0x12, _, "KeyE"}, {0x09, 0x21, _, "KeyF"}, {0x0A, 0x22, _, "KeyG"}, {0x0B, 0x23, _, "KeyH"},
    {0x0C, 0x17, _, "KeyI"}, {0x0D, 0x24, _, "KeyJ"}, {0x0E, 0x25, _, "KeyK"}, {0x0F, 0x26, _, "KeyL"},
    {0x10, 0x32, _, "KeyM"}, {0x11, 0x31, _, "KeyN"}, {0x12, 0x18, _, "KeyO"}, {0x13, 0x19, _, "KeyP"},
    {0x14, 0x10, _, "KeyQ"}, {0x15, 0x13, _, "KeyR"}, {0x16, 0x1F, _, "KeyS"}, {0x17, 0x14, _, "KeyT"},
    {0x18, 0x16, _, "KeyU"}, {0x19, 0x2F, _, "KeyV"}, {0x1A, 0x11, _, "KeyW"}, {0x1B, 0x2D, _, "KeyX"},
    {0x1C, 0x15, _, "KeyY"}, {0x1D, 0x2C, _, "KeyZ"},
    {0x1E, 0x02, _, "Digit1"}, {0x1F, 0x03, _, "Digit2"}, {0x20, 0x04, _, "Digit3"}, {0x21, 0x05, _, "Digit4"},
    {0x22, 0x06, _, "Digit5"}, {0x23, 0x07, _, "Digit6"}, {0x24, 0x08, _, "Digit7"}, {0x25, 0x09, _, "Digit8"},
    {0x26, 0x0A, _, "Digit9"}, {0x27, 0x0B, _, "Digit0"},
    {0x28, 0x1C, _, "Enter"},        {0x29, 0x01, _, "Escape"},     {0x2A, 0x0E, _, "Backspace"},
    {0x2B, 0x0F, _, "Tab"},          {0x2C, 0x39, _, "Space"},      {0x2D, 0x0C, _, "Minus"},
    {0x2E, 0x0D, _, "Equal"},        {0x2F, 0x1A, _, "BracketLeft"}, {0x30, 0x1B, _, "BracketRight"},
    {0x31, 0x2B, _, "Backslash"},
    {0x32, 0x2B, _, ""},             // the ISO keyboard's # ~ beside Enter, where the US \ | is
    {0x33, 0x27, _, "Semicolon"},    {0x34, 0x28, _, "Quote"},      {0x35, 0x29, _, "Backquote"},
    {0x36, 0x33, _, "Comma"},        {0x37, 0x34, _, "Period"},     {0x38, 0x35, _, "Slash"},
    {0x39, 0x3A, _, "CapsLock"},
    {0x3A, 0x3B, _, "F1"}, {0x3B, 0x3C, _, "F2"}, {0x3C, 0x3D, _, "F3"}, {0x3D, 0x3E, _, "F4"},
    {0x3E, 0x3F, _, "F5"}, {0x3F, 0x40, _, "F6"}, {0x40, 0x41, _, "F7"}, {0x41, 0x42, _, "F8"},
    {0x42, 0x43, _, "F9"}, {0x43, 0x44, _, "F10"}, {0x44, 0x57, _, "F11"}, {0x45, 0x58, _, "F12"},
    {0x46, 0x37, G, "PrintScreen"},  {0x47, 0x46, _, "ScrollLock"},
    {0x48, 0,    _, "Pause"},        // the BIOS pauses itself: no scan code reaches a program
    {0x49, 0x52, G, "Insert"},       {0x4A, 0x47, G, "Home"},       {0x4B, 0x49, G, "PageUp"},
    {0x4C, 0x53, G, "Delete"},       {0x4D, 0x4F, G, "End"},        {0x4E, 0x51, G, "PageDown"},
    {0x4F, 0x4D, G, "ArrowRight"},   {0x50, 0x4B, G, "ArrowLeft"},  {0x51, 0x50, G, "ArrowDown"},
    {0x52, 0x48, G, "ArrowUp"},
    {0x53, 0x45, _, "NumLock"},      {0x54, 0x35, G, "NumpadDivide"}, {0x55, 0x37, _, "NumpadMultiply"},
    {0x56, 0x4A, _, "NumpadSubtract"}, {0x57, 0x4E, _, "NumpadAdd"}, {0x58, 0x1C, G, "NumpadEnter"},
    {0x59, 0x4F, _, "Numpad1"}, {0x5A, 0x50, _, "Numpad2"}, {0x5B, 0x51, _, "Numpad3"},
    {0x5C, 0x4B, _, "Numpad4"}, {0x5D, 0x4C, _, "Numpad5"}, {0x5E, 0x4D, _, "Numpad6"},
    {0x5F, 0x47, _, "Numpad7"}, {0x60, 0x48, _, "Numpad8"}, {0x61, 0x49, _, "Numpad9"},
    {0x62, 0x52, _, "Numpad0"}, {0x63, 0x53, _, "NumpadDecimal"},
    {0x64, 0x56, _, "IntlBackslash"}, // the ISO keyboard's 102nd key (< > on a Finnish one)
    {0xE0, 0x1D, _, "ControlLeft"},  {0xE1, 0x2A, _, "ShiftLeft"},  {0xE2, 0x38, _, "AltLeft"},
    {0xE3, 0,    _, "MetaLeft"},
    {0xE4, 0x1D, G, "ControlRight"}, {0xE5, 0x36, _, "ShiftRight"}, {0xE6, 0x38, G, "AltRight"},
    {0xE7, 0,    _, "MetaRight"},
}};
// clang-format on

constexpr bool UsagesInOrder() {
    for (std::size_t i = 1; i < HidKeys.size(); ++i)
        if (HidKeys[i - 1].Usage >= HidKeys[i].Usage) return false;
    return HidKeys.back().Usage < 0x100;
}
static_assert(UsagesInOrder());

constexpr std::array<const HidRow *, 0x100> HidByUsage = [] {
    std::array<const HidRow *, 0x100> rows{};
    for (const HidRow &row : HidKeys) rows[row.Usage] = &row;
    return rows;
}();

const HidRow *HidRowOf(std::uint16_t usage) {
    return usage < HidByUsage.size() ? HidByUsage[usage] : nullptr;
}

} // namespace

KeyCode BiosKey(std::uint8_t scan, Modifiers m, bool grey) {
    if (grey) {
        for (const GreyRow &row : GreyKeys)
            if (row.Scan == scan) return m.Alt ? 0 : m.Ctrl ? row.Ctrl : row.Plain;
        return 0;
    }
    if (scan == 0 || scan > Keys.size()) return 0;
    const BiosRow &row = Keys[scan - 1];
    if (m.Alt) return row.Alt;
    if (m.Ctrl) return row.Ctrl;
    bool shifted = m.Shift;
    if ((row.Locks == Lock::Caps && m.CapsLock) || (row.Locks == Lock::Num && m.NumLock)) shifted = !shifted;
    return shifted ? row.Shifted : row.Plain;
}

UsKey UsKeyOfChar(char32_t c) { return c < UsKeys.size() ? UsKeys[c] : UsKey{0, false}; }

KeyCode FinnishLetter(char32_t cp) {
    for (const FinnishRow &row : FinnishLetters)
        if (row.CodePoint == cp) return row.Key;
    return 0;
}

KeyCode TextKey(char32_t cp, std::uint8_t scan) {
    KeyCode key = 0;
    if (cp >= 0x20 && cp < 0x7F) {
        key = MakeKey(static_cast<std::uint8_t>(cp), UsKeys[cp].Scan);
    } else {
        key = FinnishLetter(cp);
    }
    if (key == 0 || scan == 0) return key;
    return MakeKey(static_cast<std::uint8_t>(key >> 8), scan);
}

std::uint8_t ScanOfHidUsage(std::uint16_t usage) {
    const HidRow *row = HidRowOf(usage);
    return row != nullptr ? row->Scan : 0;
}

bool IsGreyHidUsage(std::uint16_t usage) {
    const HidRow *row = HidRowOf(usage);
    return row != nullptr && row->Grey;
}

std::uint16_t HidUsageOfCode(std::string_view code) {
    if (code.empty()) return 0;
    for (const HidRow &row : HidKeys)
        if (row.Code == code) return row.Usage;
    return 0;
}

} // namespace pc
