// The terminal's input: bytes read without waiting, decoded into KeyCodes as the game asks for
// keys. A lone Esc is told from the start of a key's sequence by the silence after it.
#pragma once

#include <cstdint>

#include "platform/key_queue.h"

namespace terminal {

// Once, when the screen is taken: the escape delay from ESCDELAY (milliseconds, as for curses).
void StartInput();

// There is room for more bytes: the wait then watches the terminal.
bool InputHasRoom();

// Reads what the terminal has ready, without waiting; true when bytes came. A hang-up ends the
// program as SIGHUP would.
bool ReadReadyInput(std::int64_t nowNs);

// Decodes the bytes read into `queue` while it has room; an unfinished sequence waits for more
// bytes or for its escape delay to pass.
void DecodeInput(KeyQueue &queue, std::int64_t nowNs);

// When an unfinished sequence's escape delay ends; -1 when there is none.
std::int64_t EscapeDeadlineNs();

// Forgets every byte read and not decoded: what was typed where the player could not see.
void DiscardInput();

} // namespace terminal
