// How a PC attribute byte (foreground bits 0-3, background bits 4-6, blink bit 7) looks on a
// terminal: the terminal's colour numbers and the attributes to set, for whatever colours the
// terminal has. Pure: the renderer makes its pens from it and writes their SGR sequences.
#pragma once

#include <cstdint>

namespace terminal {

enum class Palette : std::uint8_t {
    Mono,     // no colours: reverse video for a coloured background, bold for bright text
    Ansi8,    // 8 colours: bright foregrounds through bold, no bright backgrounds
    Ansi16,   // 16 colours in the ANSI order
    Xterm256, // 256 colours: the indices nearest the real VGA colours
};

// From terminfo's colors and pairs: 16 foregrounds on 8 backgrounds need 128 pairs.
Palette ChoosePalette(bool hasColours, int colours, int pairs);

// The terminal's colour number for PC colour 0 to 15 (with Ansi8 the bright ones fall on
// their dark halves); 0 with Mono.
short TerminalColour(Palette palette, int pcColour);

inline constexpr std::uint8_t StyleBold = 1, StyleBlink = 2, StyleReverse = 4;

struct CellStyle {
    short Fg, Bg;       // terminal colour numbers; -1 with Mono, which sets none
    std::uint8_t Attrs; // Style... bits
    friend bool operator==(const CellStyle &, const CellStyle &) = default;
};

CellStyle StyleOf(Palette palette, std::uint8_t attr);

} // namespace terminal
