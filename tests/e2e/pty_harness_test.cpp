// The harness itself, against small shell programs whose behaviour is known.
#include "tools/pty/pty_harness.h"

#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using pty::Millis;

// Each test drives one child on its own pseudo-terminal through Tty. A test that wants a second
// child must call Close before it calls Run again, as the modes and alternate screen tests do,
// because both children use the same session.
class Pty : public testing::Test {
  protected:
    pty::Session Tty;

    // GoogleTest calls this after a failed ASSERT too, so a child still blocked in its read does
    // not outlive its test.
    void TearDown() override { pty::Close(Tty); }

    // A failed ASSERT returns from this helper only, and the calling test runs on unless it checks
    // for a fatal failure itself.
    void Run(const std::string &script, int cols = 80, int rows = 25, const std::string &cwd = "") {
        pty::Options o;
        o.Argv = {"/bin/sh", "-c", script};
        // ChildGetsATerminalTheEnvironmentAndTheDirectory expects exactly these values and an
        // unset HOME, so a HOME added here would fail it.
        o.Env = {"TERM=xterm-256color", "LANG=C.UTF-8"};
        o.Cols = cols;
        o.Rows = rows;
        o.Cwd = cwd;
        std::string error;
        ASSERT_TRUE(pty::Start(Tty, o, error)) << error;
    }

    // The program prints "ready" once it has set itself up.
    void RunReady(const std::string &script) {
        Run(script);
        ASSERT_TRUE(pty::WaitFor(Tty, "ready", 5s)) << pty::Dump(pty::ScreenOf(Tty));
    }
};

TEST_F(Pty, ReadsTextAndColoursAndTheExitCode) {
    // The read keeps the child alive while the screen is inspected; Enter lets it go on to exit 3.
    RunReady(R"(printf "ready\r\n\033[31mhi\033[0m"; read x; exit 3)");
    // "ready" and "hi" may come in separate reads, so seeing the first does not prove that the
    // second is on the screen.
    ASSERT_TRUE(pty::WaitFor(Tty, "hi", 5s, 1));
    const pty::Screen sc = pty::ScreenOf(Tty);
    EXPECT_EQ(pty::RowTrimmed(sc, 1), "hi");
    const pty::Cell &h = pty::CellAt(sc, 1, 0);
    EXPECT_EQ(h.Glyph, "h");
    EXPECT_EQ(h.FgIndex, 1); // ANSI red
    EXPECT_FALSE(h.FgDefault);
    EXPECT_TRUE(h.BgDefault);
    EXPECT_EQ(pty::PcFg(h), pty::Red);
    EXPECT_EQ(pty::PcBg(h), pty::Black);
    const pty::Cell &after = pty::CellAt(sc, 1, 2); // untouched: default colours
    EXPECT_EQ(after.Glyph, " ");
    EXPECT_EQ(pty::PcFg(after), pty::LightGrey);
    // "hi" fills columns 0 and 1 of row 1, which leaves the cursor at column 2. The copy was taken
    // before Enter, whose echo could move the cursor.
    EXPECT_EQ(sc.Cursor, (pty::Pos{1, 2}));

    pty::Press(Tty, pty::Key::Enter);
    const pty::ExitStatus st = pty::WaitExit(Tty, 5s);
    EXPECT_EQ(st.How, pty::Ended::Exited) << pty::Describe(st);
    EXPECT_EQ(st.Code, 3);
}

// Sgr is what stands between ESC [ and m. FgIndex is the index as sent, or -1 when the foreground
// is the default or a truecolour. Fg and Bg are the PC colours after bold and reverse are applied:
// "7;32" keeps index 2 but shows black on green.
struct ColourCase {
    const char *Sgr;
    int FgIndex;
    int Fg, Bg;
    bool Bold, Blink, Reverse;
};

TEST_F(Pty, ColoursMapToThePcPalette) {
    // Case i is drawn at column i of row 0, and the truecolour check after the loop names column 7
    // outright, so new cases belong at the end.
    const std::vector<ColourCase> cases = {
        {"31", 1, pty::Red, pty::Black, false, false, false},
        {"33", 3, pty::Brown, pty::Black, false, false, false},
        {"1;33", 3, pty::Yellow, pty::Black, true, false, false}, // 8 colours: bright is bold + base
        {"1;34", 4, pty::LightBlue, pty::Black, true, false, false},
        {"94", 12, pty::LightBlue, pty::Black, false, false, false},
        {"1", -1, pty::White, pty::Black, true, false, false},
        {"38;5;227;48;5;19", 227, pty::Yellow, pty::Blue, false, false, false},
        {"38;2;170;85;0", -1, pty::Brown, pty::Black, false, false, false},
        {"7;32", 2, pty::Black, pty::Green, false, false, true},
        {"5;37;44", 7, pty::LightGrey, pty::Blue, false, true, false},
    };
    // The 256-colour indices that stand for the PC colours 0..15.
    const int pc256[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};

    // The doubled backslashes leave \033 for the shell's printf to turn into Esc. The first case
    // becomes \033[31mX\033[0m; the reset keeps one case's attributes out of the next.
    std::string script = "printf '";
    for (const ColourCase &c : cases) script += std::string("\\033[") + c.Sgr + "mX\\033[0m";
    script += "\\r\\n";
    for (int idx : pc256)
        script += "\\033[38;5;" + std::to_string(idx) + ";48;5;" + std::to_string(idx) + "mY";
    script += "\\033[0m\\r\\nready'; read x";
    RunReady(script);
    const pty::Screen sc = pty::ScreenOf(Tty);

    for (std::size_t i = 0; i < cases.size(); ++i) {
        const ColourCase &c = cases[i];
        const pty::Cell &cl = pty::CellAt(sc, 0, static_cast<int>(i));
        SCOPED_TRACE(std::string("SGR ") + c.Sgr);
        EXPECT_EQ(cl.Glyph, "X");
        EXPECT_EQ(cl.FgIndex, c.FgIndex);
        // Names are compared instead of numbers so that a failure says which colours differ.
        EXPECT_STREQ(pty::VgaName(pty::PcFg(cl)), pty::VgaName(c.Fg));
        EXPECT_STREQ(pty::VgaName(pty::PcBg(cl)), pty::VgaName(c.Bg));
        EXPECT_EQ(cl.Bold, c.Bold);
        EXPECT_EQ(cl.Blink, c.Blink);
        EXPECT_EQ(cl.Reverse, c.Reverse);
    }
    EXPECT_EQ(pty::CellAt(sc, 0, 7).Fg, (pty::Rgb{170, 85, 0})); // truecolour comes through exactly
    // Each Y has the same index as foreground and background, so both mappings are checked at
    // once: column 14 holds index 227 and must give PC colour 14 twice.
    for (int pc = 0; pc < 16; ++pc) {
        const pty::Cell &cl = pty::CellAt(sc, 1, pc);
        SCOPED_TRACE("index " + std::to_string(pc256[pc]));
        EXPECT_EQ(cl.FgIndex, pc256[pc]);
        EXPECT_EQ(cl.BgIndex, pc256[pc]);
        EXPECT_EQ(pty::PcFg(cl), pc);
        EXPECT_EQ(pty::PcBg(cl), pc);
    }
}

TEST_F(Pty, Utf8GlyphsAndColumns) {
    // The columns are: three single-width glyphs at 0 to 2, a space at 3, x at 4, the double-width
    // character at 5 and 6, y at 7. Counted in bytes, x would be at 9.
    RunReady("printf '\\342\\226\\240\\342\\210\\231\\303\\244 x\\346\\274\\242y\\r\\nready'; read x");
    const pty::Screen sc = pty::ScreenOf(Tty);
    EXPECT_EQ(pty::CellAt(sc, 0, 0).Glyph, "\u25A0");
    EXPECT_EQ(pty::CellAt(sc, 0, 1).Glyph, "\u2219");
    EXPECT_EQ(pty::CellAt(sc, 0, 2).Glyph, "ä");
    EXPECT_EQ(pty::CellAt(sc, 0, 5).Width, 2);
    EXPECT_EQ(pty::RowTrimmed(sc, 0), "\u25A0\u2219ä x\u6F22y");
    EXPECT_EQ(pty::FindInRow(sc, 0, "x"), 4); // columns, not bytes
    EXPECT_EQ(pty::FindInRow(sc, 0, "y"), 7); // after a double-width character
    EXPECT_EQ(pty::FindInRow(sc, 0, "zz"), -1);
}

// In the table below the two forms differ just for Up, Left and Home, where 1b5b becomes 1b4f; the
// other keys must ignore the mode.
struct KeyCase {
    pty::Key Key;
    const char *Normal;      // as hex bytes
    const char *Application; // after ESC [ ? 1 h (what ncurses' keypad mode asks for)
};

// With the cursor keys in their normal mode, and in application mode.
class PtyKeys : public Pty, public testing::WithParamInterface<bool> {};

TEST_P(PtyKeys, AreSentAsATerminalSendsThem) {
    const std::vector<KeyCase> keys = {
        {pty::Key::Esc, "1b", "1b"},
        {pty::Key::Enter, "0d", "0d"},
        {pty::Key::Tab, "09", "09"},
        {pty::Key::Backspace, "7f", "7f"},
        {pty::Key::Up, "1b5b41", "1b4f41"},
        {pty::Key::Left, "1b5b44", "1b4f44"},
        {pty::Key::Home, "1b5b48", "1b4f48"},
        {pty::Key::Delete, "1b5b337e", "1b5b337e"},
        {pty::Key::PageDown, "1b5b367e", "1b5b367e"},
        {pty::Key::F1, "1b4f50", "1b4f50"},
        {pty::Key::F5, "1b5b31357e", "1b5b31357e"},
    };
    const bool app = GetParam();
    std::string expected;
    for (const KeyCase &k : keys) expected += app ? k.Application : k.Normal;
    expected += "386120c3a4"; // "8a ä", typed
    // Raw mode and the cursor key mode are set before "ready", so no key is echoed, line-edited or
    // encoded for the wrong mode. Two hex digits make a byte: the keys give 29 bytes and the text
    // 5, so head waits for 34. The 68 digits and two brackets fit the 80 columns; more than 39
    // bytes would wrap the row and break the comparison.
    RunReady(std::string("stty raw -echo; ") + (app ? "printf '\\033[?1h'; " : "") +
             "printf 'ready\\r\\n'; " + "x=$(head -c " + std::to_string(expected.size() / 2) +
             " | od -An -tx1 -v | tr -d ' \\n'); printf '<%s>\\r\\n' \"$x\"; read y");
    for (const KeyCase &k : keys) pty::Press(Tty, k.Key);
    pty::Type(Tty, "8a ä");
    // The closing bracket is printed last, so the whole dump is on the row once it shows.
    ASSERT_TRUE(pty::WaitFor(Tty, ">", 5s, 1)) << pty::Dump(pty::ScreenOf(Tty));
    EXPECT_EQ(pty::RowTrimmed(pty::ScreenOf(Tty), 1), "<" + expected + ">");
}

INSTANTIATE_TEST_SUITE_P(Pty, PtyKeys, testing::Bool(), [](const testing::TestParamInfo<bool> &p) {
    return std::string(p.param ? "ApplicationCursorKeys" : "NormalCursorKeys");
});

TEST_F(Pty, WaitsForTextWithATimeout) {
    Run("printf 'one\\r\\ntwo\\r\\n'; sleep 0.3; printf three; read x");
    EXPECT_TRUE(pty::WaitFor(Tty, "two", 5s, 1));
    auto t0 = pty::Clock::now();
    // "two" stands on row 1, so a search of row 0 cannot succeed and has to use up its whole
    // timeout.
    EXPECT_FALSE(pty::WaitFor(Tty, "two", 200ms, 0));
    const auto waited = pty::Clock::now() - t0;
    EXPECT_GE(waited, 200ms);
    EXPECT_LT(waited, 1s);
    // "three" comes later: waiting pumps the pty meanwhile.
    EXPECT_TRUE(pty::WaitFor(Tty, "three", 5s));
    EXPECT_EQ(pty::FindInRow(pty::ScreenOf(Tty), 2, "three"), 0);
}

TEST_F(Pty, ResizeChangesThePtyAndTheScreen) {
    // A shell holds a trap back until its foreground command ends, but a trapped signal interrupts
    // wait at once; hence the sleep in the background. The trap is set before "ready", so the
    // resize cannot come too early for it.
    RunReady(
        R"(trap 'stty size; printf "\033[30;100HZ"' WINCH; printf 'ready\r\n'; while :; do sleep 1 & wait $!; done)");
    // Resize takes columns first, while stty size prints rows first: "30 100". The Z goes to row
    // 30, column 100 counted from 1, which is cell 29, 99; a screen still at its old size could
    // not hold it there.
    pty::Resize(Tty, 100, 30);
    ASSERT_TRUE(pty::WaitFor(Tty, "30 100", 5s)) << pty::Dump(pty::ScreenOf(Tty));
    ASSERT_TRUE(pty::WaitFor(Tty, "Z", 5s, 29));
    const pty::Screen sc = pty::ScreenOf(Tty);
    EXPECT_EQ(sc.Cols, 100);
    EXPECT_EQ(sc.Rows, 30);
    EXPECT_EQ(pty::CellAt(sc, 29, 99).Glyph, "Z");
}

struct EndCase {
    const char *Name;
    const char *Script;
    int SendSignal; // 0: none
    pty::Ended How;
    int Value; // exit code or signal
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of EndCase.
void PrintTo(const EndCase &c, std::ostream *os) { *os << c.Name; }

class PtyEnd : public Pty, public testing::WithParamInterface<EndCase> {};

TEST_P(PtyEnd, IsReportedAsTheChildEnded) {
    const EndCase &c = GetParam();
    Run(c.Script);
    if (c.SendSignal) {
        // The signal should meet a shell waiting in its read, not one still starting up.
        ASSERT_TRUE(pty::WaitFor(Tty, "ready", 5s));
        EXPECT_TRUE(pty::Signal(Tty, c.SendSignal));
    }
    const pty::ExitStatus st = pty::WaitExit(Tty, 5s);
    EXPECT_EQ(st.How, c.How) << pty::Describe(st);
    EXPECT_EQ(st.How == pty::Ended::Exited ? st.Code : st.Signal, c.Value) << pty::Describe(st);
    EXPECT_TRUE(Tty.ChildGone);
}

INSTANTIATE_TEST_SUITE_P(
    Pty, PtyEnd,
    testing::Values(EndCase{"ExitZero", "exit 0", 0, pty::Ended::Exited, 0},
                    EndCase{"Exit42", "exit 42", 0, pty::Ended::Exited, 42},
                    EndCase{"KilledByItself", "kill -KILL $$", 0, pty::Ended::Signalled, SIGKILL},
                    EndCase{"Sigterm", "printf ready; read x", SIGTERM, pty::Ended::Signalled, SIGTERM},
                    EndCase{"Sighup", "printf ready; read x", SIGHUP, pty::Ended::Signalled, SIGHUP}),
    [](const testing::TestParamInfo<EndCase> &p) { return std::string(p.param.Name); });

TEST_F(Pty, WaitExitTimesOutWhileTheChildRuns) {
    RunReady("printf ready; read x");
    const auto t0 = pty::Clock::now();
    const pty::ExitStatus st = pty::WaitExit(Tty, 150ms);
    EXPECT_EQ(st.How, pty::Ended::Running);
    EXPECT_GE(pty::Clock::now() - t0, 150ms);
    EXPECT_EQ(pty::Describe(st), "still running");
}

TEST_F(Pty, ModesMatchSttyAndShowWhatChanged) {
    Run("stty -g", 200); // wide enough for the whole line
    // Once the child has ended, its complete output is on the screen and the modes it left can be
    // compared.
    ASSERT_EQ(pty::WaitExit(Tty, 5s).How, pty::Ended::Exited);
    // The shell's own view of the modes before anything touched them.
    EXPECT_EQ(pty::RowTrimmed(pty::ScreenOf(Tty), 0), pty::SttyString(Tty.ModesBefore));
    EXPECT_EQ(pty::ModesDiff(Tty.ModesBefore, pty::Modes(Tty)), "");
    pty::Close(Tty);

    Run("stty raw -echo");
    ASSERT_EQ(pty::WaitExit(Tty, 5s).How, pty::Ended::Exited);
    // Modes belong to the terminal and not to the process, so what stty set is still there after
    // it has exited.
    const std::string diff = pty::ModesDiff(Tty.ModesBefore, pty::Modes(Tty));
    EXPECT_NE(diff.find(" -icanon"), std::string::npos) << diff;
    EXPECT_NE(diff.find(" -echo"), std::string::npos) << diff;
    EXPECT_NE(diff.find(" -opost"), std::string::npos) << diff;
}

TEST_F(Pty, CountsBytesAndStampsReads) {
    Run("printf abcdef; sleep 0.3; printf gh");
    ASSERT_EQ(pty::WaitExit(Tty, 5s).How, pty::Ended::Exited);
    EXPECT_EQ(Tty.Output, "abcdefgh");
    EXPECT_EQ(pty::BytesWritten(Tty), 8u);
    // The pause splits the output into at least two reads, of 6 and 2 bytes if neither is split
    // further; the sum shows that no byte is lost or counted twice.
    ASSERT_GE(Tty.Reads.size(), 2u);
    std::size_t sum = 0;
    for (const pty::ReadStamp &r : Tty.Reads) sum += r.Bytes;
    EXPECT_EQ(sum, 8u);
    EXPECT_GE(Tty.Reads.front().When, Tty.Started);
    // The limit lies 50 ms under the child's pause of 300 ms, since a late first read shortens the
    // measured gap.
    EXPECT_GE(Tty.Reads.back().When - Tty.Reads.front().When, 250ms);
}

TEST_F(Pty, AlternateScreenAndCursorVisibility) {
    RunReady(
        R"(printf 'main\r\n\033[?1049h\033[?25lalt ready'; read x; printf '\033[?1049l\033[?25h'; read y)");
    pty::Screen sc = pty::ScreenOf(Tty);
    EXPECT_TRUE(sc.AltScreen);
    EXPECT_FALSE(sc.CursorVisible);
    EXPECT_FALSE(pty::Contains(sc, "main"));

    pty::Press(Tty, pty::Key::Enter);
    // This looks at the live session, because sc is a copy and would never change.
    ASSERT_TRUE(pty::WaitUntil(
        Tty, [&] { return !Tty.AltScreen; }, 5s));
    sc = pty::ScreenOf(Tty);
    EXPECT_TRUE(sc.CursorVisible);
    EXPECT_EQ(pty::RowTrimmed(sc, 0), "main");
    EXPECT_EQ(Tty.AltScreenExits, 1);
    EXPECT_EQ(pty::RowTrimmed(Tty.LastAltScreen, 1), "alt ready"); // 1049 keeps the cursor where it was
    pty::Close(Tty);

    // A screen shown and left at once, within one read, is still kept for a look.
    Run(R"(printf '\033[?1049hgone\033[?1049lstay')");
    ASSERT_EQ(pty::WaitExit(Tty, 5s).How, pty::Ended::Exited);
    // Leaving the alternate screen restores the cursor saved on entry, here the top left, so
    // "stay" starts on row 0.
    EXPECT_EQ(pty::RowTrimmed(pty::ScreenOf(Tty), 0), "stay");
    EXPECT_EQ(pty::RowTrimmed(Tty.LastAltScreen, 0), "gone");
}

TEST_F(Pty, ChildGetsATerminalTheEnvironmentAndTheDirectory) {
    // "tty " is printed only if input, output and error are all terminals, and ${HOME-unset} shows
    // whether the parent's environment leaks through.
    Run(R"sh([ -t 0 ] && [ -t 1 ] && [ -t 2 ] && printf 'tty '; printf '%s|%s|%s|%s' "$TERM" "$LANG" "${HOME-unset}" "$(pwd)")sh",
        80, 25, "/tmp");
    ASSERT_EQ(pty::WaitExit(Tty, 5s).How, pty::Ended::Exited);
    EXPECT_EQ(pty::RowTrimmed(pty::ScreenOf(Tty), 0), "tty xterm-256color|C.UTF-8|unset|/tmp");
    EXPECT_TRUE(Tty.SlaveName.starts_with("/dev/pts/")) << Tty.SlaveName;
}

TEST(PtyColours, NearestVga) {
    for (int i = 0; i < 16; ++i) EXPECT_EQ(pty::NearestVga(pty::VgaRgb(i)), i);
    EXPECT_EQ(pty::NearestVga({0xE0, 0xE0, 0x00}), pty::Yellow);
    EXPECT_EQ(pty::NearestVga({0x60, 0x60, 0x60}), pty::DarkGrey);
    // 175, 95, 0 is near but not equal to the brown of 170, 85, 0 used above, so this needs a real
    // nearest match.
    EXPECT_EQ(pty::NearestVga({0xAF, 0x5F, 0x00}), pty::Brown);
}

} // namespace
