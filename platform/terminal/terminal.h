// The terminal around the game: main's check before the game, and what it found, which the
// terminal's device calls (platform/common/device.h) then work with.
#pragma once

#include <string>

#include "platform/terminal/capabilities.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/terminal_text.h"

namespace terminal {

// Called by main before the game: checks that standard input and output are a terminal that
// terminfo knows and that can place the cursor, and sets the locale. Empty when all is well,
// else the problem in a few words. The one terminfo lookup: the terminal stays loaded.
std::string CheckTerminal();

// What CheckTerminal found.
struct TerminalSetup {
    Capabilities Caps;
    GlyphTable Glyphs = MakeGlyphTable(false, nullptr); // for the screen and standard output
    TermKind Kind{TermFlavour::Xterm, false};
    std::uint8_t Backspace = 0x7F; // the byte the Backspace key sends (BackspaceOf)
};

// ASCII stand-ins and no capabilities until CheckTerminal has found better.
const TerminalSetup &Setup();

} // namespace terminal
