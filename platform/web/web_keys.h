// A browser's key event as the PC keyboard's BIOS would report it: KeyboardEvent.code names the
// key (its place on the PC keyboard), KeyboardEvent.key the character the layout gives. The
// tables are the shared ones (platform/common/pc_keyboard.h); this is only the choice between them.
#pragma once

#include <string_view>

#include "platform/pc_types.h"

namespace web {

// The modifier bits the page passes with a key.
enum ModifierBit : int { Shift = 1, Ctrl = 2, Alt = 4, NumLock = 8, CapsLock = 16, AltGraph = 32 };

// The KeyCode for the key `code` typing `codepoint` (0: the key types no single character)
// with `modifiers` held; 0 for a key the game never sees.
KeyCode KeyOfEvent(std::string_view code, char32_t codepoint, int modifiers);

} // namespace web
