#include "platform/windows/console_keys.h"

#include "platform/common/pc_keyboard.h"

namespace wincon {
namespace {

constexpr std::uint16_t VkMenu = 0x12; // VK_MENU, the Alt key

// The keypad's keys that Num Lock turns into digits (7 Home ... . Del), when not grey.
bool NumberPadKey(std::uint16_t scan) {
    return scan >= pc::scan::Home && scan <= pc::scan::Delete && scan != pc::scan::KeypadMinus &&
           scan != pc::scan::KeypadPlus;
}

// A key whose plain press types a character of its own on the PC keyboard.
bool TypesText(std::uint16_t scan) {
    const KeyCode plain = pc::BiosKey(static_cast<std::uint8_t>(scan), {}, false);
    const unsigned c = plain >> 8;
    return c >= 0x20 && c != 0x7F;
}

} // namespace

KeyCode KeyOfRecord(const KeyRecord &r) {
    const char32_t c = r.Char;
    // Alt with the keypad's digits types its character when Alt comes up: the console reports
    // it on the Alt key's release.
    if (!r.Down) return r.VirtualKey == VkMenu && c >= 0x20 ? pc::TextKey(c, 0) : 0;
    // Text that came with no key (pasted, from an input method, Wine's terminal input) takes
    // the key the layout has for it.
    if (r.Scan == 0) return c >= 0x20 && c != 0x7F ? pc::TextKey(c, 0) : 0;
    if (r.Scan > 0x58) return 0;
    const auto scan = static_cast<std::uint8_t>(r.Scan);
    const bool grey = (r.State & Enhanced) != 0;

    // AltGr is the right Alt with a left Ctrl made up by Windows: what it types is text.
    const bool altGr = (r.State & RightAlt) != 0 && (r.State & LeftCtrl) != 0 && c >= 0x20;
    pc::Modifiers m;
    m.Shift = (r.State & Shift) != 0;
    m.Ctrl = !altGr && (r.State & (LeftCtrl | RightCtrl)) != 0;
    m.Alt = !altGr && (r.State & (LeftAlt | RightAlt)) != 0;
    m.NumLock = (r.State & NumLock) != 0;
    m.CapsLock = (r.State & CapsLock) != 0;

    if (!grey && NumberPadKey(scan) && !m.Ctrl && !m.Alt) {
        // Windows has applied Num Lock and Shift already: a digit (or the layout's decimal
        // sign) is the key with Num Lock on, no character the key with it off.
        m.Shift = false;
        m.NumLock = c != 0;
        return pc::BiosKey(scan, m, false);
    }
    if (!m.Ctrl && !m.Alt && c >= 0x20 && c != 0x7F) return pc::TextKey(c, grey ? 0 : scan);
    // A text key that typed nothing is a dead key: its character comes with the next key.
    if (!m.Ctrl && !m.Alt && c == 0 && !grey && TypesText(scan)) return 0;
    return pc::BiosKey(scan, m, grey);
}

} // namespace wincon
