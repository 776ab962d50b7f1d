// Number formatting (every number the player sees goes through these) and key reading.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "screen/keyboard.h"
#include "tests/support.h"

namespace {

std::string Str(const PString &s) { return std::string(s.View()); }

// One row per value, the four (width, decimals) pairs the game uses as columns.
struct RealRow {
    double Value;
    const char *W3D2;
    const char *W4D2;
    const char *W3D1;
    const char *W4D1;
};

TEST(FormatTest, RealToStrGameCombinations) {
    const RealRow rows[] = {
        {2.5, "2.50", "2.50", "2.5", " 2.5"},     {0.125, "0.13", "0.13", "0.1", " 0.1"},
        {0.25, "0.25", "0.25", "0.3", " 0.3"},    {0.96, "0.96", "0.96", "1.0", " 1.0"},
        {9.96, "9.96", "9.96", "10.0", "10.0"},   {1234.567, "1234.57", "1234.57", "1234.6", "1234.6"},
        {0.0, "0.00", "0.00", "0.0", " 0.0"},     {-0.04, "-0.04", "-0.04", "-0.0", "-0.0"},
        {-2.5, "-2.50", "-2.50", "-2.5", "-2.5"},
    };
    for (const RealRow &r : rows) {
        SCOPED_TRACE(r.Value);
        EXPECT_EQ(Str(RealToStr(r.Value, 3, 2)), r.W3D2);
        EXPECT_EQ(Str(RealToStr(r.Value, 4, 2)), r.W4D2);
        EXPECT_EQ(Str(RealToStr(r.Value, 3, 1)), r.W3D1);
        EXPECT_EQ(Str(RealToStr(r.Value, 4, 1)), r.W4D1);
    }
}

TEST(FormatTest, RealToStrRoundingAtTheFirstShownDigit) {
    struct Case {
        double Value;
        int Width;
        int Decimals;
        const char *Text;
    };
    const Case cases[] = {
        {0.006, 3, 2, "0.01"},                           // the carry creates the only shown digit
        {0.006, 3, 1, "0.0"},                            // no digit stays at all
        {0.004, 3, 2, "0.00"},  {-0.004, 3, 2, "-0.00"}, // the sign follows the value, not the digits
        {0.05, 3, 1, "0.1"},    {99.96, 4, 1, "100.0"},  // a carry out of the first digit adds a place
        {9.999, 3, 2, "10.00"}, {150.0, 3, 1, "150.0"},  // longer than the width: left whole
        {54.321, 4, 1, "54.3"}, {22.5, 3, 1, "22.5"},          {1.875, 4, 2, "1.88"}, {2.5, 8, 2, "    2.50"},
        {2.5, 0, 0, "3"},                                      // no decimals: no point
        {-2.5, 0, 0, "-3"},     {1.5, 0, 15, "1.50000000000"}, // more than eleven decimals count as eleven
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Value << " (" << c.Width << ", " << c.Decimals << ")");
        EXPECT_EQ(Str(RealToStr(c.Value, c.Width, c.Decimals)), c.Text);
    }
}

TEST(FormatTest, RealToStrShowsNoMoreThanElevenSignificantDigits) {
    // Twelve digits before the point: the twelfth place shows 0 (it only rounds the eleventh).
    EXPECT_EQ(Str(RealToStr(123456789012.0, 3, 2)), "123456789010.00");
    EXPECT_EQ(Str(RealToStr(123456789016.0, 3, 2)), "123456789020.00");
    EXPECT_EQ(Str(RealToStr(-123456789012.0, 3, 2)), "-123456789010.00");
    // Thirteen digits: the twelfth and thirteenth places show 0.
    EXPECT_EQ(Str(RealToStr(1234567890123.0, 4, 1)), "1234567890100.0");
    // Eleven nines rounded up by the twelfth digit carry all the way.
    EXPECT_EQ(Str(RealToStr(999999999995.0, 3, 2)), "1000000000000.00");
    // Eleven significant digits after the point, the rest zero.
    EXPECT_EQ(Str(RealToStr(0.123456789012345, 3, 11)), "0.12345678901");
    EXPECT_EQ(Str(RealToStr(1.23456789012345, 3, 11)), "1.23456789010");
}

// The game never makes them, but formatting must not fail on them (it read past its buffer).
TEST(FormatTest, RealToStrGivesADefinedTextForInfinitiesAndNaN) {
    EXPECT_EQ(Str(RealToStr(std::numeric_limits<double>::infinity(), 4, 1)), " INF");
    EXPECT_EQ(Str(RealToStr(-std::numeric_limits<double>::infinity(), 3, 2)), "-INF");
    EXPECT_EQ(Str(RealToStr(std::numeric_limits<double>::quiet_NaN(), 4, 2)), " NAN");
}

TEST(FormatTest, IntToStrTakesSixteenBitsAsUnsigned) {
    EXPECT_EQ(Str(IntToStr(0)), "0");
    EXPECT_EQ(Str(IntToStr(7)), "7");
    EXPECT_EQ(Str(IntToStr(600)), "600");
    EXPECT_EQ(Str(IntToStr(2000)), "2000");
    EXPECT_EQ(Str(IntToStr(32767)), "32767");
    EXPECT_EQ(Str(IntToStr(32768)), "32768");
    EXPECT_EQ(Str(IntToStr(65535)), "65535");
    EXPECT_EQ(Str(IntToStr(static_cast<std::uint16_t>(-1))), "65535");
}

TEST(FormatTest, LongToStrPlainDecimalWithSign) {
    EXPECT_EQ(Str(LongToStr(0)), "0");
    EXPECT_EQ(Str(LongToStr(10)), "10");
    EXPECT_EQ(Str(LongToStr(-5)), "-5");
    EXPECT_EQ(Str(LongToStr(3000)), "3000");
    EXPECT_EQ(Str(LongToStr(std::numeric_limits<std::int32_t>::max())), "2147483647");
    EXPECT_EQ(Str(LongToStr(std::numeric_limits<std::int32_t>::min())), "-2147483648");
}

TEST(FormatTest, HexWordFourUpperCaseDigits) {
    EXPECT_EQ(Str(HexWord(0x1B01)), "1B01");
    EXPECT_EQ(Str(HexWord(0)), "0000");
    EXPECT_EQ(Str(HexWord(0xE0)), "00E0");
    EXPECT_EQ(Str(HexWord(0x3102)), "3102");
    EXPECT_EQ(Str(HexWord(0x611E)), "611E");
    EXPECT_EQ(Str(HexWord(0xABCD)), "ABCD");
    EXPECT_EQ(Str(HexWord(0xFFFF)), "FFFF");
}

class KeyboardTest : public GameTest {};

TEST_F(KeyboardTest, WaitingKeyIsSeenWithoutBeingTaken) {
    EXPECT_FALSE(KeyWaiting());
    scripted::PressKey(Key1);
    scripted::PressKey(KeyEsc);
    EXPECT_TRUE(KeyWaiting());
    EXPECT_TRUE(KeyWaiting()); // asking twice takes nothing
    EXPECT_EQ(ReadKeyWord(), Key1);
    EXPECT_EQ(scripted::Now(), 0u);
    EXPECT_TRUE(KeyWaiting());
    EXPECT_EQ(ReadKeyWord(), KeyEsc);
    EXPECT_FALSE(KeyWaiting());
}

TEST_F(KeyboardTest, ReadKeyWordWaitsForTheNextKey) {
    scripted::PressKeyAt(0x314F, 40);
    EXPECT_FALSE(KeyWaiting());
    EXPECT_EQ(ReadKeyWord(), 0x314F);
    EXPECT_EQ(scripted::Now(), 40u);
    EXPECT_THROW(ReadKeyWord(), scripted::ScriptEnded);
}

} // namespace
