#include "platform/web/web_keys.h"

#include "platform/common/pc_keyboard.h"

namespace web {

KeyCode KeyOfEvent(std::string_view code, char32_t codepoint, int modifiers) {
    pc::Modifiers m;
    m.Shift = (modifiers & Shift) != 0;
    m.Ctrl = (modifiers & Ctrl) != 0;
    m.Alt = (modifiers & Alt) != 0;
    m.NumLock = (modifiers & NumLock) != 0;
    m.CapsLock = (modifiers & CapsLock) != 0;
    // AltGr comes as Ctrl and Alt on some systems; what it types is text all the same.
    if ((modifiers & AltGraph) != 0) m.Ctrl = m.Alt = false;

    const std::uint16_t usage = pc::HidUsageOfCode(code);
    const std::uint8_t scan = pc::ScanOfHidUsage(usage);
    // The keypad is told by its place, not by its character: Num Lock decides as in the BIOS.
    const bool keypad = code.starts_with("Numpad");
    // A character the game cannot take (say €) is no key either, not the bare key under it.
    if (codepoint != 0 && !m.Ctrl && !m.Alt && !keypad) return pc::TextKey(codepoint, scan);
    if (scan == 0) return 0;
    return pc::BiosKey(scan, m, pc::IsGreyHidUsage(usage));
}

} // namespace web
