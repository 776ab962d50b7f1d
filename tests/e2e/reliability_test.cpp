// The terminal the game leaves behind, whatever ends it, and how the game stands up to a
// terminal that misbehaves: storms of resizes and floods of random bytes. ZOLTARI_LONG=1 runs
// the storms and the flood at full size (1000 resizes each, 1 MB); by default they are small
// enough for every ctest run.
//
// Built a second time with ZOLTARI_CRASHABLE_GAME this file is the game itself with a way to
// crash it for real, for the tests of what a crash leaves behind.
#if ZOLTARI_CRASHABLE_GAME

#include <signal.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/lifecycle.h"
#include "platform/terminal/terminal.h"

namespace {

// Not known to the compiler, so the write below is a real one through a bad pointer: into the
// first page, which is never mapped, and not null, which UndefinedBehaviorSanitizer would stop.
volatile std::uintptr_t BadAddress = 16;
volatile sig_atomic_t AbortInstead = 0;

// SIGUSR1 makes the game crash where it stands: a write to address 16 (SIGSEGV) or, with
// ZOLTARI_CRASH=abort, abort() (SIGABRT).
extern "C" void CrashNow(int) {
    if (AbortInstead != 0) std::abort();
    *reinterpret_cast<volatile int *>(BadAddress) = 1;
}

} // namespace

int main() {
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    const char *how = std::getenv("ZOLTARI_CRASH");
    AbortInstead = how != nullptr && std::strcmp(how, "abort") == 0 ? 1 : 0;
    struct sigaction sa {};
    sa.sa_handler = CrashNow;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGUSR1, &sa, nullptr);
    if (std::string problem = terminal::CheckTerminal(); !problem.empty()) return 2;
    int status = RunGame();
    terminal::CloseTerminal();
    return status;
}

#else

#include "tests/e2e/screen_checks.h"
#include "tools/pty/pty_harness.h"

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>
#include <random>
#include <span>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <vterm.h>

#include "platform/terminal/key_decoder.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

bool long_run() {
    const char *v = std::getenv("ZOLTARI_LONG");
    return v != nullptr && std::string(v) == "1";
}

const std::string menu_title = "Päävalikko - Mitä teet nyt?";
const std::string menu_last = "[ESC] ∙∙∙ Lopeta peli";
const std::string shop_last = " [ESC] Poistuu.";
const std::string story_first = "(190) PeeL0";

struct Size {
    int cols, rows;
};

bool fits(Size z) { return z.cols >= 80 && z.rows >= 25; }
pty::Pos frame_offset(Size z) { return {(z.rows - 25) / 2, (z.cols - 80) / 2}; }

// Two cells look the same to a player: the same character, colours and attributes.
// A blank shows only its background (and, reversed, its foreground): its foreground otherwise
// depends on how it was blanked (written as a space or erased), which the eye cannot see.
bool same_cell(const pty::Cell &a, const pty::Cell &b) {
    const bool blank = a.glyph == " " && b.glyph == " " && !a.reverse && !b.reverse;
    const bool same_fg =
        blank || (a.fg_index == b.fg_index && a.fg_default == b.fg_default && a.bold == b.bold);
    return a.glyph == b.glyph && same_fg && a.bg_index == b.bg_index && a.bg_default == b.bg_default &&
           a.blink == b.blink && a.reverse == b.reverse;
}

// Rows 0 .. rows - 1 of the 80 x 25 frame in `a` at `at` and in `b` at `bt` are the same.
testing::AssertionResult same_frame_rows(const pty::Screen &a, pty::Pos at, const pty::Screen &b, pty::Pos bt,
                                         int rows) {
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 80; ++c) {
            const pty::Cell &x = pty::cell(a, at.row + r, at.col + c),
                            &y = pty::cell(b, bt.row + r, bt.col + c);
            if (!same_cell(x, y))
                return testing::AssertionFailure()
                       << "frame row " << r << " column " << c << ": '" << x.glyph << "' (fg " << x.fg_index
                       << ", bg " << x.bg_index << ") against '" << y.glyph << "' (fg " << y.fg_index
                       << ", bg " << y.bg_index << ")";
        }
    return testing::AssertionSuccess();
}

// Nothing is left on the terminal outside the centred frame.
testing::AssertionResult blank_around_frame(const pty::Screen &sc) {
    const pty::Pos at = frame_offset({sc.cols, sc.rows});
    for (int r = 0; r < sc.rows; ++r)
        for (int c = 0; c < sc.cols; ++c) {
            const bool inside = r >= at.row && r < at.row + 25 && c >= at.col && c < at.col + 80;
            if (!inside && pty::cell(sc, r, c).glyph != " ")
                return testing::AssertionFailure() << "'" << pty::cell(sc, r, c).glyph << "' at row " << r
                                                   << " column " << c << ", outside the frame";
        }
    return testing::AssertionSuccess();
}

// The too-small notice for exactly this size, and nothing of the game.
testing::AssertionResult notice_shown(const pty::Screen &sc) {
    const std::string size = "This one is " + std::to_string(sc.cols) + " x " + std::to_string(sc.rows) + ".";
    if (!pty::contains(sc, size)) return testing::AssertionFailure() << "no \"" << size << "\"";
    if (!pty::contains(sc, "The game waits until it is larger."))
        return testing::AssertionFailure() << "the notice is not whole";
    if (pty::contains(sc, "wAREz")) return testing::AssertionFailure() << "the game shows through the notice";
    return testing::AssertionSuccess();
}

class Reliability : public e2e::SessionTest {
  protected:
    // Without core files: several ways out dump core by default.
    void launch(pty::Session &session, const char *binary, Size z, std::vector<std::string> env = {}) {
        pty::Options o;
        o.argv = {"/bin/sh", "-c", "ulimit -c 0; exec \"$0\"", binary};
        o.env = {"TERM=xterm-256color", "LANG=C.UTF-8", "ESCDELAY=25", "HOME=" + dir.string()};
        o.env.insert(o.env.end(), env.begin(), env.end());
        o.cwd = dir.string();
        o.cols = z.cols;
        o.rows = z.rows;
        std::string error;
        ASSERT_TRUE(pty::start(session, o, error)) << error;
    }

    static void to_main_menu(pty::Session &session, pty::Pos at = {}) {
        ASSERT_TRUE(pty::wait_for(session, "- VERSIO 1.00 FINAL -", 10s, 21 + at.row))
            << pty::dump(pty::screen(session));
        pty::type(session, " ");
        ASSERT_NO_FATAL_FAILURE(wait_menu(session, at));
    }

    static void wait_menu(pty::Session &session, pty::Pos at = {}) {
        const auto drawn = [&] {
            const pty::Screen sc = pty::screen(session);
            return e2e::row_is(sc, 10 + at.row, at.col, menu_title) &&
                   e2e::row_is(sc, 15 + at.row, at.col, menu_last);
        };
        ASSERT_TRUE(pty::wait_until(session, drawn, 5s)) << pty::dump(pty::screen(session));
    }

    void to_shop(pty::Pos at = {}) {
        pty::type(s, "1");
        ASSERT_TRUE(pty::wait_for(s, shop_last, 5s, 17 + at.row)) << pty::dump(pty::screen(s));
    }

    void to_story() {
        pty::press(s, pty::Key::Esc);
        ASSERT_TRUE(pty::wait_for(s, story_first, 10s)) << pty::dump(pty::screen(s));
    }

    // Keys until the game has ended (the endings and their stories wait for keys).
    pty::ExitStatus finish_with_keys() {
        pty::ExitStatus st;
        for (const auto deadline = pty::Clock::now() + 30s; pty::Clock::now() < deadline;) {
            st = pty::wait_exit(s, 300ms);
            if (st.how != pty::Ended::Running) break;
            pty::type(s, " ");
        }
        return st;
    }

    // Reads until the game has said nothing for `quiet`; false when it never falls silent.
    bool settle(pty::Millis quiet, pty::Millis limit = 30s) {
        for (const auto deadline = pty::Clock::now() + limit; pty::Clock::now() < deadline;) {
            if (!s.to_child.empty()) pty::send(s, "");
            if (pty::pump(s, quiet) == 0 && s.to_child.empty()) return true;
            if (s.child_gone) return false;
        }
        return false;
    }

    // The end of the game's output, escapes made visible, for failure messages.
    std::string last_bytes() const {
        std::string tail = s.output.substr(s.output.size() - std::min<std::size_t>(s.output.size(), 400));
        std::string shown;
        for (char c : tail) shown += c == '\x1b' ? std::string("\\e") : std::string(1, c);
        return shown;
    }

    // The terminal as the shell had it: its modes, the normal screen, a visible cursor, cursor
    // keys in their normal mode, and plain text for whatever the shell writes next.
    void expect_restored() {
        EXPECT_EQ(pty::modes_diff(s.modes_before, pty::modes(s)), "");
        EXPECT_EQ(pty::stty_string(pty::modes(s)), pty::stty_string(s.modes_before));
        const pty::Screen after = pty::screen(s);
        EXPECT_FALSE(after.altscreen) << "still on the alternate screen";
        // libvterm keeps one saved cursor for both DECSC and the alternate screen, the cursor's
        // visibility in it, so a DECSC that curses wrote during play (around a scroll region)
        // comes back when the alternate screen is left. xterm keeps one per screen, without the
        // visibility: there what counts is that the game's last word on the cursor shows it.
        const std::size_t shown = s.output.rfind("\x1b[?25h"), hidden = s.output.rfind("\x1b[?25l");
        EXPECT_TRUE(shown != std::string::npos && (hidden == std::string::npos || hidden < shown))
            << "the cursor is left hidden; the game's last bytes: " << last_bytes();
        // xterm's key modes (keypad digits apart with Num Lock on, Alt as Esc): saved and set at
        // the start, put back as they were on the way out, last of the two.
        const std::size_t saved = s.output.find("\x1b[?1035;1036s"),
                          back = s.output.rfind("\x1b[?1035;1036r");
        EXPECT_NE(saved, std::string::npos) << "the key modes were never set";
        EXPECT_TRUE(back != std::string::npos && back > saved && back > s.output.rfind("\x1b[?1036h"))
            << "the key modes are left set; the game's last bytes: " << last_bytes();
        const bool decsc = s.output.find(std::string("\x1b") + "7") != std::string::npos;
        EXPECT_TRUE(decsc || after.cursor_visible)
            << "the cursor is hidden; the game's last bytes: " << last_bytes();

        const char prompt[] = "$ ";
        vterm_input_write(s.vt, prompt, 2);
        const pty::Screen shell = pty::screen(s);
        const pty::Cell &c = pty::cell(shell, shell.cursor.row, shell.cursor.col - 2);
        EXPECT_EQ(c.glyph, "$");
        EXPECT_TRUE(c.fg_default && c.bg_default && !c.bold && !c.blink && !c.reverse)
            << "the shell's text comes out with attributes: fg " << c.fg_index << " bg " << c.bg_index
            << (c.bold ? " bold" : "") << (c.blink ? " blink" : "") << (c.reverse ? " reverse" : "");
        s.to_child.clear();
        pty::press(s, pty::Key::Up);
        EXPECT_EQ(s.to_child, "\x1b[A") << "the cursor keys are still in application mode";
    }
};

// ---------------------------------------------------------------------------------------------
// Every way out of the game, each from a different place, gives the terminal back.

enum class Place { MainMenu, Shop, Story };
enum class Action { Esc, GoBroke, Bytes, Kill, Crash };

struct WayOut {
    const char *name;
    Place place;
    Action action;
    const char *bytes; // Action::Bytes: what the terminal sends; Action::Crash: ZOLTARI_CRASH
    int signal;        // Action::Kill: what is sent; otherwise what ends the game (0: exit 0)
};

const std::vector<WayOut> ways_out = {
    {"EscAndTheLamerEnding", Place::MainMenu, Action::Esc, "", 0},
    {"BrokeAndTheCaughtEnding", Place::MainMenu, Action::GoBroke, "", 0},
    {"CtrlCInTheShop", Place::Shop, Action::Bytes, "\x03", SIGINT},
    {"CtrlBackslashOnTheMainMenu", Place::MainMenu, Action::Bytes, "\x1c", SIGQUIT},
    {"SigtermDuringTheStory", Place::Story, Action::Kill, "", SIGTERM},
    {"SighupOnTheMainMenu", Place::MainMenu, Action::Kill, "", SIGHUP},
    {"SigquitInTheShop", Place::Shop, Action::Kill, "", SIGQUIT},
    {"SegfaultInTheShop", Place::Shop, Action::Crash, "segv", SIGSEGV},
    {"SegfaultOnTheMainMenu", Place::MainMenu, Action::Crash, "segv", SIGSEGV},
    {"AbortDuringTheStory", Place::Story, Action::Crash, "abort", SIGABRT},
};

void PrintTo(const WayOut &w, std::ostream *os) { *os << w.name; }

class WaysOut : public Reliability, public testing::WithParamInterface<WayOut> {
  protected:
    // Prices of the shop's unsold slots, from its rows 12 to 16 (" [ k ] price mk : name").
    std::vector<std::pair<int, int>> stock() {
        std::vector<std::pair<int, int>> slots;
        const pty::Screen sc = pty::screen(s);
        for (int k = 1; k <= 5; ++k) {
            const std::string row = pty::row_text(sc, 11 + k);
            if (row.starts_with("*")) continue;
            slots.emplace_back(k, std::atoi(row.c_str() + 7));
        }
        return slots;
    }

    // Buys and dumps wares until the money is exactly gone, which ends the game as a surrender
    // to the police. False when no set of this stock costs exactly 500.
    bool go_broke() {
        to_shop();
        if (HasFatalFailure()) return true;
        const std::vector<std::pair<int, int>> slots = stock();
        std::vector<int> buy;
        for (unsigned mask = 1; mask < (1u << slots.size()) && buy.empty(); ++mask) {
            int sum = 0;
            for (std::size_t i = 0; i < slots.size(); ++i)
                if ((mask >> i & 1u) != 0) sum += slots[i].second;
            if (sum != 500) continue;
            for (std::size_t i = 0; i < slots.size(); ++i)
                if ((mask >> i & 1u) != 0) buy.push_back(slots[i].first);
        }
        if (buy.empty()) return false;
        int money = 500;
        for (std::size_t i = 0; i < buy.size(); ++i) {
            if (i > 0) to_shop();
            const int price =
                std::find_if(slots.begin(), slots.end(), [&](auto &p) { return p.first == buy[i]; })->second;
            money -= price;
            pty::type(s, std::to_string(buy[i]));
            if (money == 0) break;
            const std::string status = "  MoN3Y...: " + std::to_string(money) + " markkaa";
            EXPECT_TRUE(pty::wait_for(s, status, 5s, 4)) << pty::dump(pty::screen(s));
            pty::type(s, "6"); // dump it
            EXPECT_TRUE(pty::wait_for(s, "Dumppasit warezin.", 5s, 24)) << pty::dump(pty::screen(s));
        }
        EXPECT_TRUE(pty::wait_for(s, "Sinulta loppuivat kaikki rahat", 10s)) << pty::dump(pty::screen(s));
        return true;
    }
};

TEST_P(WaysOut, GiveTheTerminalBack) {
    const WayOut &w = GetParam();
    const bool crash = w.action == Action::Crash;
    std::vector<std::string> env;
    if (crash) env.push_back(std::string("ZOLTARI_CRASH=") + w.bytes);
    for (int attempt = 0;; ++attempt) {
        ASSERT_NO_FATAL_FAILURE(launch(s, crash ? ZOLTARI_CRASHABLE : ZOLTARI_BINARY, {80, 25}, env));
        ASSERT_NO_FATAL_FAILURE(to_main_menu(s));
        if (w.action != Action::GoBroke) break;
        if (go_broke() || HasFatalFailure()) break;
        ASSERT_LT(attempt, 10) << "no shop of ten had wares for exactly 500 markkaa";
        pty::close(s); // a new game, a new stock
    }
    if (w.place == Place::Shop) {
        ASSERT_NO_FATAL_FAILURE(to_shop());
    }
    if (w.place == Place::Story) {
        ASSERT_NO_FATAL_FAILURE(to_story());
    }
    ASSERT_FALSE(HasFatalFailure());

    switch (w.action) {
    case Action::Esc:
        ASSERT_NO_FATAL_FAILURE(to_story());
        break;
    case Action::GoBroke:
        break;
    case Action::Bytes:
        pty::send(s, w.bytes);
        break;
    case Action::Kill:
        ASSERT_TRUE(pty::signal(s, w.signal));
        break;
    case Action::Crash:
        ASSERT_TRUE(pty::signal(s, SIGUSR1));
        break;
    }
    const pty::ExitStatus st = w.signal == 0 ? finish_with_keys() : pty::wait_exit(s, 10s);
    if (w.signal == 0) {
        EXPECT_EQ(st.how, pty::Ended::Exited) << pty::describe(st);
        EXPECT_EQ(st.code, 0);
        EXPECT_EQ(s.altscreen_exits, 1);
        EXPECT_TRUE(pty::contains(s.last_altscreen, "Rahhaa...........: ")) << pty::dump(s.last_altscreen);
    } else {
        // Dead of the signal itself, as the shell should see it.
        EXPECT_EQ(st.how, pty::Ended::Signalled) << pty::describe(st);
        EXPECT_EQ(st.signal, w.signal) << pty::describe(st);
    }
    expect_restored();
}

INSTANTIATE_TEST_SUITE_P(Reliability, WaysOut, testing::ValuesIn(ways_out),
                         [](const testing::TestParamInfo<WayOut> &p) { return std::string(p.param.name); });

// The checks above can fail: a game killed outright restores nothing, and they see it.
TEST_F(Reliability, AKilledGameIsSeenToLeaveTheTerminalSpoilt) {
    ASSERT_NO_FATAL_FAILURE(launch(s, ZOLTARI_BINARY, {80, 25}));
    ASSERT_NO_FATAL_FAILURE(to_main_menu(s));
    ASSERT_TRUE(pty::signal(s, SIGKILL));
    pty::wait_exit(s, 10s);
    EXPECT_NE(pty::modes_diff(s.modes_before, pty::modes(s)), "");
    const pty::Screen after = pty::screen(s);
    EXPECT_TRUE(after.altscreen);
    // While the game plays, the cursor rests on the screen's top left cell, as on the PC.
    EXPECT_TRUE(after.cursor_visible);
    EXPECT_EQ(after.cursor, (pty::Pos{0, 0}));
}

// The terminal closed under the game (its window shut): the game goes at once, by SIGHUP.
TEST_F(Reliability, ClosingTheTerminalEndsTheGame) {
    ASSERT_NO_FATAL_FAILURE(launch(s, ZOLTARI_BINARY, {80, 25}));
    ASSERT_NO_FATAL_FAILURE(to_main_menu(s));
    ::close(s.master);
    s.master = -1;
    int st = 0;
    pid_t r = 0;
    for (const auto deadline = pty::Clock::now() + 5s; r == 0 && pty::Clock::now() < deadline;) {
        r = waitpid(s.pid, &st, WNOHANG);
        if (r == 0) {
            timespec pause{0, 10'000'000};
            nanosleep(&pause, nullptr);
        }
    }
    ASSERT_EQ(r, s.pid) << "the game still runs 5 s after its terminal closed";
    s.status = {pty::Ended::Signalled, 0, WIFSIGNALED(st) ? WTERMSIG(st) : 0};
    EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == SIGHUP)
        << (WIFEXITED(st) ? "exited with " + std::to_string(WEXITSTATUS(st))
                          : "killed by " + std::to_string(WTERMSIG(st)));
}

// ---------------------------------------------------------------------------------------------
// Resize storms: the window changes size again and again, between 40 x 12 and 200 x 60, in
// bursts faster than the game can answer. After every burst the terminal shows the notice when
// it is too small and the whole game when it is large enough; at the end the screen is the one
// a fresh repaint gives, and the game plays on to a clean end.

struct Storm {
    const char *name;
    Place place;
    int stable_rows; // the frame's rows that nothing changes meanwhile (the messages move)
};

void PrintTo(const Storm &storm, std::ostream *os) { *os << storm.name; }

class ResizeStorm : public Reliability, public testing::WithParamInterface<Storm> {};

TEST_P(ResizeStorm, EndsOnTheScreenAFreshRepaintDraws) {
    const Storm &storm = GetParam();
    const int total = long_run() ? 1000 : 150;
    ASSERT_NO_FATAL_FAILURE(launch(s, ZOLTARI_BINARY, {80, 25}));
    ASSERT_NO_FATAL_FAILURE(to_main_menu(s));
    if (storm.place == Place::Shop) {
        ASSERT_NO_FATAL_FAILURE(to_shop());
    }
    if (storm.place == Place::Story) {
        ASSERT_NO_FATAL_FAILURE(to_story());
    }
    ASSERT_TRUE(settle(100ms));
    const pty::Screen before = pty::screen(s);

    std::mt19937 rng(20261222);
    int done = 0, bursts = 0, small = 0;
    Size z{80, 25};
    const auto start = pty::Clock::now();
    while (done < total) {
        const int burst = std::min(total - done, 1 + static_cast<int>(rng() % 8));
        for (int i = 0; i < burst; ++i) {
            z = {40 + static_cast<int>(rng() % 161), 12 + static_cast<int>(rng() % 49)};
            pty::resize(s, z.cols, z.rows);
            pty::pump(s, 0ms);
        }
        done += burst;
        ++bursts;
        small += fits(z) ? 0 : 1;
        const auto answered = [&] {
            const pty::Screen sc = pty::screen(s);
            if (!fits(z)) return static_cast<bool>(notice_shown(sc));
            return same_frame_rows(sc, frame_offset(z), before, {0, 0}, storm.stable_rows) &&
                   blank_around_frame(sc);
        };
        if (!pty::wait_until(s, answered, 5s)) {
            const pty::Screen sc = pty::screen(s);
            ADD_FAILURE()
                << "after " << done << " resizes, at " << z.cols << " x " << z.rows << ": "
                << (fits(z)
                        ? same_frame_rows(sc, frame_offset(z), before, {0, 0}, storm.stable_rows).message() +
                              std::string(" ") + blank_around_frame(sc).message()
                        : notice_shown(sc).message());
            return;
        }
    }
    const double seconds = std::chrono::duration<double>(pty::Clock::now() - start).count();
    std::cout << storm.name << ": " << done << " resizes in " << bursts << " bursts (" << small
              << " ending too small), " << seconds << " s, game " << (s.child_gone ? "gone" : "running")
              << "\n";
    RecordProperty("resizes", done);
    ASSERT_FALSE(s.child_gone) << pty::describe(s.status);

    // The last size: the screen as it stands against a repaint from scratch (a SIGWINCH
    // without a change of size makes the game repaint everything).
    z = {120, 40};
    pty::resize(s, z.cols, z.rows);
    ASSERT_TRUE(pty::wait_until(
        s,
        [&] {
            return static_cast<bool>(
                same_frame_rows(pty::screen(s), frame_offset(z), before, {0, 0}, storm.stable_rows));
        },
        5s));
    ASSERT_TRUE(settle(100ms));
    const pty::Screen stormed = pty::screen(s);
    const std::size_t written = pty::bytes_written(s);
    ASSERT_TRUE(pty::signal(s, SIGWINCH));
    ASSERT_TRUE(pty::wait_until(
        s, [&] { return pty::bytes_written(s) > written; }, 5s));
    ASSERT_TRUE(settle(100ms));
    const pty::Screen repainted = pty::screen(s);
    EXPECT_TRUE(same_frame_rows(stormed, frame_offset(z), repainted, frame_offset(z), storm.stable_rows));
    EXPECT_TRUE(blank_around_frame(stormed));
    if (storm.place == Place::MainMenu) {
        // A new game started at this size draws the very same screen, cell for cell.
        pty::Session fresh;
        ASSERT_NO_FATAL_FAILURE(launch(fresh, ZOLTARI_BINARY, z));
        ASSERT_NO_FATAL_FAILURE(to_main_menu(fresh, frame_offset(z)));
        pty::pump(fresh, 100ms);
        const pty::Screen other = pty::screen(fresh);
        EXPECT_TRUE(same_frame_rows(stormed, frame_offset(z), other, frame_offset(z), 25));
        pty::close(fresh);
    }

    // And the game goes on to a clean end.
    if (storm.place == Place::Shop) {
        pty::press(s, pty::Key::Esc);
        ASSERT_NO_FATAL_FAILURE(wait_menu(s, frame_offset(z)));
    }
    if (storm.place != Place::Story) pty::press(s, pty::Key::Esc);
    const pty::ExitStatus st = finish_with_keys();
    EXPECT_EQ(st.how, pty::Ended::Exited) << pty::describe(st);
    EXPECT_EQ(st.code, 0);
    expect_restored();
}

const std::vector<Storm> storms = {
    {"MainMenu", Place::MainMenu, 25},
    {"Shop", Place::Shop, 19},
    {"Story", Place::Story, 19},
};

INSTANTIATE_TEST_SUITE_P(Reliability, ResizeStorm, testing::ValuesIn(storms),
                         [](const testing::TestParamInfo<Storm> &p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------------------------
// Floods: random bytes into the game's terminal. Esc and '1' are left out, so the game stays
// on its main menu (Esc would end it, '1' open the shop), and so are the bytes the terminal
// turns into signals: Ctrl-C, Ctrl-Z and Ctrl-backslash (0x03, 0x1A, 0x1C). Everything else goes in, invalid
// UTF-8 and all. On the main menu, with no ware and 500 markkaa, every key but 2 to 7 calls for
// one message on the bottom row, and the six message rows show the last six.
//
// Two runs: one as fast as the game takes the bytes, in bursts of 4000 (one write each, less
// than the terminal's input buffer holds), where curses skips the frames of keys that have more
// keys behind them, so only the last messages of each burst can be seen; and one that feeds the
// bytes in pieces of at most six messages, so that every message of every key is seen. A third
// fills the keyboard buffer on purpose, to see that the keys behind it wait in order.

std::vector<std::uint8_t> random_flood(std::mt19937 &rng, std::size_t n) {
    std::vector<std::uint8_t> bytes;
    while (bytes.size() < n) {
        const auto b = static_cast<std::uint8_t>(rng());
        if (b != 0x1B && b != '1' && b != 0x03 && b != 0x1A && b != 0x1C) bytes.push_back(b);
    }
    return bytes;
}

// What the main menu says to a key when no ware is held and the money is 500.
bool message_for(KeyCode key, std::string &text) {
    for (KeyCode quiet : {Key2, Key3, Key4, Key5, Key6, Key7})
        if (key == quiet) return false; // nothing to crack, fix, sell, upload or dump, no fame
    if (key == Key8) {
        text = "Sinulla ei ole tarpeeksi rahaa vinkin saamiseen!";
    } else if (key == Key9) {
        text = "Sinulla ei ole tarpeeksi rahaa muuttoon!";
    } else {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%04X", key);
        text = std::string("Tuntematon avain 0x") + hex + ". Win95 virhe 089!";
    }
    return true;
}

// One decoding step of the bytes as they come: where it ends and the key it gave, if any.
struct Step {
    std::size_t end;
    bool key;
    KeyCode code;
};

// The bytes decoded as the platform does when they all arrive together, the last unfinished
// sequence dropped once the escape delay has passed after it.
std::vector<Step> steps_of(std::span<const std::uint8_t> bytes) {
    std::vector<Step> steps;
    bool settled = false;
    for (std::size_t used = 0; used < bytes.size();) {
        const terminal::Decoded d = terminal::DecodeKey(bytes.subspan(used), settled);
        if (d.Result == terminal::Decode::NeedMore) {
            settled = true;
            continue;
        }
        used += d.Length;
        steps.push_back({used, d.Result == terminal::Decode::Key, d.Key});
    }
    return steps;
}

class Flood : public Reliability {
  protected:
    static constexpr int first_message_row = 19, message_rows = 6;
    std::vector<std::string> said; // every message the keys so far call for
    std::size_t keys = 0;

    void take(const Step &step) {
        if (!step.key) return;
        ++keys;
        if (std::string text; message_for(step.code, text)) said.push_back(text);
    }

    // The message rows hold the last messages called for, each in a message colour, and the
    // main menu is still there above them.
    testing::AssertionResult messages_shown(const pty::Screen &sc) const {
        for (int i = 0; i < message_rows; ++i) {
            const std::size_t back = static_cast<std::size_t>(message_rows - 1 - i);
            const std::string expected = back < said.size() ? said[said.size() - 1 - back] : "";
            if (auto r = e2e::row_is(sc, first_message_row + i, 0, expected); !r)
                return r << " (" << said.size() << " messages so far)";
            if (auto r = e2e::message_colour(sc, first_message_row + i, expected); !expected.empty() && !r)
                return r;
        }
        return e2e::row_is(sc, 10, 0, menu_title);
    }

    void send(std::span<const std::uint8_t> bytes) {
        pty::send(s, std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
    }

    // Still answering at once, its money untouched, and it ends cleanly.
    void expect_clean_end() {
        const std::string probe = "a8";
        for (const Step &step :
             steps_of({reinterpret_cast<const std::uint8_t *>(probe.data()), probe.size()}))
            take(step);
        pty::type(s, probe);
        EXPECT_TRUE(pty::wait_until(
            s, [&] { return static_cast<bool>(messages_shown(pty::screen(s))); }, 2s))
            << messages_shown(pty::screen(s)).message();
        EXPECT_TRUE(e2e::row_is(pty::screen(s), 4, 0, "  MoN3Y...: 500 markkaa"));
        ASSERT_NO_FATAL_FAILURE(to_story());
        const pty::ExitStatus st = finish_with_keys();
        EXPECT_EQ(st.how, pty::Ended::Exited) << pty::describe(st);
        EXPECT_EQ(st.code, 0);
        const std::string money = "Rahhaa...........: 500 markkaa";
        EXPECT_TRUE(e2e::row_is(s.last_altscreen, 2, e2e::centred(money), money));
        expect_restored();
    }
};

TEST_F(Flood, AsFastAsTheGameTakesIt) {
    const std::size_t total = long_run() ? 1u << 20 : 1u << 16;
    constexpr std::size_t burst_size = 4000;
    ASSERT_NO_FATAL_FAILURE(launch(s, ZOLTARI_BINARY, {80, 25}));
    ASSERT_NO_FATAL_FAILURE(to_main_menu(s));

    std::mt19937 rng(1993);
    std::size_t sent = 0;
    double slowest = 0;
    const auto start = pty::Clock::now();
    while (sent < total) {
        const std::vector<std::uint8_t> burst = random_flood(rng, std::min(burst_size, total - sent));
        for (const Step &step : steps_of(burst)) take(step);
        const auto t0 = pty::Clock::now();
        send(burst);
        ASSERT_TRUE(settle(100ms)) << "the game did not take a burst in 30 s, after " << sent << " bytes";
        slowest = std::max(slowest, std::chrono::duration<double>(pty::Clock::now() - t0).count() - 0.1);
        sent += burst.size();
        ASSERT_FALSE(s.child_gone) << pty::describe(s.status);
        ASSERT_TRUE(pty::wait_until(
            s, [&] { return static_cast<bool>(messages_shown(pty::screen(s))); }, 10s))
            << "after " << sent << " bytes: " << messages_shown(pty::screen(s)).message();
    }
    const double seconds = std::chrono::duration<double>(pty::Clock::now() - start).count();
    std::cout << "flood: " << sent << " bytes, " << keys << " keys, " << said.size() << " messages in "
              << seconds << " s (with 0.1 s of quiet after each burst); the slowest burst of " << burst_size
              << " bytes was answered in " << slowest << " s\n";
    RecordProperty("bytes", static_cast<int>(sent));
    RecordProperty("keys", static_cast<int>(keys));
    expect_clean_end();
}

TEST_F(Flood, EveryKeyIsAnswered) {
    const std::size_t total = long_run() ? 1u << 20 : 1u << 16;
    ASSERT_NO_FATAL_FAILURE(launch(s, ZOLTARI_BINARY, {80, 25}));
    ASSERT_NO_FATAL_FAILURE(to_main_menu(s));

    std::mt19937 rng(2024);
    const std::vector<std::uint8_t> flood = random_flood(rng, total);
    const std::vector<Step> steps = steps_of(flood);
    // Pieces end between two steps, so no sequence is ever cut; each calls for at most six
    // messages, all of which the message rows then show.
    std::size_t begin = 0, next = 0, pieces = 0;
    const auto start = pty::Clock::now();
    while (next < steps.size()) {
        int messages = 0;
        for (; next < steps.size(); ++next) {
            std::string text;
            const bool speaks = steps[next].key && message_for(steps[next].code, text);
            if (speaks && messages == message_rows) break;
            messages += speaks ? 1 : 0;
            take(steps[next]);
        }
        const std::size_t end = steps[next - 1].end;
        send(std::span(flood).subspan(begin, end - begin));
        begin = end;
        ++pieces;
        ASSERT_TRUE(pty::wait_until(
            s, [&] { return static_cast<bool>(messages_shown(pty::screen(s))); }, 5s))
            << "after " << begin << " bytes: " << messages_shown(pty::screen(s)).message();
    }
    const double seconds = std::chrono::duration<double>(pty::Clock::now() - start).count();
    std::cout << "flood, every key seen: " << begin << " bytes in " << pieces << " pieces, " << keys
              << " keys, " << said.size() << " messages, all shown, in " << seconds << " s\n";
    ASSERT_TRUE(settle(100ms));
    ASSERT_TRUE(messages_shown(pty::screen(s)));
    expect_clean_end();
}

// Far more keys at once than the keyboard buffer holds (the game stopped meanwhile, so that
// they all wait in the terminal): the game takes them in order, none lost.
TEST_F(Flood, KeysWaitInOrderWhileTheKeyboardBufferIsFull) {
    ASSERT_NO_FATAL_FAILURE(launch(s, ZOLTARI_BINARY, {80, 25}));
    ASSERT_NO_FATAL_FAILURE(to_main_menu(s));
    std::string bytes;
    for (char letter : std::string("abcdef")) bytes += letter + std::string(200, '2'); // 2 says nothing
    for (const Step &step : steps_of({reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size()}))
        take(step);
    ASSERT_EQ(said.size(), 6u);
    ASSERT_TRUE(pty::signal(s, SIGSTOP));
    pty::send(s, bytes);
    ASSERT_TRUE(pty::signal(s, SIGCONT));
    EXPECT_TRUE(pty::wait_until(
        s, [&] { return static_cast<bool>(messages_shown(pty::screen(s))); }, 5s))
        << messages_shown(pty::screen(s)).message();
    ASSERT_TRUE(settle(100ms));
    EXPECT_TRUE(messages_shown(pty::screen(s)));
    expect_clean_end();
}

} // namespace

#endif
