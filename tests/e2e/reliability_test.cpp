// The terminal the game leaves behind, whatever ends it, and how the game stands up to a
// terminal that misbehaves: storms of resizes and floods of random bytes. ZOLTARI_LONG=1 runs
// the storms and the flood at full size (1000 resizes each, 1 MB); by default they are small
// enough for every ctest run.
//
// Built a second time with ZOLTARI_CRASHABLE_GAME this file is the game itself with a way to
// crash it for real, for the tests of what a crash leaves behind.
#if ZOLTARI_CRASHABLE_GAME

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "game/lifecycle.h"
#include "platform/terminal/terminal.h"

namespace {

// Not known to the compiler, so the write below is a real one through a bad pointer: into the
// first page, which is never mapped, and not null, which UndefinedBehaviorSanitizer would stop.
volatile std::uintptr_t BadAddress = 16;

// SIGUSR1 makes the game crash where it stands: a write to address 16 (SIGSEGV) or, with
// abort, abort() (SIGABRT). The game catches SIGUSR1 itself, so it is held off everywhere and
// taken by a thread of its own, which crashes the process.
void CrashOnSignal(bool abortInstead) {
    sigset_t usr1;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &usr1, nullptr); // the game's thread and the new one alike
    std::thread([usr1, abortInstead] {
        int sig = 0;
        sigwait(&usr1, &sig);
        if (abortInstead) std::abort();
        *reinterpret_cast<volatile int *>(BadAddress) = 1;
    }).detach();
}

} // namespace

int main() {
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    const char *how = std::getenv("ZOLTARI_CRASH");
    CrashOnSignal(how != nullptr && std::strcmp(how, "abort") == 0);
    if (std::string problem = terminal::CheckTerminal(); !problem.empty()) return 2;
    RunGame();
    return 0;
}

#else

#include "tests/e2e/screen_checks.h"
#include "tools/pty/pty_harness.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>
#include <poll.h>
#include <random>
#include <span>
#include <string>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <vterm.h>

#include "platform/terminal/key_decoder.h"
#include "screen/keyboard.h" // the keys the main menu answers

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

bool LongRun() {
    const char *v = std::getenv("ZOLTARI_LONG");
    return v != nullptr && std::string(v) == "1";
}

const std::string MenuTitle = "Päävalikko - Mitä teet nyt?";
const std::string MenuLast = "[ESC] ∙∙∙ Lopeta peli";
const std::string ShopLast = " [ESC] Poistuu.";
const std::string StoryFirst = "(190) PeeL0";

struct Size {
    int Cols, Rows;
};

bool Fits(Size z) { return z.Cols >= 80 && z.Rows >= 25; }
pty::Pos FrameOffset(Size z) { return {(z.Rows - 25) / 2, (z.Cols - 80) / 2}; }

// Two cells look the same to a player: the same character, colours and attributes.
// A blank shows only its background (and, reversed, its foreground): its foreground otherwise
// depends on how it was blanked (written as a space or erased), which the eye cannot see.
bool SameCell(const pty::Cell &a, const pty::Cell &b) {
    const bool blank = a.Glyph == " " && b.Glyph == " " && !a.Reverse && !b.Reverse;
    const bool sameFg = blank || (a.FgIndex == b.FgIndex && a.FgDefault == b.FgDefault && a.Bold == b.Bold);
    return a.Glyph == b.Glyph && sameFg && a.BgIndex == b.BgIndex && a.BgDefault == b.BgDefault &&
           a.Blink == b.Blink && a.Reverse == b.Reverse;
}

// Rows 0 .. rows - 1 of the 80 x 25 frame in `a` at `at` and in `b` at `bt` are the same.
testing::AssertionResult SameFrameRows(const pty::Screen &a, pty::Pos at, const pty::Screen &b, pty::Pos bt,
                                       int rows) {
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 80; ++c) {
            const pty::Cell &x = pty::CellAt(a, at.Row + r, at.Col + c),
                            &y = pty::CellAt(b, bt.Row + r, bt.Col + c);
            if (!SameCell(x, y))
                return testing::AssertionFailure()
                       << "frame row " << r << " column " << c << ": '" << x.Glyph << "' (fg " << x.FgIndex
                       << ", bg " << x.BgIndex << ") against '" << y.Glyph << "' (fg " << y.FgIndex << ", bg "
                       << y.BgIndex << ")";
        }
    return testing::AssertionSuccess();
}

// Nothing is left on the terminal outside the centred frame.
testing::AssertionResult BlankAroundFrame(const pty::Screen &sc) {
    const pty::Pos at = FrameOffset({sc.Cols, sc.Rows});
    for (int r = 0; r < sc.Rows; ++r)
        for (int c = 0; c < sc.Cols; ++c) {
            const bool inside = r >= at.Row && r < at.Row + 25 && c >= at.Col && c < at.Col + 80;
            if (!inside && pty::CellAt(sc, r, c).Glyph != " ")
                return testing::AssertionFailure() << "'" << pty::CellAt(sc, r, c).Glyph << "' at row " << r
                                                   << " column " << c << ", outside the frame";
        }
    return testing::AssertionSuccess();
}

// The too-small notice for exactly this size, and nothing of the game.
testing::AssertionResult NoticeShown(const pty::Screen &sc) {
    const std::string size =
        " on " + std::to_string(sc.Cols) + " x " + std::to_string(sc.Rows) + "."; // "Tämä on"
    if (!pty::Contains(sc, size)) return testing::AssertionFailure() << "no \"" << size << "\"";
    if (!pty::Contains(sc, "Peli odottaa,")) return testing::AssertionFailure() << "the notice is not whole";
    if (pty::Contains(sc, "wAREz")) return testing::AssertionFailure() << "the game shows through the notice";
    return testing::AssertionSuccess();
}

class Reliability : public e2e::SessionTest {
  protected:
    // Without core files: several ways out dump core by default.
    // `shellFirst`: shell commands run before the game, in the process it becomes.
    void Launch(pty::Session &session, const char *binary, Size z, std::vector<std::string> env = {},
                const std::string &shellFirst = "") {
        pty::Options o;
        o.Argv = {"/bin/sh", "-c", "ulimit -c 0; " + shellFirst + "exec \"$0\"", binary};
        o.Env = {"TERM=xterm-256color", "LANG=C.UTF-8", "ESCDELAY=25", "HOME=" + Dir.string()};
        o.Env.insert(o.Env.end(), env.begin(), env.end());
        o.Cwd = Dir.string();
        o.Cols = z.Cols;
        o.Rows = z.Rows;
        std::string error;
        ASSERT_TRUE(pty::Start(session, o, error)) << error;
    }

    static void ToMainMenu(pty::Session &session, pty::Pos at = {}) {
        ASSERT_TRUE(pty::WaitFor(session, "- VERSIO 1.00 FINAL -", 10s, 21 + at.Row))
            << pty::Dump(pty::ScreenOf(session));
        pty::Type(session, " ");
        ASSERT_NO_FATAL_FAILURE(WaitMenu(session, at));
    }

    static void WaitMenu(pty::Session &session, pty::Pos at = {}) {
        const auto drawn = [&] {
            const pty::Screen sc = pty::ScreenOf(session);
            return e2e::RowIs(sc, 10 + at.Row, at.Col, MenuTitle) &&
                   e2e::RowIs(sc, 15 + at.Row, at.Col, MenuLast);
        };
        ASSERT_TRUE(pty::WaitUntil(session, drawn, 5s)) << pty::Dump(pty::ScreenOf(session));
    }

    void ToShop(pty::Pos at = {}) {
        pty::Type(Tty, "1");
        ASSERT_TRUE(pty::WaitFor(Tty, ShopLast, 5s, 17 + at.Row)) << pty::Dump(pty::ScreenOf(Tty));
    }

    void ToStory() {
        pty::Press(Tty, pty::Key::Esc);
        ASSERT_TRUE(pty::WaitFor(Tty, StoryFirst, 10s)) << pty::Dump(pty::ScreenOf(Tty));
    }

    // Keys until the game has ended (the endings and their stories wait for keys).
    pty::ExitStatus FinishWithKeys() {
        pty::ExitStatus st;
        for (const auto deadline = pty::Clock::now() + 30s; pty::Clock::now() < deadline;) {
            st = pty::WaitExit(Tty, 300ms);
            if (st.How != pty::Ended::Running) break;
            pty::Type(Tty, " ");
        }
        return st;
    }

    // Reads until the game has said nothing for `quiet`; false when it never falls silent.
    bool Settle(pty::Millis quiet, pty::Millis limit = 30s) {
        for (const auto deadline = pty::Clock::now() + limit; pty::Clock::now() < deadline;) {
            if (!Tty.ToChild.empty()) pty::Send(Tty, "");
            if (pty::Pump(Tty, quiet) == 0 && Tty.ToChild.empty()) return true;
            if (Tty.ChildGone) return false;
        }
        return false;
    }

    // The end of the game's output, escapes made visible, for failure messages.
    std::string LastBytes() const {
        std::string tail =
            Tty.Output.substr(Tty.Output.size() - std::min<std::size_t>(Tty.Output.size(), 400));
        std::string shown;
        for (char c : tail) shown += c == '\x1b' ? std::string("\\e") : std::string(1, c);
        return shown;
    }

    // The terminal as the shell had it: its modes, the normal screen, a visible cursor, cursor
    // keys in their normal mode, and plain text for whatever the shell writes next.
    void ExpectRestored() {
        EXPECT_EQ(pty::ModesDiff(Tty.ModesBefore, pty::Modes(Tty)), "");
        EXPECT_EQ(pty::SttyString(pty::Modes(Tty)), pty::SttyString(Tty.ModesBefore));
        const pty::Screen after = pty::ScreenOf(Tty);
        EXPECT_FALSE(after.AltScreen) << "still on the alternate screen";
        // libvterm keeps one saved cursor for both DECSC and the alternate screen, the cursor's
        // visibility in it, so a DECSC that the renderer wrote during play (around a scroll region)
        // comes back when the alternate screen is left. xterm keeps one per screen, without the
        // visibility: there what counts is that the game's last word on the cursor shows it.
        const std::size_t shown = Tty.Output.rfind("\x1b[?25h"), hidden = Tty.Output.rfind("\x1b[?25l");
        EXPECT_TRUE(shown != std::string::npos && (hidden == std::string::npos || hidden < shown))
            << "the cursor is left hidden; the game's last bytes: " << LastBytes();
        // xterm's key modes (keypad digits apart with Num Lock on, Alt as Esc): saved and set at
        // the start, put back as they were on the way out, last of the two.
        const std::size_t saved = Tty.Output.find("\x1b[?1035;1036s"),
                          back = Tty.Output.rfind("\x1b[?1035;1036r");
        EXPECT_NE(saved, std::string::npos) << "the key modes were never set";
        EXPECT_TRUE(back != std::string::npos && back > saved && back > Tty.Output.rfind("\x1b[?1036h"))
            << "the key modes are left set; the game's last bytes: " << LastBytes();
        const bool decsc = Tty.Output.find(std::string("\x1b") + "7") != std::string::npos;
        EXPECT_TRUE(decsc || after.CursorVisible)
            << "the cursor is hidden; the game's last bytes: " << LastBytes();

        const char prompt[] = "$ ";
        vterm_input_write(Tty.Vt, prompt, 2);
        const pty::Screen shell = pty::ScreenOf(Tty);
        const pty::Cell &c = pty::CellAt(shell, shell.Cursor.Row, shell.Cursor.Col - 2);
        EXPECT_EQ(c.Glyph, "$");
        EXPECT_TRUE(c.FgDefault && c.BgDefault && !c.Bold && !c.Blink && !c.Reverse)
            << "the shell's text comes out with attributes: fg " << c.FgIndex << " bg " << c.BgIndex
            << (c.Bold ? " bold" : "") << (c.Blink ? " blink" : "") << (c.Reverse ? " reverse" : "");
        Tty.ToChild.clear();
        pty::Press(Tty, pty::Key::Up);
        EXPECT_EQ(Tty.ToChild, "\x1b[A") << "the cursor keys are still in application mode";
    }
};

// ---------------------------------------------------------------------------------------------
// Every way out of the game, each from a different place, gives the terminal back.

enum class Place { MainMenu, Shop, Story };
enum class Action { Esc, GoBroke, Bytes, Kill, Crash };

struct WayOut {
    const char *Name;
    Place Where;
    Action How;
    const char *Bytes; // Action::Bytes: what the terminal sends; Action::Crash: ZOLTARI_CRASH
    int Signal;        // Action::Kill: what is sent; otherwise what ends the game (0: exit 0)
};

const std::vector<WayOut> AllWaysOut = {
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

void PrintTo(const WayOut &w, std::ostream *os) { *os << w.Name; }

class WaysOut : public Reliability, public testing::WithParamInterface<WayOut> {
  protected:
    // Prices of the shop's unsold slots, from its rows 12 to 16 (" [ k ] price mk : name").
    std::vector<std::pair<int, int>> Stock() {
        std::vector<std::pair<int, int>> slots;
        const pty::Screen sc = pty::ScreenOf(Tty);
        for (int k = 1; k <= 5; ++k) {
            const std::string row = pty::RowText(sc, 11 + k);
            if (row.starts_with("*")) continue;
            slots.emplace_back(k, std::atoi(row.c_str() + 7));
        }
        return slots;
    }

    // Buys and dumps wares until the money is exactly gone, which ends the game as a surrender
    // to the police. False when no set of this stock costs exactly 500.
    bool GoBroke() {
        ToShop();
        if (HasFatalFailure()) return true;
        const std::vector<std::pair<int, int>> slots = Stock();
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
            if (i > 0) ToShop();
            const int price =
                std::find_if(slots.begin(), slots.end(), [&](auto &p) { return p.first == buy[i]; })->second;
            money -= price;
            pty::Type(Tty, std::to_string(buy[i]));
            if (money == 0) break;
            const std::string status = "  MoN3Y...: " + std::to_string(money) + " markkaa";
            EXPECT_TRUE(pty::WaitFor(Tty, status, 5s, 4)) << pty::Dump(pty::ScreenOf(Tty));
            pty::Type(Tty, "6"); // dump it
            EXPECT_TRUE(pty::WaitFor(Tty, "Dumppasit warezin.", 5s, 24)) << pty::Dump(pty::ScreenOf(Tty));
        }
        EXPECT_TRUE(pty::WaitFor(Tty, "Sinulta loppuivat kaikki rahat", 10s))
            << pty::Dump(pty::ScreenOf(Tty));
        return true;
    }
};

TEST_P(WaysOut, GiveTheTerminalBack) {
    const WayOut &w = GetParam();
    const bool crash = w.How == Action::Crash;
    std::vector<std::string> env;
    if (crash) env.push_back(std::string("ZOLTARI_CRASH=") + w.Bytes);
    for (int attempt = 0;; ++attempt) {
        ASSERT_NO_FATAL_FAILURE(Launch(Tty, crash ? ZOLTARI_CRASHABLE : ZOLTARI_BINARY, {80, 25}, env));
        ASSERT_NO_FATAL_FAILURE(ToMainMenu(Tty));
        if (w.How != Action::GoBroke) break;
        if (GoBroke() || HasFatalFailure()) break;
        ASSERT_LT(attempt, 10) << "no shop of ten had wares for exactly 500 markkaa";
        pty::Close(Tty); // a new game, a new stock
    }
    if (w.Where == Place::Shop) {
        ASSERT_NO_FATAL_FAILURE(ToShop());
    }
    if (w.Where == Place::Story) {
        ASSERT_NO_FATAL_FAILURE(ToStory());
    }
    ASSERT_FALSE(HasFatalFailure());

    switch (w.How) {
    case Action::Esc:
        ASSERT_NO_FATAL_FAILURE(ToStory());
        break;
    case Action::GoBroke:
        break;
    case Action::Bytes:
        pty::Send(Tty, w.Bytes);
        break;
    case Action::Kill:
        ASSERT_TRUE(pty::Signal(Tty, w.Signal));
        break;
    case Action::Crash:
        ASSERT_TRUE(pty::Signal(Tty, SIGUSR1));
        break;
    }
    const pty::ExitStatus st = w.Signal == 0 ? FinishWithKeys() : pty::WaitExit(Tty, 10s);
    if (w.Signal == 0) {
        EXPECT_EQ(st.How, pty::Ended::Exited) << pty::Describe(st);
        EXPECT_EQ(st.Code, 0);
        EXPECT_EQ(Tty.AltScreenExits, 1);
        EXPECT_TRUE(pty::Contains(Tty.LastAltScreen, "Rahhaa...........: ")) << pty::Dump(Tty.LastAltScreen);
    } else {
        // Dead of the signal itself, as the shell should see it.
        EXPECT_EQ(st.How, pty::Ended::Signalled) << pty::Describe(st);
        EXPECT_EQ(st.Signal, w.Signal) << pty::Describe(st);
    }
    ExpectRestored();
}

INSTANTIATE_TEST_SUITE_P(Reliability, WaysOut, testing::ValuesIn(AllWaysOut),
                         [](const testing::TestParamInfo<WayOut> &p) { return std::string(p.param.Name); });

// The checks above can fail: a game killed outright restores nothing, and they see it.
TEST_F(Reliability, AKilledGameIsSeenToLeaveTheTerminalSpoilt) {
    ASSERT_NO_FATAL_FAILURE(Launch(Tty, ZOLTARI_BINARY, {80, 25}));
    ASSERT_NO_FATAL_FAILURE(ToMainMenu(Tty));
    ASSERT_TRUE(pty::Signal(Tty, SIGKILL));
    pty::WaitExit(Tty, 10s);
    EXPECT_NE(pty::ModesDiff(Tty.ModesBefore, pty::Modes(Tty)), "");
    const pty::Screen after = pty::ScreenOf(Tty);
    EXPECT_TRUE(after.AltScreen);
    // While the game plays, the cursor rests on the screen's top left cell, as on the PC.
    EXPECT_TRUE(after.CursorVisible);
    EXPECT_EQ(after.Cursor, (pty::Pos{0, 0}));
}

// The terminal closed under the game (its window shut): the game goes at once, by SIGHUP.
TEST_F(Reliability, ClosingTheTerminalEndsTheGame) {
    ASSERT_NO_FATAL_FAILURE(Launch(Tty, ZOLTARI_BINARY, {80, 25}));
    ASSERT_NO_FATAL_FAILURE(ToMainMenu(Tty));
    ::close(Tty.Master);
    Tty.Master = -1;
    // The game's end, waited for on a descriptor of the process rather than by asking again and again.
    const int ended =
        static_cast<int>(syscall(SYS_pidfd_open, Tty.Pid, 0)); // glibc 2.36 declares it without C linkage
    ASSERT_GE(ended, 0) << std::strerror(errno);
    pollfd p{ended, POLLIN, 0};
    const int ready = poll(&p, 1, 5000);
    ::close(ended);
    int st = 0;
    const pid_t r = ready > 0 ? waitpid(Tty.Pid, &st, WNOHANG) : 0;
    ASSERT_EQ(r, Tty.Pid) << "the game still runs 5 s after its terminal closed";
    Tty.Status = {pty::Ended::Signalled, 0, WIFSIGNALED(st) ? WTERMSIG(st) : 0};
    EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == SIGHUP)
        << (WIFEXITED(st) ? "exited with " + std::to_string(WEXITSTATUS(st))
                          : "killed by " + std::to_string(WTERMSIG(st)));
}

// ---------------------------------------------------------------------------------------------
// Every signal that ends a process by default: the terminal given back first, then the process
// ended by that very signal, as the shell should see it.

struct Fatal {
    std::string Name;
    int Signal;
};

void PrintTo(const Fatal &f, std::ostream *os) { *os << f.Name; }

std::vector<Fatal> FatalSignals() {
    std::vector<Fatal> all = {
        {"Sighup", SIGHUP},   {"Sigint", SIGINT},       {"Sigquit", SIGQUIT}, {"Sigill", SIGILL},
        {"Sigtrap", SIGTRAP}, {"Sigabrt", SIGABRT},     {"Sigbus", SIGBUS},   {"Sigfpe", SIGFPE},
        {"Sigusr1", SIGUSR1}, {"Sigsegv", SIGSEGV},     {"Sigusr2", SIGUSR2}, {"Sigpipe", SIGPIPE},
        {"Sigalrm", SIGALRM}, {"Sigterm", SIGTERM},     {"Sigxcpu", SIGXCPU}, {"Sigxfsz", SIGXFSZ},
        {"Sigprof", SIGPROF}, {"Sigvtalrm", SIGVTALRM}, {"Sigsys", SIGSYS},   {"Sigstkflt", SIGSTKFLT},
        {"Sigpwr", SIGPWR},   {"Sigio", SIGIO},
    };
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig)
        all.push_back({"Sigrtmin" + std::to_string(sig - SIGRTMIN), sig});
    return all;
}

class FatalSignal : public Reliability, public testing::WithParamInterface<Fatal> {};

TEST_P(FatalSignal, GivesTheTerminalBackThenEndsTheGame) {
    ASSERT_NO_FATAL_FAILURE(Launch(Tty, ZOLTARI_BINARY, {80, 25}));
    ASSERT_NO_FATAL_FAILURE(ToMainMenu(Tty));
    ASSERT_TRUE(pty::Signal(Tty, GetParam().Signal));
    const pty::ExitStatus st = pty::WaitExit(Tty, 10s);
    EXPECT_EQ(st.How, pty::Ended::Signalled) << pty::Describe(st);
    EXPECT_EQ(st.Signal, GetParam().Signal) << pty::Describe(st);
    ExpectRestored();
}

INSTANTIATE_TEST_SUITE_P(Reliability, FatalSignal, testing::ValuesIn(FatalSignals()),
                         [](const testing::TestParamInfo<Fatal> &p) { return p.param.Name; });

// What the parent set to be ignored (nohup's SIGHUP, a background job's SIGINT) stays ignored.
TEST_F(Reliability, SignalsTheParentIgnoredStayIgnored) {
    ASSERT_NO_FATAL_FAILURE(Launch(Tty, ZOLTARI_BINARY, {80, 25}, {}, "trap '' HUP INT USR1 RTMIN; "));
    ASSERT_NO_FATAL_FAILURE(ToMainMenu(Tty));
    for (int sig : {SIGHUP, SIGINT, SIGUSR1, SIGRTMIN}) ASSERT_TRUE(pty::Signal(Tty, sig));
    const pty::ExitStatus st = pty::WaitExit(Tty, 500ms);
    ASSERT_EQ(st.How, pty::Ended::Running) << pty::Describe(st);
    pty::Type(Tty, "8"); // and it still plays
    EXPECT_TRUE(pty::WaitFor(Tty, "Sinulla ei ole tarpeeksi rahaa vinkin saamiseen!", 5s))
        << pty::Dump(pty::ScreenOf(Tty));
}

// A CPU-time limit reached while playing: `ulimit -t` sets the hard limit too, whose SIGKILL
// nothing could answer; the game ends by SIGXCPU instead, the terminal given back.
TEST_F(Reliability, ACpuTimeLimitGivesTheTerminalBack) {
    ASSERT_NO_FATAL_FAILURE(Launch(Tty, ZOLTARI_BINARY, {80, 25}, {}, "ulimit -t 2; "));
    ASSERT_NO_FATAL_FAILURE(ToMainMenu(Tty));
    for (const auto deadline = pty::Clock::now() + 60s; !Tty.ChildGone && pty::Clock::now() < deadline;)
        pty::Send(Tty, std::string(64, '8')); // a message each: the game's second of CPU time
    const pty::ExitStatus st = pty::WaitExit(Tty, 5s);
    EXPECT_EQ(st.How, pty::Ended::Signalled) << pty::Describe(st);
    EXPECT_EQ(st.Signal, SIGXCPU) << pty::Describe(st);
    ExpectRestored();
}

// ---------------------------------------------------------------------------------------------
// The terminal stops reading (a hung ssh, a frozen window) while the game writes a frame: a
// fatal signal still ends the game at once, and the terminal, once it reads again, is given back.

// The game's process is in a write(2) and stays there.
bool StuckInWrite(pid_t pid, bool &readable) {
    std::FILE *f = std::fopen(("/proc/" + std::to_string(pid) + "/syscall").c_str(), "r");
    readable = f != nullptr;
    if (f == nullptr) return false;
    long nr = -1;
    const bool read = std::fscanf(f, "%ld", &nr) == 1;
    std::fclose(f);
    return read && nr == SYS_write;
}

class StoppedReader : public Reliability, public testing::WithParamInterface<Fatal> {
  protected:
    // Ends within `limit`, waited for on a descriptor of the process, the terminal never read.
    pty::ExitStatus WaitExitUnread(pty::Millis limit) {
        const int ended = static_cast<int>(syscall(SYS_pidfd_open, Tty.Pid, 0));
        if (ended < 0) return Tty.Status;
        pollfd p{ended, POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(limit.count()));
        ::close(ended);
        int st = 0;
        if (ready > 0 && waitpid(Tty.Pid, &st, WNOHANG) == Tty.Pid) {
            if (WIFEXITED(st)) Tty.Status = {pty::Ended::Exited, WEXITSTATUS(st), 0};
            if (WIFSIGNALED(st)) Tty.Status = {pty::Ended::Signalled, 0, WTERMSIG(st)};
        }
        return Tty.Status;
    }
};

TEST_P(StoppedReader, ASignalStillEndsTheGameAtOnce) {
    ASSERT_NO_FATAL_FAILURE(Launch(Tty, ZOLTARI_BINARY, {80, 25}));
    ASSERT_NO_FATAL_FAILURE(ToMainMenu(Tty));
    // From here on nothing is read: every resize makes the game draw its screen again, until
    // the pty's buffer is full and the game waits in its write.
    bool stuck = false, readable = true;
    int samples = 0;
    for (int i = 0; i < 400 && samples < 3; ++i) {
        winsize ws{};
        ws.ws_col = 80;
        ws.ws_row = static_cast<unsigned short>(i % 2 == 0 ? 26 : 25);
        if (samples == 0) ioctl(Tty.Master, TIOCSWINSZ, &ws);
        usleep(20000);
        stuck = StuckInWrite(Tty.Pid, readable);
        if (!readable) GTEST_SKIP() << "/proc/<pid>/syscall cannot be read here";
        samples = stuck ? samples + 1 : 0;
    }
    ASSERT_TRUE(stuck) << "the game never filled the terminal's buffer";
    winsize back{};
    back.ws_col = 80;
    back.ws_row = 25;
    ioctl(Tty.Master, TIOCSWINSZ, &back);

    ASSERT_TRUE(pty::Signal(Tty, GetParam().Signal));
    const pty::ExitStatus st = WaitExitUnread(2s);
    ASSERT_EQ(st.How, pty::Ended::Signalled) << pty::Describe(st) << " 2 s after the signal";
    EXPECT_EQ(st.Signal, GetParam().Signal);
    pty::WaitExit(Tty, 5s); // the terminal reads again
    ExpectRestored();
}

INSTANTIATE_TEST_SUITE_P(Reliability, StoppedReader,
                         testing::Values(Fatal{"Sigterm", SIGTERM}, Fatal{"Sigint", SIGINT},
                                         Fatal{"Sighup", SIGHUP}),
                         [](const testing::TestParamInfo<Fatal> &p) { return p.param.Name; });

// ---------------------------------------------------------------------------------------------
// A terminal that says it is 30000 x 30000: the game keeps to the memory of its own 80 x 25
// (under an address-space limit far below a model of every cell), shows its screen in the
// middle, and plays on when the terminal comes back to 80 x 25.
TEST_F(Reliability, AHugeTerminalSizeCostsNoMemory) {
    ASSERT_NO_FATAL_FAILURE(Launch(Tty, ZOLTARI_BINARY, {80, 25}, {}, "ulimit -v 524288; "));
    ASSERT_NO_FATAL_FAILURE(ToMainMenu(Tty));
    winsize huge{};
    huge.ws_col = 30000;
    huge.ws_row = 30000;
    ioctl(Tty.Master, TIOCSWINSZ, &huge); // the harness's terminal stays 80 x 25: libvterm would not hold it
    const std::size_t before = Tty.Output.size();
    // The frame's top left cell, where the cursor goes first: row 14988, column 14961 (from 1).
    ASSERT_TRUE(pty::WaitUntil(
        Tty, [&] { return Tty.Output.find("\x1b[14988;14961H", before) != std::string::npos; }, 5s))
        << "no frame at the middle; " << LastBytes();
    ASSERT_TRUE(Settle(300ms));
    ASSERT_EQ(pty::WaitExit(Tty, 0ms).How, pty::Ended::Running) << pty::Describe(Tty.Status);
    pty::Resize(Tty, 80, 25);
    ASSERT_NO_FATAL_FAILURE(WaitMenu(Tty));
    pty::Type(Tty, "8");
    EXPECT_TRUE(pty::WaitFor(Tty, "Sinulla ei ole tarpeeksi rahaa vinkin saamiseen!", 5s))
        << pty::Dump(pty::ScreenOf(Tty));
}

// ---------------------------------------------------------------------------------------------
// Resize storms: the window changes size again and again, between 40 x 12 and 200 x 60, in
// bursts faster than the game can answer. After every burst the terminal shows the notice when
// it is too small and the whole game when it is large enough; at the end the screen is the one
// a fresh repaint gives, and the game plays on to a clean end.

struct Storm {
    const char *Name;
    Place Where;
    int StableRows; // the frame's rows that nothing changes meanwhile (the messages move)
};

void PrintTo(const Storm &storm, std::ostream *os) { *os << storm.Name; }

class ResizeStorm : public Reliability, public testing::WithParamInterface<Storm> {};

TEST_P(ResizeStorm, EndsOnTheScreenAFreshRepaintDraws) {
    const Storm &storm = GetParam();
    const int total = LongRun() ? 1000 : 150;
    ASSERT_NO_FATAL_FAILURE(Launch(Tty, ZOLTARI_BINARY, {80, 25}));
    ASSERT_NO_FATAL_FAILURE(ToMainMenu(Tty));
    if (storm.Where == Place::Shop) {
        ASSERT_NO_FATAL_FAILURE(ToShop());
    }
    if (storm.Where == Place::Story) {
        ASSERT_NO_FATAL_FAILURE(ToStory());
    }
    ASSERT_TRUE(Settle(100ms));
    const pty::Screen before = pty::ScreenOf(Tty);

    std::mt19937 rng(20261222);
    int done = 0, bursts = 0, small = 0;
    Size z{80, 25};
    const auto start = pty::Clock::now();
    while (done < total) {
        const int burst = std::min(total - done, 1 + static_cast<int>(rng() % 8));
        for (int i = 0; i < burst; ++i) {
            z = {40 + static_cast<int>(rng() % 161), 12 + static_cast<int>(rng() % 49)};
            pty::Resize(Tty, z.Cols, z.Rows);
            pty::Pump(Tty, 0ms);
        }
        done += burst;
        ++bursts;
        small += Fits(z) ? 0 : 1;
        const auto answered = [&] {
            const pty::Screen sc = pty::ScreenOf(Tty);
            if (!Fits(z)) return static_cast<bool>(NoticeShown(sc));
            return SameFrameRows(sc, FrameOffset(z), before, {0, 0}, storm.StableRows) &&
                   BlankAroundFrame(sc);
        };
        if (!pty::WaitUntil(Tty, answered, 5s)) {
            const pty::Screen sc = pty::ScreenOf(Tty);
            ADD_FAILURE()
                << "after " << done << " resizes, at " << z.Cols << " x " << z.Rows << ": "
                << (Fits(z) ? SameFrameRows(sc, FrameOffset(z), before, {0, 0}, storm.StableRows).message() +
                                  std::string(" ") + BlankAroundFrame(sc).message()
                            : NoticeShown(sc).message());
            return;
        }
    }
    const double seconds = std::chrono::duration<double>(pty::Clock::now() - start).count();
    std::cout << storm.Name << ": " << done << " resizes in " << bursts << " bursts (" << small
              << " ending too small), " << seconds << " s, game " << (Tty.ChildGone ? "gone" : "running")
              << "\n";
    RecordProperty("resizes", done);
    ASSERT_FALSE(Tty.ChildGone) << pty::Describe(Tty.Status);

    // The last size: the screen as it stands against a repaint from scratch (a SIGWINCH
    // without a change of size makes the game repaint everything).
    z = {120, 40};
    pty::Resize(Tty, z.Cols, z.Rows);
    ASSERT_TRUE(pty::WaitUntil(
        Tty,
        [&] {
            return static_cast<bool>(
                SameFrameRows(pty::ScreenOf(Tty), FrameOffset(z), before, {0, 0}, storm.StableRows));
        },
        5s));
    ASSERT_TRUE(Settle(100ms));
    const pty::Screen stormed = pty::ScreenOf(Tty);
    const std::size_t written = pty::BytesWritten(Tty);
    ASSERT_TRUE(pty::Signal(Tty, SIGWINCH));
    ASSERT_TRUE(pty::WaitUntil(
        Tty, [&] { return pty::BytesWritten(Tty) > written; }, 5s));
    ASSERT_TRUE(Settle(100ms));
    const pty::Screen repainted = pty::ScreenOf(Tty);
    EXPECT_TRUE(SameFrameRows(stormed, FrameOffset(z), repainted, FrameOffset(z), storm.StableRows));
    EXPECT_TRUE(BlankAroundFrame(stormed));
    if (storm.Where == Place::MainMenu) {
        // A new game started at this size draws the very same screen, cell for cell.
        pty::Session fresh;
        ASSERT_NO_FATAL_FAILURE(Launch(fresh, ZOLTARI_BINARY, z));
        ASSERT_NO_FATAL_FAILURE(ToMainMenu(fresh, FrameOffset(z)));
        const auto same = [&] {
            return SameFrameRows(stormed, FrameOffset(z), pty::ScreenOf(fresh), FrameOffset(z), 25);
        };
        pty::WaitUntil(
            fresh, [&] { return static_cast<bool>(same()); }, 5s);
        EXPECT_TRUE(same());
        pty::Close(fresh);
    }

    // And the game goes on to a clean end.
    if (storm.Where == Place::Shop) {
        pty::Press(Tty, pty::Key::Esc);
        ASSERT_NO_FATAL_FAILURE(WaitMenu(Tty, FrameOffset(z)));
    }
    if (storm.Where != Place::Story) pty::Press(Tty, pty::Key::Esc);
    const pty::ExitStatus st = FinishWithKeys();
    EXPECT_EQ(st.How, pty::Ended::Exited) << pty::Describe(st);
    EXPECT_EQ(st.Code, 0);
    ExpectRestored();
}

const std::vector<Storm> Storms = {
    {"MainMenu", Place::MainMenu, 25},
    {"Shop", Place::Shop, 19},
    {"Story", Place::Story, 19},
};

INSTANTIATE_TEST_SUITE_P(Reliability, ResizeStorm, testing::ValuesIn(Storms),
                         [](const testing::TestParamInfo<Storm> &p) { return std::string(p.param.Name); });

// ---------------------------------------------------------------------------------------------
// Floods: random bytes into the game's terminal. Esc and '1' are left out, so the game stays
// on its main menu (Esc would end it, '1' open the shop), and so are the bytes the terminal
// turns into signals: Ctrl-C, Ctrl-Z and Ctrl-backslash (0x03, 0x1A, 0x1C). Everything else goes in, invalid
// UTF-8 and all. On the main menu, with no ware and 500 markkaa, every key but 2 to 7 calls for
// one message on the bottom row, and the six message rows show the last six.
//
// Two runs: one as fast as the game takes the bytes, in bursts of 4000 (one write each, less
// than the terminal's input buffer holds), where the game draws only when it waits, so the frames
// of keys that have more keys behind them never show and only the last messages of each burst can
// be seen; and one that feeds the
// bytes in pieces of at most six messages, so that every message of every key is seen. A third
// fills the keyboard buffer on purpose, to see that the keys behind it wait in order.

std::vector<std::uint8_t> RandomFlood(std::mt19937 &rng, std::size_t n) {
    std::vector<std::uint8_t> bytes;
    while (bytes.size() < n) {
        const auto b = static_cast<std::uint8_t>(rng());
        if (b != 0x1B && b != '1' && b != 0x03 && b != 0x1A && b != 0x1C) bytes.push_back(b);
    }
    return bytes;
}

// What the main menu says to a key when no ware is held and the money is 500.
bool MessageFor(KeyCode key, std::string &text) {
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
    std::size_t End;
    bool IsKey;
    KeyCode Key;
};

// The bytes decoded as the platform does when they all arrive together, the last unfinished
// sequence dropped once the escape delay has passed after it.
std::vector<Step> StepsOf(std::span<const std::uint8_t> bytes) {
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
    static constexpr int FirstMessageRow = 19, MessageRows = 6;
    std::vector<std::string> Said; // every message the keys so far call for
    std::size_t Keys = 0;

    void Take(const Step &step) {
        if (!step.IsKey) return;
        ++Keys;
        if (std::string text; MessageFor(step.Key, text)) Said.push_back(text);
    }

    // The message rows hold the last messages called for, each in a message colour, and the
    // main menu is still there above them.
    testing::AssertionResult MessagesShown(const pty::Screen &sc) const {
        for (int i = 0; i < MessageRows; ++i) {
            const std::size_t back = static_cast<std::size_t>(MessageRows - 1 - i);
            const std::string expected = back < Said.size() ? Said[Said.size() - 1 - back] : "";
            if (auto r = e2e::RowIs(sc, FirstMessageRow + i, 0, expected); !r)
                return r << " (" << Said.size() << " messages so far)";
            if (auto r = e2e::MessageColour(sc, FirstMessageRow + i, expected); !expected.empty() && !r)
                return r;
        }
        return e2e::RowIs(sc, 10, 0, MenuTitle);
    }

    void SendBytes(std::span<const std::uint8_t> bytes) {
        pty::Send(Tty, std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
    }

    // Still answering at once, its money untouched, and it ends cleanly.
    void ExpectCleanEnd() {
        const std::string probe = "a8";
        for (const Step &step : StepsOf({reinterpret_cast<const std::uint8_t *>(probe.data()), probe.size()}))
            Take(step);
        pty::Type(Tty, probe);
        EXPECT_TRUE(pty::WaitUntil(
            Tty, [&] { return static_cast<bool>(MessagesShown(pty::ScreenOf(Tty))); }, 2s))
            << MessagesShown(pty::ScreenOf(Tty)).message();
        EXPECT_TRUE(e2e::RowIs(pty::ScreenOf(Tty), 4, 0, "  MoN3Y...: 500 markkaa"));
        ASSERT_NO_FATAL_FAILURE(ToStory());
        const pty::ExitStatus st = FinishWithKeys();
        EXPECT_EQ(st.How, pty::Ended::Exited) << pty::Describe(st);
        EXPECT_EQ(st.Code, 0);
        const std::string money = "Rahhaa...........: 500 markkaa";
        EXPECT_TRUE(e2e::RowIs(Tty.LastAltScreen, 2, e2e::Centred(money), money));
        ExpectRestored();
    }
};

TEST_F(Flood, AsFastAsTheGameTakesIt) {
    const std::size_t total = LongRun() ? 1u << 20 : 1u << 16;
    constexpr std::size_t burstSize = 4000;
    ASSERT_NO_FATAL_FAILURE(Launch(Tty, ZOLTARI_BINARY, {80, 25}));
    ASSERT_NO_FATAL_FAILURE(ToMainMenu(Tty));

    std::mt19937 rng(1993);
    std::size_t sent = 0;
    double slowest = 0;
    const auto start = pty::Clock::now();
    while (sent < total) {
        const std::vector<std::uint8_t> burst = RandomFlood(rng, std::min(burstSize, total - sent));
        for (const Step &step : StepsOf(burst)) Take(step);
        const auto t0 = pty::Clock::now();
        SendBytes(burst);
        ASSERT_TRUE(Settle(100ms)) << "the game did not take a burst in 30 s, after " << sent << " bytes";
        slowest = std::max(slowest, std::chrono::duration<double>(pty::Clock::now() - t0).count() - 0.1);
        sent += burst.size();
        ASSERT_FALSE(Tty.ChildGone) << pty::Describe(Tty.Status);
        ASSERT_TRUE(pty::WaitUntil(
            Tty, [&] { return static_cast<bool>(MessagesShown(pty::ScreenOf(Tty))); }, 10s))
            << "after " << sent << " bytes: " << MessagesShown(pty::ScreenOf(Tty)).message();
    }
    const double seconds = std::chrono::duration<double>(pty::Clock::now() - start).count();
    std::cout << "flood: " << sent << " bytes, " << Keys << " keys, " << Said.size() << " messages in "
              << seconds << " s (with 0.1 s of quiet after each burst); the slowest burst of " << burstSize
              << " bytes was answered in " << slowest << " s\n";
    RecordProperty("bytes", static_cast<int>(sent));
    RecordProperty("keys", static_cast<int>(Keys));
    ExpectCleanEnd();
}

TEST_F(Flood, EveryKeyIsAnswered) {
    const std::size_t total = LongRun() ? 1u << 20 : 1u << 16;
    ASSERT_NO_FATAL_FAILURE(Launch(Tty, ZOLTARI_BINARY, {80, 25}));
    ASSERT_NO_FATAL_FAILURE(ToMainMenu(Tty));

    std::mt19937 rng(2024);
    const std::vector<std::uint8_t> flood = RandomFlood(rng, total);
    const std::vector<Step> steps = StepsOf(flood);
    // Pieces end between two steps, so no sequence is ever cut; each calls for at most six
    // messages, all of which the message rows then show.
    std::size_t begin = 0, next = 0, pieces = 0;
    const auto start = pty::Clock::now();
    while (next < steps.size()) {
        int messages = 0;
        for (; next < steps.size(); ++next) {
            std::string text;
            const bool speaks = steps[next].IsKey && MessageFor(steps[next].Key, text);
            if (speaks && messages == MessageRows) break;
            messages += speaks ? 1 : 0;
            Take(steps[next]);
        }
        const std::size_t end = steps[next - 1].End;
        SendBytes(std::span(flood).subspan(begin, end - begin));
        begin = end;
        ++pieces;
        ASSERT_TRUE(pty::WaitUntil(
            Tty, [&] { return static_cast<bool>(MessagesShown(pty::ScreenOf(Tty))); }, 5s))
            << "after " << begin << " bytes: " << MessagesShown(pty::ScreenOf(Tty)).message();
    }
    const double seconds = std::chrono::duration<double>(pty::Clock::now() - start).count();
    std::cout << "flood, every key seen: " << begin << " bytes in " << pieces << " pieces, " << Keys
              << " keys, " << Said.size() << " messages, all shown, in " << seconds << " s\n";
    ASSERT_TRUE(Settle(100ms));
    ASSERT_TRUE(MessagesShown(pty::ScreenOf(Tty)));
    ExpectCleanEnd();
}

// Far more keys at once than the keyboard buffer holds (the game stopped meanwhile, so that
// they all wait in the terminal): the game takes them in order, none lost.
TEST_F(Flood, KeysWaitInOrderWhileTheKeyboardBufferIsFull) {
    ASSERT_NO_FATAL_FAILURE(Launch(Tty, ZOLTARI_BINARY, {80, 25}));
    ASSERT_NO_FATAL_FAILURE(ToMainMenu(Tty));
    std::string bytes;
    for (char letter : std::string("abcdef")) bytes += letter + std::string(200, '2'); // 2 says nothing
    for (const Step &step : StepsOf({reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size()}))
        Take(step);
    ASSERT_EQ(Said.size(), 6u);
    ASSERT_TRUE(pty::Signal(Tty, SIGSTOP));
    pty::Send(Tty, bytes);
    ASSERT_TRUE(pty::Signal(Tty, SIGCONT));
    EXPECT_TRUE(pty::WaitUntil(
        Tty, [&] { return static_cast<bool>(MessagesShown(pty::ScreenOf(Tty))); }, 5s))
        << MessagesShown(pty::ScreenOf(Tty)).message();
    ASSERT_TRUE(Settle(100ms));
    EXPECT_TRUE(MessagesShown(pty::ScreenOf(Tty)));
    ExpectCleanEnd();
}

} // namespace

#endif
