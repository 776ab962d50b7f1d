// Which characters the terminal gets: UTF-8 or ASCII stand-ins, from the locale.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/terminal_text.h"

namespace {

struct LocaleCase {
    const char *Codeset;
    const char *LcAll, *LcCtype, *Lang; // nullptr: not set
    bool Utf8;
};

const std::vector<LocaleCase> LocaleCases = {
    {"UTF-8", nullptr, nullptr, nullptr, true},                // the codeset alone decides
    {"UTF-8", "C", nullptr, nullptr, true},                    // the loaded codeset wins over a name
    {"ANSI_X3.4-1968", nullptr, nullptr, "fi_FI.UTF-8", true}, // not generated here: the name counts
    {"ANSI_X3.4-1968", nullptr, nullptr, "fi_FI.utf8", true},
    {"ANSI_X3.4-1968", nullptr, nullptr, "en_US.Utf-8", true},
    {"ANSI_X3.4-1968", nullptr, nullptr, "fi_FI.UTF-8@euro", true}, // a modifier after the codeset
    {"ANSI_X3.4-1968", nullptr, "fi_FI.UTF-8", "C", true},          // LC_CTYPE before LANG
    {"ANSI_X3.4-1968", "C", "fi_FI.UTF-8", "fi_FI.UTF-8", false},   // LC_ALL set decides alone
    {"ANSI_X3.4-1968", "", "", "fi_FI.UTF-8", true},                // empty counts as not set
    {"ANSI_X3.4-1968", nullptr, "POSIX", "fi_FI.UTF-8", false},
    {"ISO-8859-1", nullptr, nullptr, "fi_FI.ISO-8859-1", false},
    {"ANSI_X3.4-1968", nullptr, nullptr, "fi_FI", false},
    {"ANSI_X3.4-1968", nullptr, nullptr, "UTF-8", false}, // a bare word, no codeset part
    {"ANSI_X3.4-1968", nullptr, nullptr, nullptr, false},
    {"ANSI_X3.4-1968", nullptr, nullptr, "fi_FI.UTF-16", false},
};

TEST(TerminalText, Utf8FromTheCodesetOrTheFirstLocaleNameSet) {
    for (const LocaleCase &c : LocaleCases)
        EXPECT_EQ(terminal::LocaleIsUtf8(c.Codeset, c.LcAll, c.LcCtype, c.Lang), c.Utf8)
            << c.Codeset << " LC_ALL=" << (c.LcAll ? c.LcAll : "(unset)")
            << " LC_CTYPE=" << (c.LcCtype ? c.LcCtype : "(unset)")
            << " LANG=" << (c.Lang ? c.Lang : "(unset)");
}

int WideBoxes(char32_t c) { return c >= 0x2500 && c < 0x2600 ? 2 : 1; }

TEST(TerminalText, GlyphTablePicksUnicodeOrStandIns) {
    terminal::GlyphTable utf8 = terminal::MakeGlyphTable(true, nullptr);
    terminal::GlyphTable ascii = terminal::MakeGlyphTable(false, nullptr);
    terminal::GlyphTable narrow = terminal::MakeGlyphTable(true, WideBoxes);
    EXPECT_EQ(utf8[0xC4], U'\u2500');
    EXPECT_EQ(utf8[0x84], U'\u00E4'); // a-umlaut, the Finnish text's own
    EXPECT_EQ(utf8['A'], U'A');
    EXPECT_EQ(ascii[0xC4], U'-');
    EXPECT_EQ(ascii[0x84], U'a');
    EXPECT_EQ(ascii[0x00], U' ');
    // A character the locale would give two columns falls back to its stand-in.
    EXPECT_EQ(narrow[0xC4], U'-');
    EXPECT_EQ(narrow[0x84], U'\u00E4');
    for (char32_t c : ascii) EXPECT_LT(c, 0x80u);
}

// Standard output gets the same characters as the screen, as UTF-8 or as plain ASCII.
TEST(TerminalText, LinesInTheTablesCharacters) {
    const std::string line = "P\x84\x84st\xC4"; // "Pääst─" in code page 437
    EXPECT_EQ(terminal::TerminalText(terminal::MakeGlyphTable(true, nullptr), line), "P\u00E4\u00E4st\u2500");
    EXPECT_EQ(terminal::TerminalText(terminal::MakeGlyphTable(false, nullptr), line), "Paast-");
    EXPECT_EQ(terminal::TerminalText(terminal::MakeGlyphTable(true, WideBoxes), line), "P\u00E4\u00E4st-");
}

} // namespace
