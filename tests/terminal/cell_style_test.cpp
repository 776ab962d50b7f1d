// PC attribute bytes to terminal colours and attributes, for every kind of terminal.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/common/tick_clock.h"
#include "platform/terminal/cell_style.h"

namespace {

using terminal::CellStyle;
using terminal::Palette;

constexpr std::uint8_t Bold = terminal::StyleBold, Blink = terminal::StyleBlink,
                       Reverse = terminal::StyleReverse;
constexpr Palette Coloured[] = {Palette::Ansi8, Palette::Ansi16, Palette::Xterm256};

TEST(CellStyle, PaletteFollowsWhatTheTerminalOffers) {
    EXPECT_EQ(terminal::ChoosePalette(false, 256, 65536), Palette::Mono);
    EXPECT_EQ(terminal::ChoosePalette(true, 256, 65536), Palette::Xterm256);
    EXPECT_EQ(terminal::ChoosePalette(true, 16, 256), Palette::Ansi16);
    EXPECT_EQ(terminal::ChoosePalette(true, 256, 64), Palette::Ansi8); // too few pairs for 16 x 8
    EXPECT_EQ(terminal::ChoosePalette(true, 8, 64), Palette::Ansi8);
    EXPECT_EQ(terminal::ChoosePalette(true, 8, 32), Palette::Mono);
}

// A few of the game's own colours on each kind of terminal, as a player would check them.
TEST(CellStyle, TheGamesColoursOnEachTerminal) {
    struct Case {
        Palette P;
        std::uint8_t Attr;
        CellStyle Want;
    };
    for (const Case &c : std::vector<Case>{
             {Palette::Xterm256, 0x07, {248, 16, 0}}, // light grey on black
             {Palette::Xterm256, 0x06, {130, 16, 0}}, // brown, not the terminal's yellow
             {Palette::Xterm256, 0x1F, {231, 19, 0}}, // bright white on blue
             {Palette::Ansi16, 0x01, {4, 0, 0}},      // blue
             {Palette::Ansi16, 0x04, {1, 0, 0}},      // red
             {Palette::Ansi16, 0x4E, {11, 1, 0}},     // yellow on red
             {Palette::Ansi8, 0x07, {7, 0, 0}},
             {Palette::Ansi8, 0x0E, {3, 0, Bold}}, // yellow: brown made bright by bold
             {Palette::Mono, 0x07, {-1, -1, 0}},
             {Palette::Mono, 0x70, {-1, -1, Reverse}},
             {Palette::Mono, 0x1F, {-1, -1, Reverse | Bold}},
             {Palette::Mono, 0x87, {-1, -1, Blink}},
         }) {
        SCOPED_TRACE(testing::Message() << "palette " << int(c.P) << " attr 0x" << std::hex << int(c.Attr));
        CellStyle s = terminal::StyleOf(c.P, c.Attr);
        EXPECT_EQ(s.Fg, c.Want.Fg);
        EXPECT_EQ(s.Bg, c.Want.Bg);
        EXPECT_EQ(s.Attrs, c.Want.Attrs);
    }
}

// The PC counts blue 1, green 2, red 4; ANSI red 1, green 2, blue 4; both add 8 for bright.
TEST(CellStyle, AnsiColoursSwapRedAndBlue) {
    for (Palette p : {Palette::Ansi8, Palette::Ansi16})
        for (int pc = 0; pc < 16; ++pc) {
            SCOPED_TRACE(testing::Message() << "palette " << int(p) << " pc colour " << pc);
            int ansi = terminal::TerminalColour(p, pc);
            EXPECT_EQ((ansi & 1) != 0, (pc & 4) != 0);
            EXPECT_EQ((ansi & 2) != 0, (pc & 2) != 0);
            EXPECT_EQ((ansi & 4) != 0, (pc & 1) != 0);
            EXPECT_EQ((ansi & 8) != 0, p == Palette::Ansi16 && (pc & 8) != 0);
        }
}

// Sixteen colours of the 256 that no theme changes (16 and up), one for each PC colour.
TEST(CellStyle, Xterm256GivesEachPcColourAFixedIndexOfItsOwn) {
    std::set<short> seen;
    for (int pc = 0; pc < 16; ++pc) {
        short index = terminal::TerminalColour(Palette::Xterm256, pc);
        EXPECT_GE(index, 16) << pc;
        seen.insert(index);
    }
    EXPECT_EQ(seen.size(), 16u);
}

// Bit 7 blinks and gives no bright background; a bright foreground is its own colour where the
// terminal has 16, its dark half in bold where it has 8.
TEST(CellStyle, BlinkAndBrightForEveryAttribute) {
    for (Palette p : Coloured)
        for (int attr = 0; attr < 256; ++attr) {
            SCOPED_TRACE(testing::Message() << "palette " << int(p) << " attr " << attr);
            CellStyle s = terminal::StyleOf(p, static_cast<std::uint8_t>(attr));
            CellStyle steady = terminal::StyleOf(p, static_cast<std::uint8_t>(attr & 0x7F));
            EXPECT_EQ((s.Attrs & Blink) != 0, (attr & 0x80) != 0);
            EXPECT_EQ(s.Fg, steady.Fg);
            EXPECT_EQ(s.Bg, steady.Bg);
            EXPECT_EQ(s.Bg, terminal::TerminalColour(p, attr >> 4 & 7));
            bool bright = (attr & 8) != 0;
            if (p == Palette::Ansi8) {
                EXPECT_EQ(s.Fg, terminal::TerminalColour(p, attr & 7));
                EXPECT_EQ((s.Attrs & Bold) != 0, bright);
            } else {
                EXPECT_EQ(s.Fg, terminal::TerminalColour(p, attr & 15));
                EXPECT_EQ(s.Attrs & Bold, 0);
            }
            EXPECT_EQ(s.Attrs & Reverse, 0);
        }
}

TEST(TickClock, TicksFallAtExactMultiplesOfThePeriod) {
    EXPECT_EQ(tickclock::TickOffsetNs(0), 0);
    EXPECT_EQ(tickclock::TickOffsetNs(1), 54'925'401);               // 65536 / 1193182 s, rounded down
    EXPECT_EQ(tickclock::TickOffsetNs(1193182), 65'536'000'000'000); // exactly 65536 s
    // Far on (about 130 days), compared with the product in 128 bits.
    __extension__ using Wide = unsigned __int128;
    for (std::uint64_t n : {596'590ull, 596'591ull, 1'193'181ull, 123'456'789ull, 205'000'000ull}) {
        auto exact = static_cast<std::int64_t>(Wide{n} * 65'536'000'000'000ull / 1'193'182ull);
        EXPECT_EQ(tickclock::TickOffsetNs(n), exact) << n;
    }
}

} // namespace
