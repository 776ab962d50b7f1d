// The game's spine, played through the real binary in a pseudo-terminal.
#include "tests/e2e/screen_checks.h"
#include "tools/pty/pty_harness.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>
#include <string>
#include <vector>

namespace {

using namespace e2e;

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Each test starts the binary in its own pseudo-terminal and judges it by the cells on the screen,
// the raw bytes written, the exit status and the terminal modes left behind. The usual path is
// Launch, then ToMainMenu, which waits for the title and presses a key, then the test's own keys
// and checks. The tables here give rows and columns of the 80 x 25 screen, and a larger terminal
// shifts them by an offset. Keys are typed only after a wait has seen the screen they are meant
// for, and the helpers' fatal failures are passed on with ASSERT_NO_FATAL_FAILURE, since ASSERT
// leaves only the function it is in.
constexpr const char *Banner = "ZoLTaRiNoMaGGaPuRaaNi -- wAREz SiMULAaTT0Ri - VERSIO 1.00";

// Rows and columns count from 0. The colours are checked only over the width of Text, so an empty
// Text checks the row's text but no coloured stretch.
struct MenuRow {
    int Row, Col;
    const char *Text;
    int Fg, Bg;
};

// The main menu of a new game (the 80 x 25 screen's own coordinates).
const std::vector<MenuRow> MainMenu = {
    {0, 1, Banner, pty::Black, pty::LightGrey},
    {2, 0, "  fAME....: 0 pojoa", pty::White, pty::Blue},
    {3, 0, "  SKiLL...: 1 / 10", pty::White, pty::Blue},
    {4, 0, "  MoN3Y...: 500 markkaa", pty::White, pty::Blue},
    {6, 0, "  EI ooo wAREzIii! Suppplaa H3Tii!", pty::White, pty::Blue},
    {10, 0, "Päävalikko - Mitä teet nyt?", pty::Cyan, pty::Black},
    {11, 0, "[ 1 ] ∙∙∙ Supplaa ohjelma", pty::Red, pty::Black},
    {12, 0, "", pty::Black, pty::Black},
    {13, 0, "[ 8 ] ∙∙∙ Kysele vihjeitä polliisista   (Hinta: 600 MK)", pty::Red, pty::Black},
    {14, 0, "[ 9 ] ∙∙∙ Muuta muualle                 (Hinta: 2000 MK)", pty::Cyan, pty::Black},
    {15, 0, "[ESC] ∙∙∙ Lopeta peli", pty::Red, pty::Black},
};

// Compared twice: as raw bytes before the alternate screen is taken, and as rows 0 to 4 of the
// normal screen after the game has ended. The number of entries also places what follows them
// there, so a line added here moves those checks along.
const std::vector<std::string> StartupLines = {
    "",
    Banner,
    "\u25A0 General initialization..",
    "\u25A0 Initializing interrupts...",
    "\u25A0 Game initialization...",
};

// There is no column because each line is expected at Centred(Text).
struct ScoreLine {
    int Row;
    const char *Text;
};

// The score of a game ended without a single move. Row 1 is left out as blank, which the Escape
// test checks on the normal screen.
const std::vector<ScoreLine> NewGameScore = {
    {0, Banner},
    {2, "Rahhaa...........: 500 markkaa"},
    {3, "Kunnia & maine...: 0 pistettä"},
    {4, "Taidot...........: 1 / 10"},
    {5, "Yleinen arvosana :  0.0"},
};

class Game : public SessionTest {
  protected:
    // The environment is spelled out in full so that the result does not hang on the user's own
    // settings. A failed start is fatal only to this function, so callers wrap the call.
    void LaunchArgv(std::vector<std::string> argv, int cols = 80, int rows = 25) {
        pty::Options o;
        o.Argv = std::move(argv);
        // ESCDELAY is the ncurses wait, in milliseconds, that tells a lone Esc from the start of a
        // key sequence. The data directory lies under Dir, so the games kept there are this test's
        // own; the line "1. sija 1 pelistä" depends on that.
        o.Env = {"TERM=xterm-256color", "LANG=C.UTF-8", "ESCDELAY=25", "HOME=" + Dir.string(),
                 "XDG_DATA_HOME=" + (Dir / "data").string()};
        o.Cwd = Dir.string();
        o.Cols = cols;
        o.Rows = rows;
        std::string error;
        ASSERT_TRUE(pty::Start(Tty, o, error)) << error;
    }

    void Launch(int cols = 80, int rows = 25) { LaunchArgv({ZOLTARI_BINARY}, cols, rows); }

    // The row is the terminal's own, so with a centred screen the caller adds the offset: 21 + 2 =
    // 23 on 30 rows.
    void WaitTitle(int row = 21) {
        ASSERT_TRUE(pty::WaitFor(Tty, "- VERSIO 1.00 FINAL -", 10s, row)) << pty::Dump(pty::ScreenOf(Tty));
    }

    // Returns with the text of every menu row in place. ExpectMainMenu, which does not wait,
    // relies on this.
    void ToMainMenu(pty::Pos offset = {}) {
        WaitTitle(21 + offset.Row);
        pty::Type(Tty, " ");
        // A frame can arrive in several reads: wait until every menu row is there, not just one.
        auto menuDrawn = [&] {
            const pty::Screen sc = pty::ScreenOf(Tty);
            for (const MenuRow &m : MainMenu)
                if (!RowIs(sc, m.Row + offset.Row, m.Col + offset.Col, m.Text)) return false;
            return true;
        };
        ASSERT_TRUE(pty::WaitUntil(Tty, menuDrawn, 5s)) << pty::Dump(pty::ScreenOf(Tty));
    }

    // Takes one snapshot and does not wait, so call it after ToMainMenu with the same offset. The
    // checks are not fatal, so one run reports every row that differs.
    void ExpectMainMenu(pty::Pos offset) {
        const pty::Screen sc = pty::ScreenOf(Tty);
        for (const MenuRow &m : MainMenu) {
            SCOPED_TRACE("menu row " + std::to_string(m.Row));
            EXPECT_TRUE(RowIs(sc, m.Row + offset.Row, m.Col + offset.Col, m.Text));
            EXPECT_TRUE(ColoursAre(sc, m.Row + offset.Row, m.Col + offset.Col, Columns(m.Text), m.Fg, m.Bg));
        }
        EXPECT_TRUE(ColoursAre(sc, offset.Row, offset.Col, 80, -1, pty::LightGrey)) << "the banner row";
        // The table covers only the text of some of these rows. This checks all 80 columns of rows
        // 1 to 9, blank cells included, so a gap in the panel's background is caught.
        for (int r = 1; r <= 9; ++r)
            EXPECT_TRUE(ColoursAre(sc, r + offset.Row, offset.Col, 80, pty::White, pty::Blue));
    }

    // Whatever screen is being shown, or the one the game left last.
    const pty::Screen &Shown(pty::Screen &live) {
        // The caller owns the storage: the result may refer to `live`, so it must outlive the use,
        // and the next call overwrites it.
        live = pty::ScreenOf(Tty);
        return live.AltScreen || Tty.AltScreenExits == 0 ? live : Tty.LastAltScreen;
    }

    // An empty string is what the tests expect when the modes are as they were before the start.
    std::string ModesChange() { return pty::ModesDiff(Tty.ModesBefore, pty::Modes(Tty)); }
};

TEST_F(Game, WritesTheStartupLinesThenTakesTheAlternateScreen) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_TRUE(pty::WaitUntil(
        Tty, [&] { return Tty.AltScreen; }, 10s))
        << "output: " << Tty.Output;
    std::string expected;
    // The game's line ends arrive as CR LF through the terminal, so that is what the raw output is
    // compared with.
    for (const std::string &line : StartupLines) expected += line + "\r\n";
    EXPECT_EQ(Tty.Output.substr(0, expected.size()), expected);
    EXPECT_EQ(Tty.Output.substr(expected.size(), 1), "\x1b")
        << "nothing but the five lines before the screen is taken";
}

TEST_F(Game, TitleScreenWaitsForAKey) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_NO_FATAL_FAILURE(WaitTitle());
    const pty::Screen sc = pty::ScreenOf(Tty);
    EXPECT_TRUE(sc.AltScreen);
    EXPECT_EQ(pty::FindInRow(sc, 21, "- VERSIO 1.00 FINAL -"), 45);
    EXPECT_TRUE(ColoursAre(sc, 21, 45, Columns("- VERSIO 1.00 FINAL -"), pty::Yellow, pty::Black));
    // Nothing moves on without a key.
    const auto titleGone = [&] {
        return pty::FindInRow(pty::ScreenOf(Tty), 21, "- VERSIO 1.00 FINAL -") != 45;
    };
    // The wait is expected to fail: a pass takes the full 500 ms, while a title that goes away
    // ends it early and fails the test.
    EXPECT_FALSE(pty::WaitUntil(Tty, titleGone, 500ms)) << pty::Dump(pty::ScreenOf(Tty));
}

TEST_F(Game, MainMenuOfANewGame) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_NO_FATAL_FAILURE(ToMainMenu());
    ExpectMainMenu({});
}

TEST_F(Game, MenuMessagesScrollUpOnRow24) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_NO_FATAL_FAILURE(ToMainMenu());
    const std::string noMoney = "Sinulla ei ole tarpeeksi rahaa vinkin saamiseen!";
    // The high byte is the character typed, 0x61 for 'a'; the low byte equals the PC scan code of
    // the A key, 0x1E.
    const std::string unknown = "Tuntematon avain 0x611E. Win95 virhe 089!";

    pty::Type(Tty, "8"); // a tip costs 600, a new game has 500
    ASSERT_TRUE(pty::WaitFor(Tty, noMoney, 5s, 24)) << pty::Dump(pty::ScreenOf(Tty));
    pty::Screen sc = pty::ScreenOf(Tty);
    EXPECT_TRUE(RowIs(sc, 24, 0, noMoney));
    EXPECT_TRUE(MessageColour(sc, 24, noMoney));

    pty::Type(Tty, "a");
    ASSERT_TRUE(pty::WaitFor(Tty, unknown, 5s, 24)) << pty::Dump(pty::ScreenOf(Tty));
    sc = pty::ScreenOf(Tty);
    EXPECT_TRUE(RowIs(sc, 24, 0, unknown));
    EXPECT_TRUE(MessageColour(sc, 24, unknown));
    // The second message took row 24, so the first must now stand one row higher with its colours
    // kept.
    EXPECT_TRUE(RowIs(sc, 23, 0, noMoney));
    EXPECT_TRUE(MessageColour(sc, 23, noMoney));
}

// Backspace is the byte that the terminal's erase character says, as for the shell's own line
// editing, where TERM's kbs says the other (qterminal sends BS under xterm-256color).
TEST_F(Game, BackspaceIsTheByteTheTerminalsEraseCharacterSays) {
    // stty changes the pseudo-terminal before the game starts and can read the setting. With exec
    // the game takes the shell's place, so it is still the process the harness started.
    ASSERT_NO_FATAL_FAILURE(
        LaunchArgv({"/bin/sh", "-c", std::string("stty erase '^H' && exec '") + ZOLTARI_BINARY + "'"}));
    ASSERT_NO_FATAL_FAILURE(ToMainMenu());
    pty::Type(Tty, "\b");
    ASSERT_TRUE(pty::WaitFor(Tty, "Tuntematon avain 0x080E.", 5s, 24)) << pty::Dump(pty::ScreenOf(Tty));
    pty::Type(Tty, "\x7f"); // the other byte: Ctrl-Backspace
    ASSERT_TRUE(pty::WaitFor(Tty, "Tuntematon avain 0x7F0E.", 5s, 24)) << pty::Dump(pty::ScreenOf(Tty));
}

TEST_F(Game, EscapeEndsWithTheScoreAndGivesTheTerminalBack) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_NO_FATAL_FAILURE(ToMainMenu());
    pty::Press(Tty, pty::Key::Esc);

    // The ending story gives way to key presses; it may also take a while to write its lines.
    pty::Screen live;
    const auto scoreShown = [&] { return pty::FindInRow(Shown(live), 5, "Yleinen arvosana") >= 0; };
    // Space is sent only after 300 ms without the score. Shown also finds a score that came and
    // went between two polls, and the loop gives up when the game is gone or after 60 s.
    for (const auto deadline = pty::Clock::now() + 60s; pty::Clock::now() < deadline && !Tty.ChildGone;) {
        if (pty::WaitUntil(Tty, scoreShown, 300ms)) break;
        pty::Type(Tty, " ");
    }
    // Not fatal: how the game ends and what it leaves behind are worth checking either way.
    const bool scoreSeen = scoreShown();
    EXPECT_TRUE(scoreSeen) << "no score screen on the alternate screen (its last contents are printed below)";
    if (scoreSeen) {
        const pty::Screen score = Shown(live);
        for (const ScoreLine &l : NewGameScore) {
            SCOPED_TRACE(l.Text);
            EXPECT_TRUE(RowIs(score, l.Row, Centred(l.Text), l.Text));
            EXPECT_TRUE(ColoursAre(score, l.Row, Centred(l.Text), Columns(l.Text), pty::Yellow, -1));
        }
    }

    pty::ExitStatus st;
    // The score may wait for a key as well, so Space is repeated until the game is no longer
    // running.
    for (const auto deadline = pty::Clock::now() + 10s; pty::Clock::now() < deadline;) {
        st = pty::WaitExit(Tty, 300ms);
        if (st.How != pty::Ended::Running) break;
        pty::Type(Tty, " ");
    }
    ASSERT_EQ(st.How, pty::Ended::Exited) << pty::Describe(st);
    EXPECT_EQ(st.Code, 0);

    // The normal screen: the start-up lines, the game's place, then the score as it stood with
    // the prompt's row right below it, as the final screen leaves it.
    const pty::Screen after = pty::ScreenOf(Tty);
    EXPECT_FALSE(after.AltScreen);
    EXPECT_TRUE(after.CursorVisible);
    for (std::size_t i = 0; i < StartupLines.size(); ++i)
        EXPECT_TRUE(RowIs(after, static_cast<int>(i), 0, StartupLines[i]));
    // Five start-up lines fill rows 0 to 4, so the place is on row 5 and the score starts on row
    // 6. Its grade is then on row 11, a blank on row 12 and the cursor on row 13.
    const int place = static_cast<int>(StartupLines.size());
    EXPECT_TRUE(RowIs(after, place, 0, "1. sija 1 pelistä; zoltari --scores näyttää parhaat"));
    const int top = place + 1;
    for (const ScoreLine &l : NewGameScore) EXPECT_TRUE(RowIs(after, top + l.Row, Centred(l.Text), l.Text));
    EXPECT_TRUE(RowIs(after, top + 1, 0, ""));
    EXPECT_TRUE(RowIs(after, top + 6, 0, ""));
    EXPECT_EQ(after.Cursor, (pty::Pos{top + 7, 0})) << pty::Dump(after);
    EXPECT_EQ(ModesChange(), "");
}

TEST_F(Game, SigtermOnTheMainMenuGivesTheTerminalBack) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_NO_FATAL_FAILURE(ToMainMenu());
    ASSERT_TRUE(pty::Signal(Tty, SIGTERM));
    const pty::ExitStatus st = pty::WaitExit(Tty, 5s);
    // Either way of ending counts: killed by the signal itself, or a normal exit with the shell's
    // code for it, 128 + 15 = 143.
    const bool bySigterm = (st.How == pty::Ended::Signalled && st.Signal == SIGTERM) ||
                           (st.How == pty::Ended::Exited && st.Code == 128 + SIGTERM);
    EXPECT_TRUE(bySigterm) << pty::Describe(st);
    EXPECT_EQ(ModesChange(), "");
    const pty::Screen after = pty::ScreenOf(Tty);
    EXPECT_FALSE(after.AltScreen) << pty::Dump(after);
    EXPECT_TRUE(after.CursorVisible);
}

struct NoTerminalCase {
    const char *Name;
    const char *Redirect; // for the game, in sh; out and err are files in its directory
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be printed
// as the raw bytes of two pointers.
void PrintTo(const NoTerminalCase &c, std::ostream *os) { *os << c.Name; }

class WithoutATerminal : public Game, public testing::WithParamInterface<NoTerminalCase> {};

TEST_P(WithoutATerminal, TheGameRefusesToRun) {
    // The argument after the script becomes $0, so the binary's path needs no quoting inside it.
    // The first case runs: exec "$0" < /dev/null 2> err.
    ASSERT_NO_FATAL_FAILURE(
        LaunchArgv({"/bin/sh", "-c", std::string("exec \"$0\" ") + GetParam().Redirect, ZOLTARI_BINARY}));
    const pty::ExitStatus st = pty::WaitExit(Tty, 10s);
    EXPECT_EQ(st.How, pty::Ended::Exited) << pty::Describe(st);
    EXPECT_EQ(st.Code, 2);
    const std::string err = ReadFile(Dir / "err");
    // Needed before the next check: with an empty string find gives npos, and size() - 1 wraps
    // round to that same value, so the comparison would hold.
    EXPECT_FALSE(err.empty());
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line on standard error: " << err;
    EXPECT_EQ(Tty.Output, "") << "nothing on the terminal";
    // With only stdin redirected the shell makes no file "out", and an empty string is expected
    // then too.
    EXPECT_EQ(ReadFile(Dir / "out"), "") << "nothing on standard output";
    EXPECT_EQ(ModesChange(), "");
}

INSTANTIATE_TEST_SUITE_P(Game, WithoutATerminal,
                         testing::Values(NoTerminalCase{"StdinNotATerminal", "< /dev/null 2> err"},
                                         NoTerminalCase{"StdoutNotATerminal", "> out 2> err"}),
                         [](const testing::TestParamInfo<NoTerminalCase> &p) {
                             return std::string(p.param.Name);
                         });

TEST_F(Game, VersionOption) {
    ASSERT_NO_FATAL_FAILURE(LaunchArgv({ZOLTARI_BINARY, "--version"}));
    const pty::ExitStatus st = pty::WaitExit(Tty, 10s);
    EXPECT_EQ(st.How, pty::Ended::Exited) << pty::Describe(st);
    EXPECT_EQ(st.Code, 0);
    EXPECT_TRUE(Tty.Output.starts_with("zoltari")) << Tty.Output;
    EXPECT_EQ(Tty.Output.find('\n'), Tty.Output.size() - 1) << "one line: " << Tty.Output;
    // No exits and not on it now: together they show that the alternate screen was never taken.
    EXPECT_EQ(Tty.AltScreenExits, 0);
    EXPECT_FALSE(Tty.AltScreen);
}

TEST_F(Game, CentredOnALargerTerminal) {
    const pty::Pos offset{2, 10}; // ((30 - 25) / 2, (100 - 80) / 2)
    ASSERT_NO_FATAL_FAILURE(Launch(100, 30));
    ASSERT_NO_FATAL_FAILURE(WaitTitle(21 + offset.Row));
    EXPECT_EQ(pty::FindInRow(pty::ScreenOf(Tty), 21 + offset.Row, "- VERSIO 1.00 FINAL -"), 45 + offset.Col);
    ASSERT_NO_FATAL_FAILURE(ToMainMenu(offset));
    ExpectMainMenu(offset);
}

} // namespace
