// The terminal build in English (--lang=en) and its refusal of a language there is none of.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/e2e/screen_checks.h"
#include "tools/pty/pty_harness.h"

namespace {

using namespace std::chrono_literals;
using namespace e2e;

// Plays a short game with --lang=en, from the title through the menu and the shop to an ending,
// then lists the kept game in both languages, and last checks that unknown language codes are
// refused. The first test is one chain: each key is typed once the screen before it has been seen,
// and the listing needs the game that was just finished in the same data directory.
class English : public SessionTest {
  protected:
    void Start(std::vector<std::string> argv) {
        pty::Options o;
        o.Argv = std::move(argv);
        o.Env = {"TERM=xterm-256color", "LANG=C.UTF-8", "ESCDELAY=25", "HOME=" + Dir.string(),
                 "XDG_DATA_HOME=" + (Dir / "data").string()};
        o.Cwd = Dir.string();
        std::string error;
        ASSERT_TRUE(pty::Start(Tty, o, error)) << error;
    }

    // Only the start of the row is compared, so whatever follows `text` is ignored.
    bool WaitRow(int row, std::string_view text, pty::Millis timeout = 5s) {
        return pty::WaitUntil(
            Tty, [&] { return pty::RowText(pty::ScreenOf(Tty), row).rfind(text, 0) == 0; }, timeout);
    }
};

TEST_F(English, LangEnPlaysTheTitleTheMenuTheShopAndAnEndingInEnglish) {
    Start({ZOLTARI_BINARY, "--lang=en", "--seed=3"});
    ASSERT_TRUE(pty::WaitFor(Tty, "- VERSION 1.00 FINAL -", 10s, 21)) << pty::Dump(pty::ScreenOf(Tty));
    EXPECT_TRUE(pty::Contains(pty::ScreenOf(Tty), "aLL RiGhTs St0LeN"));
    pty::Type(Tty, " ");
    ASSERT_TRUE(WaitRow(10, "Main menu - What now?"));
    EXPECT_TRUE(WaitRow(15, "[ESC] ∙∙∙ Quit the game"));
    EXPECT_TRUE(WaitRow(6, "  nO wAREzZz! sUppLY sUm N0W!"));
    pty::Type(Tty, "1");
    ASSERT_TRUE(WaitRow(10, "Welcome to VivuDiri's MultimediaCDROMinternetGameStore!"));
    EXPECT_TRUE(WaitRow(24, "Clerk: "));
    pty::Press(Tty, pty::Key::Esc);
    ASSERT_TRUE(WaitRow(10, "Main menu - What now?"));
    pty::Press(Tty, pty::Key::Esc);
    ASSERT_TRUE(WaitRow(24, "(190) PeeL0      : nE 11-13", 10s));
    EXPECT_TRUE(pty::Contains(pty::ScreenOf(Tty), "c0z yA qUiT dA sC3n3"));
    pty::Type(Tty, " ");
    ASSERT_EQ(pty::WaitExit(Tty, 10s).Code, 0);
    EXPECT_TRUE(pty::Contains(pty::ScreenOf(Tty), "Overall grade....:  0.0"));
    EXPECT_TRUE(pty::Contains(pty::ScreenOf(Tty), "Moneyz...........: 500 markka"));
    EXPECT_TRUE(pty::Contains(pty::ScreenOf(Tty), "1st of 1 game; zoltari --scores lists the best"));

    // The hall of fame in either language, the game kept the same.
    for (auto [asked, told] : {std::pair{"--lang=en", "1 game kept in "}, {"", "1 peli tallessa: "}}) {
        // The same data directory as the game's, or the listing would not find it. The empty
        // option in the second round leaves the language at its default.
        const CommandRun listed = Output("XDG_DATA_HOME=" + (Dir / "data").string() + " LANG=C.UTF-8 " +
                                         ZOLTARI_BINARY + " --scores " + asked);
        const std::string &out = listed.Out;
        EXPECT_EQ(listed.Status, 0);
        EXPECT_NE(out.find(told), std::string::npos) << out;
        // The line end is part of what is sought: "lamer" alone is also found in "lameri", so
        // without it the English check would pass on Finnish output.
        EXPECT_NE(out.find(*asked ? "lamer\n" : "lameri\n"), std::string::npos) << out;
    }
}

TEST_F(English, ALanguageThereIsNoneOfIsOneLineAndStatusTwo) {
    for (const char *asked : {"--lang=sv", "--lang=EN", "--lang=", "--scores --lang=sv"}) {
        SCOPED_TRACE(asked);
        // Standard error is joined to standard output so that the message lands in Out.
        const CommandRun run = Output(std::string(ZOLTARI_BINARY) + " " + asked + " 2>&1 </dev/null");
        EXPECT_EQ(run.Status, 2);
        // Takes what follows the first '=': "sv" from "--scores --lang=sv", and nothing from
        // "--lang=", where the message must quote an empty name.
        const std::string code = std::string(asked).substr(std::string(asked).find('=') + 1);
        EXPECT_EQ(run.Out, "zoltari: no language '" + code + "'; there are fi, en\n");
    }
}

} // namespace
