#include "platform/sdl/sdl_keys.h"

#include <string_view>

#include "platform/common/pc_keyboard.h"
#include "platform/utf8.h"

namespace sdlwin {
namespace {

// The right Alt is AltGr on most layouts: what it types comes as text.
constexpr pc::ModifierBits SdlModifiers{
    .Shift = KMOD_SHIFT, .Ctrl = KMOD_CTRL, .Alt = KMOD_LALT, .NumLock = KMOD_NUM, .CapsLock = KMOD_CAPS};

// A key whose press types a character: its keycode is the character itself. The keypad's keys
// are never text keys: they are their own keys whatever they type.
bool TypesText(const SDL_Keysym &sym) {
    if ((sym.sym & SDLK_SCANCODE_MASK) != 0) return false;
    if (sym.scancode >= SDL_SCANCODE_KP_DIVIDE && sym.scancode <= SDL_SCANCODE_KP_PERIOD) return false;
    return sym.sym >= 0x20 && sym.sym != 0x7F;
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
        std::string_view text = event.text.text;
        for (bool first = true; !text.empty(); first = false) {
            utf8::Decoded d = utf8::DecodeFirst(text);
            if (d.Length == 0) break; // a character cut off where the event's text ends
            text.remove_prefix(d.Length);
            if (first && pairer.SwallowText) continue;
            // Text with no key before it (an input method, a composed letter) takes the key the
            // US layout has for it.
            std::uint8_t scan = first && pairer.Pending ? pairer.PendingScan : 0;
            if (d.Code != utf8::Invalid) Post(out, pc::TextKey(d.Code, scan));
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
    pc::Modifiers mods = pc::ModifiersOf(sym.mod, SdlModifiers);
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
