// Game texts are written as UTF-8 in the source and must reach the screen as code page 437
// bytes, one byte per character; PString holds at most 255 of them.
#include "screen/pstring.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

// The conversion happens at compile time: these are constant expressions.
static_assert("ä"_cp == std::string_view("\x84"));
static_assert("Päävalikko"_cp.size() == 10);

TEST(PStringTest, FinnishLettersAndSymbolsBecomeTheirCodePageBytes) {
    struct Case {
        std::string_view Converted;
        std::string_view Bytes;
    };
    const Case cases[] = {
        {"ä"_cp, "\x84"},
        {"ö"_cp, "\x94"},
        {"Ä"_cp, "\x8E"},
        {"Ö"_cp, "\x99"},
        {"∙"_cp, "\xF9"},
        {"■"_cp, "\xFE"},
        // the block and shade characters of the pictures
        {"░▒▓█▀▄"_cp, "\xB0\xB1\xB2\xDB\xDF\xDC"},
    };
    for (const Case &c : cases) EXPECT_EQ(std::string(c.Converted), std::string(c.Bytes));
}

TEST(PStringTest, MixedTextKeepsAsciiAndGivesOneBytePerCharacter) {
    EXPECT_EQ(std::string("Mitä teet nyt?"_cp), std::string("Mit\x84 teet nyt?"));
    EXPECT_EQ(std::string("[ 1 ] ∙∙∙ Supplaa"_cp), std::string("[ 1 ] \xF9\xF9\xF9 Supplaa"));
    EXPECT_EQ(std::string("■ Game initialization..."_cp), std::string("\xFE Game initialization..."));
    EXPECT_EQ(std::string("\"Öhm\" \\ ~"_cp), std::string("\"\x99hm\" \\ ~"));
    EXPECT_EQ("Kräkkää ohjelma"_cp.size(), 15u);
}

TEST(PStringTest, HoldsTextAndComparesByContent) {
    PString s("Hinta: "_cp);
    EXPECT_EQ(s.Length, 7);
    EXPECT_EQ(s.View(), "Hinta: ");
    EXPECT_TRUE(s == PString("Hinta: "));
    EXPECT_FALSE(s == PString("Hinta:"));
    EXPECT_EQ(PString().Length, 0);
}

TEST(PStringTest, ConcatenationJoinsInOrder) {
    PString n("150");
    EXPECT_EQ((std::string_view("Hinta: ") + n + " markkaa").View(), "Hinta: 150 markkaa");
    EXPECT_EQ((n + n).View(), "150150");
}

TEST(PStringTest, CutAtTwoHundredFiftyFiveCharacters) {
    std::string longText(300, 'x');
    for (std::size_t i = 0; i < longText.size(); ++i) longText[i] = static_cast<char>('a' + i % 26);

    PString whole(longText);
    EXPECT_EQ(whole.Length, 255);
    EXPECT_EQ(std::string(whole.View()), longText.substr(0, 255));

    PString exact(std::string_view(longText).substr(0, 255));
    EXPECT_EQ(exact.Length, 255);

    // Appending past the end keeps what fits and drops the rest.
    PString joined(std::string(250, '.'));
    joined.Append("ABCDEFGHIJ");
    EXPECT_EQ(joined.Length, 255);
    EXPECT_EQ(std::string(joined.View().substr(250)), "ABCDE");
    joined.Append("more");
    EXPECT_EQ(joined.Length, 255);
    EXPECT_EQ(std::string(joined.View().substr(250)), "ABCDE");

    PString sum = PString(std::string(200, '-')) + PString(std::string(100, '+'));
    EXPECT_EQ(sum.Length, 255);
    EXPECT_EQ(sum.View().substr(195), std::string(5, '-') + std::string(55, '+'));
}

} // namespace
