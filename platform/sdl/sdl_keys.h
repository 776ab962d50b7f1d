// SDL's key events as the PC keyboard's BIOS words. SDL reports a key that types text twice: a
// KEYDOWN with its position and then a TEXTINPUT with its character. The pairer joins the two,
// so the word has the character the layout typed (ä ö å from a Finnish one) and the scan code of
// the key's position, as the terminal build reports it.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <deque>

#include "platform/pc_types.h"

namespace sdlwin {

struct KeyPairer {
    std::uint8_t PendingScan = 0; // a text key's KEYDOWN waiting for its TEXTINPUT
    bool Pending = false;
    bool SwallowText = false; // the key went by its BIOS word; text it types is not a second key
};

// Feeds one event; keys that are complete go to `out`. Other events end any pairing.
void FeedKeyEvent(KeyPairer &pairer, const SDL_Event &event, std::deque<KeyCode> &out);

// The end of an event batch: a KEYDOWN whose text never came typed nothing (a dead key).
void EndKeyBatch(KeyPairer &pairer);

// Whether a key event should not reach the game: Alt-Enter toggles full screen.
bool IsFullScreenToggle(const SDL_KeyboardEvent &key);

} // namespace sdlwin
