// The terminal's input (device::ReadInput): bytes read without waiting and decoded into keys for
// the shell while it has room for them; bytes beyond that stay unread in the terminal. A lone Esc
// is told from the start of a key's sequence by the silence after it.
#pragma once

#include <cstdint>

#include "platform/terminal/key_decoder.h"

namespace terminal {

// Once, when the screen is taken: the escape delay from ESCDELAY (milliseconds, as for curses),
// the forms the keys come in and the byte the Backspace key sends.
void StartInput(TermFlavour flavour, std::uint8_t backspace);

// There is room for more bytes: the wait may then watch the terminal.
bool InputHasRoom();

// Reads what the terminal has ready, without waiting; true when bytes came. A hang-up ends the
// program as SIGHUP would.
bool ReadReadyInput(std::int64_t nowNs);

// When an unfinished sequence's escape delay ends; -1 when there is none.
std::int64_t EscapeDeadlineNs();

// Forgets every byte read and not decoded: what was typed where the player could not see.
void DiscardInput();

} // namespace terminal
