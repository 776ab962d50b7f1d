// PC attribute bytes to terminal colours, pairs and attributes, for every kind of terminal.
#include <gtest/gtest.h>

#include <vector>

#include "platform/common/tick_clock.h"
#include "platform/terminal/cell_style.h"

namespace {

using terminal::Palette;

TEST(CellStyle, PaletteFollowsWhatTheTerminalOffers) {
    EXPECT_EQ(terminal::ChoosePalette(false, 256, 65536), Palette::Mono);
    EXPECT_EQ(terminal::ChoosePalette(true, 256, 65536), Palette::Xterm256);
    EXPECT_EQ(terminal::ChoosePalette(true, 16, 256), Palette::Ansi16);
    EXPECT_EQ(terminal::ChoosePalette(true, 256, 64), Palette::Ansi8); // too few pairs for 16 x 8
    EXPECT_EQ(terminal::ChoosePalette(true, 8, 64), Palette::Ansi8);
    EXPECT_EQ(terminal::ChoosePalette(true, 8, 32), Palette::Mono);
}

struct Case {
    Palette P;
    std::uint8_t Attr;
    short Fg, Bg; // terminal colours (-1 for none)
    std::uint8_t Attrs;
};

constexpr std::uint8_t Bold = terminal::StyleBold, Blink = terminal::StyleBlink,
                       Reverse = terminal::StyleReverse;

const std::vector<Case> Cases = {
    {Palette::Xterm256, 0x07, 248, 16, 0},
    {Palette::Xterm256, 0x06, 130, 16, 0}, // brown, not the terminal's yellow
    {Palette::Xterm256, 0x1E, 227, 19, 0},
    {Palette::Xterm256, 0x4F, 231, 124, 0},
    {Palette::Xterm256, 0x38, 240, 37, 0},
    {Palette::Xterm256, 0xF0, 16, 248, Blink},
    {Palette::Xterm256, 0x8C, 203, 16, Blink},
    {Palette::Ansi16, 0x01, 4, 0, 0}, // PC blue is ANSI 4, PC red ANSI 1
    {Palette::Ansi16, 0x04, 1, 0, 0},
    {Palette::Ansi16, 0x06, 3, 0, 0},
    {Palette::Ansi16, 0x0E, 11, 0, 0},
    {Palette::Ansi16, 0x09, 12, 0, 0},
    {Palette::Ansi16, 0x1F, 15, 4, 0},
    {Palette::Ansi16, 0x47, 7, 1, 0},
    {Palette::Ansi16, 0xE3, 6, 3, Blink},
    {Palette::Ansi8, 0x01, 4, 0, 0},
    {Palette::Ansi8, 0x09, 4, 0, Bold}, // bright through bold
    {Palette::Ansi8, 0x0E, 3, 0, Bold},
    {Palette::Ansi8, 0x7F, 7, 7, Bold},
    {Palette::Ansi8, 0x9C, 1, 4, Bold | Blink},
    {Palette::Mono, 0x07, -1, -1, 0},
    {Palette::Mono, 0x0F, -1, -1, Bold},
    {Palette::Mono, 0x70, -1, -1, Reverse},
    {Palette::Mono, 0x1F, -1, -1, Reverse | Bold},
    {Palette::Mono, 0x87, -1, -1, Blink},
};

TEST(CellStyle, AttributesGiveTheirColours) {
    for (const Case &c : Cases) {
        terminal::CellStyle s = terminal::StyleOf(c.P, c.Attr);
        terminal::PairColours colours = terminal::ColoursOfPair(c.P, s.Pair);
        EXPECT_EQ(colours.Fg, c.Fg) << "attr " << int(c.Attr) << " palette " << int(c.P);
        EXPECT_EQ(colours.Bg, c.Bg) << "attr " << int(c.Attr) << " palette " << int(c.P);
        EXPECT_EQ(s.Attrs, c.Attrs) << "attr " << int(c.Attr) << " palette " << int(c.P);
    }
}

// Every attribute finds a pair in range that holds exactly its colours, and light grey on
// black is pair 0, the one assume_default_colors sets.
TEST(CellStyle, PairsCoverEveryAttribute) {
    for (Palette p : {Palette::Ansi8, Palette::Ansi16, Palette::Xterm256}) {
        int foregrounds = p == Palette::Ansi8 ? 8 : 16;
        EXPECT_EQ(terminal::StyleOf(p, 0x07).Pair, 0);
        for (int attr = 0; attr < 256; ++attr) {
            terminal::CellStyle s = terminal::StyleOf(p, static_cast<std::uint8_t>(attr));
            ASSERT_GE(s.Pair, 0);
            ASSERT_LT(s.Pair, terminal::PairCount(p));
            terminal::PairColours c = terminal::ColoursOfPair(p, s.Pair);
            EXPECT_EQ(c.Fg, terminal::TerminalColour(p, attr & (foregrounds - 1))) << attr;
            EXPECT_EQ(c.Bg, terminal::TerminalColour(p, attr >> 4 & 7)) << attr;
        }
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
