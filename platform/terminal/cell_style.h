// How a PC attribute byte (foreground bits 0-3, background bits 4-6, blink bit 7) looks on a
// terminal: a curses colour pair and video attributes, for whatever colours the terminal has.
// Pure: the presenter turns the result into curses calls and SGR sequences.
#pragma once

#include <cstdint>

namespace terminal {

enum class Palette : std::uint8_t {
    Mono,     // no colours: reverse video for a coloured background, bold for bright text
    Ansi8,    // 8 colours and 64 pairs: bright foregrounds through bold, no bright backgrounds
    Ansi16,   // 16 colours in the ANSI order
    Xterm256, // 256 colours: the indices nearest the real VGA colours
};

Palette ChoosePalette(bool hasColours, int colours, int pairs);

// The terminal's colour number for PC colour 0 to 15 (with Ansi8 the bright ones fall on
// their dark halves).
short TerminalColour(Palette palette, int pcColour);

// Pairs 0 .. PairCount - 1 are used. Pair 0 is light grey on black, the PC's usual 0x07, so
// the terminal must be told so (assume_default_colors) rather than keep its theme.
int PairCount(Palette palette);

inline constexpr std::uint8_t StyleBold = 1, StyleBlink = 2, StyleReverse = 4;

struct CellStyle {
    short Pair;
    std::uint8_t Attrs; // Style... bits
    friend bool operator==(const CellStyle &, const CellStyle &) = default;
};

CellStyle StyleOf(Palette palette, std::uint8_t attr);

struct PairColours {
    short Fg, Bg;
};

// The terminal colours of a pair, to set it up (and for the SGR of the final rows).
PairColours ColoursOfPair(Palette palette, short pair);

} // namespace terminal
