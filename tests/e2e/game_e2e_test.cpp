// The game's spine, played through the real binary in a pseudo-terminal.
#include "tests/e2e/screen_checks.h"
#include "tools/pty/pty_harness.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace e2e;

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr const char *banner = "ZoLTaRiNoMaGGaPuRaaNi -- wAREz SiMULAaTT0Ri - VERSIO 1.00";

struct MenuRow {
    int row, col;
    const char *text;
    int fg, bg;
};

// The main menu of a new game (the 80 x 25 screen's own coordinates).
const std::vector<MenuRow> main_menu = {
    {0, 1, banner, pty::Black, pty::LightGrey},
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

const std::vector<std::string> startup_lines = {
    "",
    banner,
    "\u25A0 General initialization..",
    "\u25A0 Initializing interrupts...",
    "\u25A0 Game initialization...",
};

struct ScoreLine {
    int row;
    const char *text;
};

const std::vector<ScoreLine> new_game_score = {
    {0, banner},
    {2, "Rahhaa...........: 500 markkaa"},
    {3, "Kunnia & maine...: 0 pistettä"},
    {4, "Taidot...........: 1 / 10"},
    {5, "Yleinen arvosana :  0.0"},
};

std::string read_file(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class Game : public SessionTest {
  protected:
    void launch_argv(std::vector<std::string> argv, int cols = 80, int rows = 25) {
        pty::Options o;
        o.argv = std::move(argv);
        o.env = {"TERM=xterm-256color", "LANG=C.UTF-8", "ESCDELAY=25", "HOME=" + dir.string(),
                 "XDG_DATA_HOME=" + (dir / "data").string()};
        o.cwd = dir.string();
        o.cols = cols;
        o.rows = rows;
        std::string error;
        ASSERT_TRUE(pty::start(s, o, error)) << error;
    }

    void launch(int cols = 80, int rows = 25) { launch_argv({ZOLTARI_BINARY}, cols, rows); }

    void wait_title(int row = 21) {
        ASSERT_TRUE(pty::wait_for(s, "- VERSIO 1.00 FINAL -", 10s, row)) << pty::dump(pty::screen(s));
    }

    void to_main_menu(pty::Pos offset = {}) {
        wait_title(21 + offset.row);
        pty::type(s, " ");
        // A frame can arrive in several reads: wait until every menu row is there, not just one.
        auto menu_drawn = [&] {
            const pty::Screen sc = pty::screen(s);
            for (const MenuRow &m : main_menu)
                if (!row_is(sc, m.row + offset.row, m.col + offset.col, m.text)) return false;
            return true;
        };
        ASSERT_TRUE(pty::wait_until(s, menu_drawn, 5s)) << pty::dump(pty::screen(s));
    }

    void expect_main_menu(pty::Pos offset) {
        const pty::Screen sc = pty::screen(s);
        for (const MenuRow &m : main_menu) {
            SCOPED_TRACE("menu row " + std::to_string(m.row));
            EXPECT_TRUE(row_is(sc, m.row + offset.row, m.col + offset.col, m.text));
            EXPECT_TRUE(colours_are(sc, m.row + offset.row, m.col + offset.col, columns(m.text), m.fg, m.bg));
        }
        EXPECT_TRUE(colours_are(sc, offset.row, offset.col, 80, -1, pty::LightGrey)) << "the banner row";
        for (int r = 1; r <= 9; ++r)
            EXPECT_TRUE(colours_are(sc, r + offset.row, offset.col, 80, pty::White, pty::Blue));
    }

    // Whatever screen is being shown, or the one the game left last.
    const pty::Screen &shown(pty::Screen &live) {
        live = pty::screen(s);
        return live.altscreen || s.altscreen_exits == 0 ? live : s.last_altscreen;
    }

    std::string modes_change() { return pty::modes_diff(s.modes_before, pty::modes(s)); }
};

TEST_F(Game, WritesTheStartupLinesThenTakesTheAlternateScreen) {
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(pty::wait_until(
        s, [&] { return s.altscreen; }, 10s))
        << "output: " << s.output;
    std::string expected;
    for (const std::string &line : startup_lines) expected += line + "\r\n";
    EXPECT_EQ(s.output.substr(0, expected.size()), expected);
    EXPECT_EQ(s.output.substr(expected.size(), 1), "\x1b")
        << "nothing but the five lines before the screen is taken";
}

TEST_F(Game, TitleScreenWaitsForAKey) {
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(wait_title());
    const pty::Screen sc = pty::screen(s);
    EXPECT_TRUE(sc.altscreen);
    EXPECT_EQ(pty::find_in_row(sc, 21, "- VERSIO 1.00 FINAL -"), 45);
    EXPECT_TRUE(colours_are(sc, 21, 45, columns("- VERSIO 1.00 FINAL -"), pty::Yellow, pty::Black));
    // Nothing moves on without a key.
    const auto title_gone = [&] {
        return pty::find_in_row(pty::screen(s), 21, "- VERSIO 1.00 FINAL -") != 45;
    };
    EXPECT_FALSE(pty::wait_until(s, title_gone, 500ms)) << pty::dump(pty::screen(s));
}

TEST_F(Game, MainMenuOfANewGame) {
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(to_main_menu());
    expect_main_menu({});
}

TEST_F(Game, MenuMessagesScrollUpOnRow24) {
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(to_main_menu());
    const std::string no_money = "Sinulla ei ole tarpeeksi rahaa vinkin saamiseen!";
    const std::string unknown = "Tuntematon avain 0x611E. Win95 virhe 089!";

    pty::type(s, "8"); // a tip costs 600, a new game has 500
    ASSERT_TRUE(pty::wait_for(s, no_money, 5s, 24)) << pty::dump(pty::screen(s));
    pty::Screen sc = pty::screen(s);
    EXPECT_TRUE(row_is(sc, 24, 0, no_money));
    EXPECT_TRUE(message_colour(sc, 24, no_money));

    pty::type(s, "a");
    ASSERT_TRUE(pty::wait_for(s, unknown, 5s, 24)) << pty::dump(pty::screen(s));
    sc = pty::screen(s);
    EXPECT_TRUE(row_is(sc, 24, 0, unknown));
    EXPECT_TRUE(message_colour(sc, 24, unknown));
    EXPECT_TRUE(row_is(sc, 23, 0, no_money));
    EXPECT_TRUE(message_colour(sc, 23, no_money));
}

TEST_F(Game, EscapeEndsWithTheScoreAndGivesTheTerminalBack) {
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(to_main_menu());
    pty::press(s, pty::Key::Esc);

    // The ending story gives way to key presses; it may also take a while to write its lines.
    pty::Screen live;
    const auto score_shown = [&] { return pty::find_in_row(shown(live), 5, "Yleinen arvosana") >= 0; };
    for (const auto deadline = pty::Clock::now() + 60s; pty::Clock::now() < deadline && !s.child_gone;) {
        if (pty::wait_until(s, score_shown, 300ms)) break;
        pty::type(s, " ");
    }
    // Not fatal: how the game ends and what it leaves behind are worth checking either way.
    const bool score_seen = score_shown();
    EXPECT_TRUE(score_seen)
        << "no score screen on the alternate screen (its last contents are printed below)";
    if (score_seen) {
        const pty::Screen score = shown(live);
        for (const ScoreLine &l : new_game_score) {
            SCOPED_TRACE(l.text);
            EXPECT_TRUE(row_is(score, l.row, centred(l.text), l.text));
            EXPECT_TRUE(colours_are(score, l.row, centred(l.text), columns(l.text), pty::Yellow, -1));
        }
    }

    pty::ExitStatus st;
    for (const auto deadline = pty::Clock::now() + 10s; pty::Clock::now() < deadline;) {
        st = pty::wait_exit(s, 300ms);
        if (st.how != pty::Ended::Running) break;
        pty::type(s, " ");
    }
    ASSERT_EQ(st.how, pty::Ended::Exited) << pty::describe(st);
    EXPECT_EQ(st.code, 0);

    // The normal screen: the start-up lines, then the score as it stood, then room for the prompt.
    const pty::Screen after = pty::screen(s);
    EXPECT_FALSE(after.altscreen);
    EXPECT_TRUE(after.cursor_visible);
    for (std::size_t i = 0; i < startup_lines.size(); ++i)
        EXPECT_TRUE(row_is(after, static_cast<int>(i), 0, startup_lines[i]));
    const int top = static_cast<int>(startup_lines.size());
    for (const ScoreLine &l : new_game_score)
        EXPECT_TRUE(row_is(after, top + l.row, centred(l.text), l.text));
    EXPECT_TRUE(row_is(after, top + 1, 0, ""));
    EXPECT_TRUE(row_is(after, top + 6, 0, ""));
    EXPECT_TRUE(row_is(after, top + 7, 0, "1st of 1 game; zoltari --scores lists the best"));
    EXPECT_EQ(after.cursor, (pty::Pos{top + 8, 0})) << pty::dump(after);
    EXPECT_EQ(modes_change(), "");
}

TEST_F(Game, SigtermOnTheMainMenuGivesTheTerminalBack) {
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(to_main_menu());
    ASSERT_TRUE(pty::signal(s, SIGTERM));
    const pty::ExitStatus st = pty::wait_exit(s, 5s);
    const bool by_sigterm = (st.how == pty::Ended::Signalled && st.signal == SIGTERM) ||
                            (st.how == pty::Ended::Exited && st.code == 128 + SIGTERM);
    EXPECT_TRUE(by_sigterm) << pty::describe(st);
    EXPECT_EQ(modes_change(), "");
    const pty::Screen after = pty::screen(s);
    EXPECT_FALSE(after.altscreen) << pty::dump(after);
    EXPECT_TRUE(after.cursor_visible);
}

struct NoTerminalCase {
    const char *name;
    const char *redirect; // for the game, in sh; out and err are files in its directory
};

TEST_F(Game, RefusesToRunWithoutATerminal) {
    const std::vector<NoTerminalCase> cases = {
        {"stdin not a terminal", "< /dev/null 2> err"},
        {"stdout not a terminal", "> out 2> err"},
    };
    for (const NoTerminalCase &c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(dir / "out");
        fs::remove(dir / "err");
        ASSERT_NO_FATAL_FAILURE(
            launch_argv({"/bin/sh", "-c", std::string("exec \"$0\" ") + c.redirect, ZOLTARI_BINARY}));
        const pty::ExitStatus st = pty::wait_exit(s, 10s);
        EXPECT_EQ(st.how, pty::Ended::Exited) << pty::describe(st);
        EXPECT_EQ(st.code, 2);
        const std::string err = read_file(dir / "err");
        EXPECT_FALSE(err.empty());
        EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line on standard error: " << err;
        EXPECT_EQ(s.output, "") << "nothing on the terminal";
        EXPECT_EQ(read_file(dir / "out"), "") << "nothing on standard output";
        EXPECT_EQ(modes_change(), "");
        pty::close(s);
    }
}

TEST_F(Game, VersionOption) {
    ASSERT_NO_FATAL_FAILURE(launch_argv({ZOLTARI_BINARY, "--version"}));
    const pty::ExitStatus st = pty::wait_exit(s, 10s);
    EXPECT_EQ(st.how, pty::Ended::Exited) << pty::describe(st);
    EXPECT_EQ(st.code, 0);
    EXPECT_TRUE(s.output.starts_with("zoltari")) << s.output;
    EXPECT_EQ(s.output.find('\n'), s.output.size() - 1) << "one line: " << s.output;
    EXPECT_EQ(s.altscreen_exits, 0);
    EXPECT_FALSE(s.altscreen);
}

TEST_F(Game, CentredOnALargerTerminal) {
    const pty::Pos offset{2, 10}; // ((30 - 25) / 2, (100 - 80) / 2)
    ASSERT_NO_FATAL_FAILURE(launch(100, 30));
    ASSERT_NO_FATAL_FAILURE(wait_title(21 + offset.row));
    EXPECT_EQ(pty::find_in_row(pty::screen(s), 21 + offset.row, "- VERSIO 1.00 FINAL -"), 45 + offset.col);
    ASSERT_NO_FATAL_FAILURE(to_main_menu(offset));
    expect_main_menu(offset);
}

} // namespace
