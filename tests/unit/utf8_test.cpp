// The one UTF-8 decoder: what it takes, what it refuses, and when it asks for more.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/cp437.h"
#include "platform/utf8.h"

namespace {

// Checks the UTF-8 decoder one character at a time and over whole texts, and the code page 437
// tables together with it. DecodeFirst has three outcomes: a character with its byte count,
// utf8::Invalid with Length 1 for a malformed start, or Length 0 when the bytes end before the
// character does. DecodeAll passes characters to a callback and returns whether the whole text was
// good.
struct DecodeCase {
    const char *Name;
    std::string_view Bytes;
    char32_t Code;
    std::size_t Length;
};

TEST(Utf8, DecodesTheFirstCharacterRefusesMalformedOnesAndWaitsForCutOnes) {
    const DecodeCase cases[] = {
        {"ascii", "a", U'a', 1},
        {"two bytes", "\xC3\xA4x", U'ä', 2},
        {"three bytes", "\xE2\x96\x91", U'░', 3},
        {"four bytes", "\xF0\x9F\x98\x80", 0x1F600, 4},
        {"cut after the lead", "\xE2", 0, 0},
        {"cut inside", "\xF0\x9F\x98", 0, 0},
        {"a lone continuation byte", "\x80", utf8::Invalid, 1},
        {"overlong two bytes", "\xC0\xAF", utf8::Invalid, 1},
        {"overlong three bytes", "\xE0\x80\xAF", utf8::Invalid, 1},
        {"a surrogate", "\xED\xA0\x80", utf8::Invalid, 1},
        {"past U+10FFFF", "\xF4\x90\x80\x80", utf8::Invalid, 1},
        {"a lead without its continuation", "\xC3x", utf8::Invalid, 1},
        {"no lead byte at all", "\xFF", utf8::Invalid, 1},
    };
    for (const DecodeCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const utf8::Decoded d = utf8::DecodeFirst(c.Bytes);
        EXPECT_EQ(d.Length, c.Length);
        // With Length 0 there is no character yet, so Code is not compared.
        if (c.Length != 0) {
            EXPECT_EQ(d.Code, c.Code);
        }
    }
}

TEST(Utf8, EveryCodePage437GlyphRoundTripsAndMapsBackToItsByte) {
    // Byte 0 is left out of the round trip.
    for (int byte = 1; byte < 256; ++byte) {
        std::string text;
        utf8::Append(text, cp437::Glyphs[static_cast<std::size_t>(byte)].Unicode);
        char32_t back = 0;
        int count = 0;
        ASSERT_TRUE(utf8::DecodeAll(text, [&](char32_t c) {
            back = c;
            ++count;
        })) << byte;
        // A single callback shows that the glyph was encoded as exactly one character.
        EXPECT_EQ(count, 1);
        EXPECT_EQ(back, cp437::Glyphs[static_cast<std::size_t>(byte)].Unicode) << byte;
        EXPECT_EQ(cp437::ByteFor(back), byte) << byte;
    }
    EXPECT_EQ(cp437::Utf8Of("\x84\xFE"), "ä■");
    EXPECT_EQ(cp437::AsciiOf("\x84\xFE"), "a#");
}

TEST(Utf8, AWholeTextStopsAtTheFirstBadOrCutSequence) {
    int seen = 0;
    // The callback has already received 'a' and 'b' when the cut C3 makes the result false, so a
    // failure does not mean that nothing was delivered.
    EXPECT_FALSE(utf8::DecodeAll("ab\xC3", [&](char32_t) { ++seen; }));
    EXPECT_EQ(seen, 2);
    EXPECT_TRUE(utf8::DecodeAll("", [&](char32_t) { ++seen; }));
}

} // namespace
