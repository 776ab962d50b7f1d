#include "platform/terminal/cell_style.h"

#include <array>

namespace terminal {
namespace {

// PC colour numbers run blue, green, cyan, red, magenta, brown; ANSI ones red, green, yellow,
// blue, magenta, cyan.
constexpr std::array<short, 8> AnsiOfPc{0, 4, 2, 6, 1, 5, 3, 7};

// The 256-colour indices nearest the VGA colours (brown #AA5500 is 130, not yellow).
constexpr std::array<short, 16> XtermOfPc{16,  19, 34, 37, 124, 127, 130, 248,
                                          240, 63, 83, 87, 203, 207, 227, 231};

// Pairs number the colours so that light grey on black, the usual cell, is pair 0:
// background * colours + (foreground xor 7).
constexpr int Light = 7;

int ForegroundsOf(Palette palette) { return palette == Palette::Ansi8 ? 8 : 16; }

} // namespace

Palette ChoosePalette(bool hasColours, int colours, int pairs) {
    if (!hasColours) return Palette::Mono;
    if (colours >= 256 && pairs >= 128) return Palette::Xterm256;
    if (colours >= 16 && pairs >= 128) return Palette::Ansi16;
    if (colours >= 8 && pairs >= 64) return Palette::Ansi8;
    return Palette::Mono;
}

short TerminalColour(Palette palette, int pcColour) {
    switch (palette) {
    case Palette::Xterm256:
        return XtermOfPc[static_cast<std::size_t>(pcColour & 15)];
    case Palette::Ansi16:
        return static_cast<short>(AnsiOfPc[static_cast<std::size_t>(pcColour & 7)] + (pcColour & 8));
    case Palette::Ansi8:
        return AnsiOfPc[static_cast<std::size_t>(pcColour & 7)];
    case Palette::Mono:
        break;
    }
    return 0;
}

int PairCount(Palette palette) { return palette == Palette::Mono ? 1 : 8 * ForegroundsOf(palette); }

CellStyle StyleOf(Palette palette, std::uint8_t attr) {
    int fg = attr & 15;
    int bg = (attr >> 4) & 7;
    auto blink = static_cast<std::uint8_t>((attr & 0x80) != 0 ? StyleBlink : 0);
    auto bold = static_cast<std::uint8_t>(fg >= 8 ? StyleBold : 0);
    switch (palette) {
    case Palette::Mono:
        return {0, static_cast<std::uint8_t>(blink | bold | (bg != 0 ? StyleReverse : 0))};
    case Palette::Ansi8:
        return {static_cast<short>(bg * 8 + ((fg & 7) ^ Light)), static_cast<std::uint8_t>(blink | bold)};
    case Palette::Ansi16:
    case Palette::Xterm256:
        break;
    }
    return {static_cast<short>(bg * 16 + (fg ^ Light)), blink};
}

PairColours ColoursOfPair(Palette palette, short pair) {
    if (palette == Palette::Mono) return {-1, -1};
    int n = ForegroundsOf(palette);
    return {TerminalColour(palette, (pair % n) ^ Light), TerminalColour(palette, pair / n)};
}

} // namespace terminal
