#include "platform/sdl/sdl_keys.h"

#include "platform/common/pc_keyboard.h"

namespace sdlwin {
namespace {

pc::Modifiers ModifiersOf(std::uint16_t mod) {
    pc::Modifiers m;
    m.Shift = (mod & KMOD_SHIFT) != 0;
    m.Ctrl = (mod & KMOD_CTRL) != 0;
    // The right Alt is AltGr on most layouts: what it types comes as text.
    m.Alt = (mod & KMOD_LALT) != 0;
    m.NumLock = (mod & KMOD_NUM) != 0;
    m.CapsLock = (mod & KMOD_CAPS) != 0;
    return m;
}

// A key whose press types a character: its keycode is the character itself. The keypad's keys
// are never text keys: they are their own keys whatever they type.
bool TypesText(const SDL_Keysym &sym) {
    if ((sym.sym & SDLK_SCANCODE_MASK) != 0) return false;
    if (sym.scancode >= SDL_SCANCODE_KP_DIVIDE && sym.scancode <= SDL_SCANCODE_KP_PERIOD) return false;
    return sym.sym >= 0x20 && sym.sym != 0x7F;
}

// The next code point of UTF-8 text, moving `p` on; 0 at the end or on a broken sequence.
char32_t NextCodePoint(const char *&p) {
    auto byte = [&](int i) { return static_cast<unsigned char>(p[i]); };
    unsigned char c = byte(0);
    if (c == 0) return 0;
    int length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (length == 0) {
        ++p;
        return 0xFFFD;
    }
    char32_t cp = length == 1 ? c : c & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            p += i;
            return 0xFFFD;
        }
        cp = cp << 6 | (byte(i) & 0x3F);
    }
    p += length;
    return cp;
}

void Post(std::deque<KeyCode> &out, KeyCode key) {
    if (key != 0) out.push_back(key);
}

} // namespace

bool IsFullScreenToggle(const SDL_KeyboardEvent &key) {
    return (key.keysym.mod & KMOD_ALT) != 0 &&
           (key.keysym.scancode == SDL_SCANCODE_RETURN || key.keysym.scancode == SDL_SCANCODE_KP_ENTER);
}

void FeedKeyEvent(KeyPairer &pairer, const SDL_Event &event, std::deque<KeyCode> &out) {
    if (event.type == SDL_TEXTINPUT) {
        const char *p = event.text.text;
        bool first = true;
        for (char32_t cp = NextCodePoint(p); cp != 0; cp = NextCodePoint(p), first = false) {
            if (first && pairer.SwallowText) continue;
            // Text with no key before it (an input method, a composed letter) takes the key the
            // US layout has for it.
            std::uint8_t scan = first && pairer.Pending ? pairer.PendingScan : 0;
            Post(out, pc::TextKey(cp, scan));
        }
        pairer = {};
        return;
    }
    // A KEYDOWN whose text did not come before this event typed nothing.
    pairer = {};
    if (event.type != SDL_KEYDOWN) return;
    const SDL_Keysym &sym = event.key.keysym;
    if (IsFullScreenToggle(event.key)) {
        pairer.SwallowText = true;
        return;
    }
    auto usage = static_cast<std::uint16_t>(sym.scancode);
    std::uint8_t scan = pc::ScanOfHidUsage(usage);
    pc::Modifiers mods = ModifiersOf(sym.mod);
    if (!mods.Ctrl && !mods.Alt && TypesText(sym)) {
        pairer.Pending = true;
        pairer.PendingScan = scan;
        return;
    }
    if (scan != 0) Post(out, pc::BiosKey(scan, mods, pc::IsGreyHidUsage(usage)));
    pairer.SwallowText = true;
}

void EndKeyBatch(KeyPairer &pairer) { pairer = {}; }

} // namespace sdlwin
