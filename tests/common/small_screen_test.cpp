// The notice shown while the screen is too small: its lines in both languages, for both screens
// that show it, wrapped to the width there is.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/common/small_screen.h"
#include "platform/cp437.h"

namespace {

using frontend::SmallScreen;

// One row of the table: the arguments for one call of SmallScreenNotice and the lines it must
// return, in order.
struct NoticeCase {
    const char *Name;
    SmallScreen Screen;
    std::string_view Language;
    // Cols and Rows are the size the notice reports, Width the limit it wraps to. They are
    // separate arguments, though each row here has Width equal to Cols.
    int Cols, Rows, Width;
    // A word too long for the width keeps only its start: at width 7 "tarvitsee" becomes
    // "tarvits", and the rest is not carried to the next line.
    std::vector<std::string> Lines; // in UTF-8
};

// clang-format off
const std::vector<NoticeCase> NoticeCases = {
    {"the terminal in Finnish, wide enough for each sentence", SmallScreen::Terminal, "fi", 60, 20, 60,
     {"Peli tarvitsee vähintään 80 x 25 merkin päätteen.", "Tämä on 60 x 20.",
      "Peli odottaa, kunnes pääte on suurempi."}},
    {"the terminal in English", SmallScreen::Terminal, "en", 79, 25, 79,
     {"This game needs a terminal of at least 80 x 25 characters.", "This one is 79 x 25.",
      "The game waits until it is larger."}},
    {"the console window in Finnish, wrapped", SmallScreen::ConsoleWindow, "fi", 40, 10, 40,
     {"Peli tarvitsee vähintään 80 x 25 merkin", "konsoli-ikkunan.", "Tämä on 40 x 10.",
      "Peli odottaa, kunnes konsoli-ikkuna on", "suurempi."}},
    {"the console window in English, wrapped", SmallScreen::ConsoleWindow, "en", 30, 8, 30,
     {"This game needs a console", "window of at least 80 x 25", "characters.", "This one is 30 x 8.",
      "The game waits until it is", "larger."}},
    {"a language with no notice of its own gets the Finnish", SmallScreen::ConsoleWindow, "sv", 70, 24, 70,
     {"Peli tarvitsee vähintään 80 x 25 merkin konsoli-ikkunan.", "Tämä on 70 x 24.",
      "Peli odottaa, kunnes konsoli-ikkuna on suurempi."}},
    {"words longer than the width are cut", SmallScreen::ConsoleWindow, "fi", 7, 3, 7,
     {"Peli", "tarvits", "vähintä", "80 x 25", "merkin", "konsoli", "Tämä on", "7 x 3.", "Peli", "odottaa",
      "kunnes", "konsoli", "on", "suuremp"}},
    {"no width at all is one column", SmallScreen::Terminal, "en", 0, 0, 0,
     {"T", "g", "n", "a", "t", "o", "a", "l", "8", "x", "2", "c", "T", "o", "i", "0", "x", "0", "T", "g", "w",
      "u", "i", "i", "l"}},
};
// clang-format on

TEST(SmallScreenNotice, LinesInEitherLanguageWrappedToTheWidth) {
    for (const NoticeCase &c : NoticeCases) {
        SCOPED_TRACE(c.Name);
        const std::vector<std::string> lines =
            frontend::SmallScreenNotice(c.Screen, c.Language, c.Cols, c.Rows, c.Width);
        std::vector<std::string> shown;
        for (const std::string &line : lines) {
            // Measured before the conversion, while a character is one byte: "Tämä on" is 7 bytes
            // here but 9 in UTF-8, which would fail at width 7. Width 0 still allows one column,
            // hence the max.
            EXPECT_LE(line.size(), static_cast<std::size_t>(std::max(c.Width, 1))) << line;
            shown.push_back(cp437::Utf8Of(line));
        }
        // Comparing whole vectors also catches a missing, extra or misplaced line.
        EXPECT_EQ(shown, c.Lines);
    }
}

// The cells take code page 437: ä is one byte, 0x84.
TEST(SmallScreenNotice, FinnishIsInCodePage437) {
    // The longest sentence takes 49 columns, so at width 60 each stays on one line.
    const std::vector<std::string> lines =
        frontend::SmallScreenNotice(SmallScreen::Terminal, "fi", 60, 20, 60);
    // Fatal, since lines[1] is read next.
    ASSERT_EQ(lines.size(), 3u);
    // The escape \x84 takes in any hex digits after it; the m and the space end it here.
    EXPECT_EQ(lines[1], "T\x84m\x84 on 60 x 20.");
}

} // namespace
