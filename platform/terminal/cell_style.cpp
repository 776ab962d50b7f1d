/*
 * Turns a PC attribute byte into terminal colour numbers and attribute bits. ChoosePalette settles
 * once what the terminal can show; StyleOf then splits the byte and has TerminalColour translate
 * both colours, except with Mono.
 */
#include "platform/terminal/cell_style.h"

#include <array>

#include "platform/common/pc_colours.h"

namespace terminal {
namespace {

// The 256-colour indices nearest the VGA colours (brown #AA5500 is 130, not yellow).
constexpr std::array<short, 16> XtermOfPc{16,  19, 34, 37, 124, 127, 130, 248,
                                          240, 63, 83, 87, 203, 207, 227, 231};

} // namespace

Palette ChoosePalette(bool hasColours, int colours, int pairs) {
    if (!hasColours) return Palette::Mono;
    // Too few pairs drop to a smaller palette: 256 colours with 64 pairs end as Ansi8.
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
        // Only the low three bits are reordered; the bright bit goes back on top, so PC bright
        // blue 9 becomes 12.
        return static_cast<short>(pccolour::AnsiOf(pcColour) + (pcColour & 8));
    case Palette::Ansi8:
        return static_cast<short>(pccolour::AnsiOf(pcColour));
    case Palette::Mono:
        break;
    }
    return 0;
}

CellStyle StyleOf(Palette palette, std::uint8_t attr) {
    int fg = attr & 15;
    int bg = (attr >> 4) & 7; // bit 7 blinks: the VGA's bright backgrounds are never set
    auto blink = static_cast<std::uint8_t>((attr & 0x80) != 0 ? StyleBlink : 0);
    auto bold = static_cast<std::uint8_t>(fg >= 8 ? StyleBold : 0);
    switch (palette) {
    case Palette::Mono:
        // For example 0x1F, bright white on blue, gives bold and reverse, 5.
        return {-1, -1, static_cast<std::uint8_t>(blink | bold | (bg != 0 ? StyleReverse : 0))};
    case Palette::Ansi8:
        return {TerminalColour(palette, fg), TerminalColour(palette, bg),
                static_cast<std::uint8_t>(blink | bold)};
    case Palette::Ansi16:
    case Palette::Xterm256:
        break;
    }
    // Bright foregrounds have their own numbers here, so bold is left out.
    return {TerminalColour(palette, fg), TerminalColour(palette, bg), blink};
}

} // namespace terminal
