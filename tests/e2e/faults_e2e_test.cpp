// The real binary where a slip would go unseen by the other tests: keys typed while the game is
// paused, the cursor on the way out after the notice, and Ctrl-Z with fg in a real shell.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <string>
#include <vector>

#include "tests/e2e/screen_checks.h"
#include "tools/pty/pty_harness.h"

namespace {

using namespace std::chrono_literals;
using namespace e2e;

constexpr char MenuTitle[] = "Päävalikko - Mitä teet nyt?";
constexpr char ShopLast[] = " [ESC] Poistuu.";
constexpr char NoTip[] = "Sinulla ei ole tarpeeksi rahaa vinkin saamiseen!";

class Faults : public SessionTest {
  protected:
    std::vector<std::string> Env() const {
        return {"TERM=xterm-256color", "LANG=C.UTF-8", "ESCDELAY=25", "HOME=" + Dir.string(),
                "XDG_DATA_HOME=" + (Dir / "data").string()};
    }

    void Launch() {
        pty::Options o;
        o.Argv = {ZOLTARI_BINARY};
        o.Env = Env();
        o.Cwd = Dir.string();
        std::string error;
        ASSERT_TRUE(pty::Start(Tty, o, error)) << error;
        ASSERT_TRUE(pty::WaitFor(Tty, "- VERSIO 1.00 FINAL -", 10s, 21)) << pty::Dump(pty::ScreenOf(Tty));
        pty::Type(Tty, " ");
        ASSERT_TRUE(WaitRow(10, MenuTitle));
    }

    bool WaitRow(int row, std::string_view text, pty::Millis timeout = 5s) {
        return pty::WaitUntil(
            Tty, [&] { return pty::RowText(pty::ScreenOf(Tty), row).rfind(text, 0) == 0; }, timeout);
    }

    bool WaitNotice() {
        return pty::WaitUntil(
            Tty, [&] { return pty::Contains(pty::ScreenOf(Tty), "Peli odottaa,"); }, 5s);
    }

    // What the game wrote last, escapes made readable, for failure messages.
    std::string LastBytes() const {
        const std::string tail =
            Tty.Output.substr(Tty.Output.size() - std::min<std::size_t>(Tty.Output.size(), 200));
        std::string shown;
        for (char c : tail) shown += c == '\x1b' ? std::string("\\e") : std::string(1, c);
        return shown;
    }
};

// The player could not see what those keys would do: the '1' typed while paused must not open
// the shop, even when the game reads it in the very wake-up that ends the pause. The game is
// held stopped so that the key and the resize are both waiting when it runs again.
TEST_F(Faults, KeysReadWithTheResizeThatEndsThePauseAreDropped) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    pty::Resize(Tty, 80, 24);
    ASSERT_TRUE(WaitNotice()) << pty::Dump(pty::ScreenOf(Tty));

    ASSERT_TRUE(pty::Signal(Tty, SIGSTOP));
    pty::Type(Tty, "1");
    pty::Pump(Tty, 100ms); // the pty takes the key while the game cannot read it
    pty::Resize(Tty, 80, 25);
    ASSERT_TRUE(pty::Signal(Tty, SIGCONT));

    ASSERT_TRUE(WaitRow(10, MenuTitle)) << pty::Dump(pty::ScreenOf(Tty));
    EXPECT_FALSE(WaitRow(17, ShopLast, 1500ms)) << "the key typed while paused opened the shop";
    // And keys typed now count.
    pty::Type(Tty, "1");
    EXPECT_TRUE(WaitRow(17, ShopLast)) << pty::Dump(pty::ScreenOf(Tty));
}

// The notice hides the cursor; a way out taken while it shows must show it again. libvterm's
// reset on leaving the alternate screen would show it anyway, so the game's own bytes are what
// is checked.
class FaultsWayOut : public Faults, public testing::WithParamInterface<std::string> {};

TEST_P(FaultsWayOut, DuringTheNoticeShowsTheCursor) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    pty::Resize(Tty, 70, 25);
    ASSERT_TRUE(WaitNotice());
    if (GetParam() == "CtrlC")
        pty::Type(Tty, "\x03");
    else
        ASSERT_TRUE(pty::Signal(Tty, SIGTERM));
    const pty::ExitStatus st = pty::WaitExit(Tty, 5s);
    ASSERT_NE(st.How, pty::Ended::Running);

    const std::size_t hidden = Tty.Output.rfind("\x1b[?25l"), shown = Tty.Output.rfind("\x1b[?25h");
    ASSERT_NE(hidden, std::string::npos) << "the notice never hid the cursor";
    EXPECT_TRUE(shown != std::string::npos && shown > hidden)
        << "the cursor is left hidden; the game's last bytes: " << LastBytes();
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultsWayOut, testing::Values("CtrlC", "SIGTERM"),
                         [](const auto &param) { return param.param; });

// Ctrl-Z stops the game and gives bash its prompt; fg brings it back in its own modes, where a
// key acts at once and is not echoed.
TEST_F(Faults, CtrlZStopsTheGameAndFgBringsItBackWithItsModes) {
    pty::Options o;
    o.Argv = {"bash", "--norc", "--noprofile", "-i"};
    o.Env = Env();
    o.Env.push_back("PS1=$ ");
    o.Cwd = Dir.string();
    std::string error;
    ASSERT_TRUE(pty::Start(Tty, o, error)) << error;
    ASSERT_TRUE(pty::WaitFor(Tty, "$ ", 10s)) << pty::Dump(pty::ScreenOf(Tty));
    pty::Type(Tty, std::string("'") + ZOLTARI_BINARY + "'\r");
    ASSERT_TRUE(pty::WaitFor(Tty, "- VERSIO 1.00 FINAL -", 10s, 21)) << pty::Dump(pty::ScreenOf(Tty));
    pty::Type(Tty, " ");
    ASSERT_TRUE(WaitRow(10, MenuTitle));

    pty::Type(Tty, "\x1a");
    ASSERT_TRUE(pty::WaitUntil(
        Tty, [&] { return !Tty.AltScreen && pty::Contains(pty::ScreenOf(Tty), "Stopped"); }, 5s))
        << "the game did not stop\n"
        << pty::Dump(pty::ScreenOf(Tty));

    pty::Type(Tty, "fg\r");
    ASSERT_TRUE(pty::WaitUntil(
        Tty, [&] { return Tty.AltScreen; }, 5s))
        << pty::Dump(pty::ScreenOf(Tty));
    pty::Type(Tty, "8"); // no Enter: in the shell's modes it would wait, echoed
    EXPECT_TRUE(pty::WaitFor(Tty, NoTip, 5s, 24)) << pty::Dump(pty::ScreenOf(Tty));
    const termios modes = pty::Modes(Tty);
    EXPECT_EQ(modes.c_lflag & static_cast<tcflag_t>(ICANON | ECHO), 0u) << pty::SttyString(modes);
    EXPECT_TRUE(RowIs(pty::ScreenOf(Tty), 10, 0, MenuTitle));

    // Ctrl-C ends it; bash then takes the terminal back.
    pty::Type(Tty, "\x03");
    EXPECT_TRUE(pty::WaitUntil(
        Tty, [&] { return !Tty.AltScreen; }, 5s));
}

} // namespace
