// The harness itself, against small shell programs whose behaviour is known.
#include "tools/pty/pty_harness.h"

#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using pty::Millis;

class Pty : public testing::Test {
  protected:
    pty::Session s;

    void TearDown() override { pty::close(s); }

    void run(const std::string &script, int cols = 80, int rows = 25, const std::string &cwd = "") {
        pty::Options o;
        o.argv = {"/bin/sh", "-c", script};
        o.env = {"TERM=xterm-256color", "LANG=C.UTF-8"};
        o.cols = cols;
        o.rows = rows;
        o.cwd = cwd;
        std::string error;
        ASSERT_TRUE(pty::start(s, o, error)) << error;
    }

    // The program prints "ready" once it has set itself up.
    void run_ready(const std::string &script) {
        run(script);
        ASSERT_TRUE(pty::wait_for(s, "ready", 5s)) << pty::dump(pty::screen(s));
    }
};

TEST_F(Pty, ReadsTextAndColoursAndTheExitCode) {
    run_ready(R"(printf "ready\r\n\033[31mhi\033[0m"; read x; exit 3)");
    ASSERT_TRUE(pty::wait_for(s, "hi", 5s, 1));
    const pty::Screen sc = pty::screen(s);
    EXPECT_EQ(pty::row_trimmed(sc, 1), "hi");
    const pty::Cell &h = pty::cell(sc, 1, 0);
    EXPECT_EQ(h.glyph, "h");
    EXPECT_EQ(h.fg_index, 1); // ANSI red
    EXPECT_FALSE(h.fg_default);
    EXPECT_TRUE(h.bg_default);
    EXPECT_EQ(pty::pc_fg(h), pty::Red);
    EXPECT_EQ(pty::pc_bg(h), pty::Black);
    const pty::Cell &after = pty::cell(sc, 1, 2); // untouched: default colours
    EXPECT_EQ(after.glyph, " ");
    EXPECT_EQ(pty::pc_fg(after), pty::LightGrey);
    EXPECT_EQ(sc.cursor, (pty::Pos{1, 2}));

    pty::press(s, pty::Key::Enter);
    const pty::ExitStatus st = pty::wait_exit(s, 5s);
    EXPECT_EQ(st.how, pty::Ended::Exited) << pty::describe(st);
    EXPECT_EQ(st.code, 3);
}

struct ColourCase {
    const char *sgr;
    int fg_index;
    int fg, bg;
    bool bold, blink, reverse;
};

TEST_F(Pty, ColoursMapToThePcPalette) {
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

    std::string script = "printf '";
    for (const ColourCase &c : cases) script += std::string("\\033[") + c.sgr + "mX\\033[0m";
    script += "\\r\\n";
    for (int idx : pc256)
        script += "\\033[38;5;" + std::to_string(idx) + ";48;5;" + std::to_string(idx) + "mY";
    script += "\\033[0m\\r\\nready'; read x";
    run_ready(script);
    const pty::Screen sc = pty::screen(s);

    for (std::size_t i = 0; i < cases.size(); ++i) {
        const ColourCase &c = cases[i];
        const pty::Cell &cl = pty::cell(sc, 0, static_cast<int>(i));
        SCOPED_TRACE(std::string("SGR ") + c.sgr);
        EXPECT_EQ(cl.glyph, "X");
        EXPECT_EQ(cl.fg_index, c.fg_index);
        EXPECT_STREQ(pty::vga_name(pty::pc_fg(cl)), pty::vga_name(c.fg));
        EXPECT_STREQ(pty::vga_name(pty::pc_bg(cl)), pty::vga_name(c.bg));
        EXPECT_EQ(cl.bold, c.bold);
        EXPECT_EQ(cl.blink, c.blink);
        EXPECT_EQ(cl.reverse, c.reverse);
    }
    EXPECT_EQ(pty::cell(sc, 0, 7).fg, (pty::Rgb{170, 85, 0})); // truecolour comes through exactly
    for (int pc = 0; pc < 16; ++pc) {
        const pty::Cell &cl = pty::cell(sc, 1, pc);
        SCOPED_TRACE("index " + std::to_string(pc256[pc]));
        EXPECT_EQ(cl.fg_index, pc256[pc]);
        EXPECT_EQ(cl.bg_index, pc256[pc]);
        EXPECT_EQ(pty::pc_fg(cl), pc);
        EXPECT_EQ(pty::pc_bg(cl), pc);
    }
}

TEST_F(Pty, Utf8GlyphsAndColumns) {
    run_ready("printf '\\342\\226\\240\\342\\210\\231\\303\\244 x\\346\\274\\242y\\r\\nready'; read x");
    const pty::Screen sc = pty::screen(s);
    EXPECT_EQ(pty::cell(sc, 0, 0).glyph, "\u25A0");
    EXPECT_EQ(pty::cell(sc, 0, 1).glyph, "\u2219");
    EXPECT_EQ(pty::cell(sc, 0, 2).glyph, "ä");
    EXPECT_EQ(pty::cell(sc, 0, 5).width, 2);
    EXPECT_EQ(pty::row_trimmed(sc, 0), "\u25A0\u2219ä x\u6F22y");
    EXPECT_EQ(pty::find_in_row(sc, 0, "x"), 4); // columns, not bytes
    EXPECT_EQ(pty::find_in_row(sc, 0, "y"), 7); // after a double-width character
    EXPECT_EQ(pty::find_in_row(sc, 0, "zz"), -1);
}

struct KeyCase {
    pty::Key key;
    const char *normal;      // as hex bytes
    const char *application; // after ESC [ ? 1 h (what ncurses' keypad mode asks for)
};

TEST_F(Pty, KeysAreSentAsATerminalSendsThem) {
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
    const std::string typed = "8a ä";
    const std::string typed_hex = "386120c3a4";
    for (const bool app : {false, true}) {
        SCOPED_TRACE(app ? "application cursor keys" : "normal cursor keys");
        std::string expected;
        for (const KeyCase &k : keys) expected += app ? k.application : k.normal;
        expected += typed_hex;
        run_ready(std::string("stty raw -echo; ") + (app ? "printf '\\033[?1h'; " : "") +
                  "printf 'ready\\r\\n'; " + "x=$(head -c " + std::to_string(expected.size() / 2) +
                  " | od -An -tx1 -v | tr -d ' \\n'); printf '<%s>\\r\\n' \"$x\"; read y");
        for (const KeyCase &k : keys) pty::press(s, k.key);
        pty::type(s, typed);
        ASSERT_TRUE(pty::wait_for(s, ">", 5s, 1)) << pty::dump(pty::screen(s));
        EXPECT_EQ(pty::row_trimmed(pty::screen(s), 1), "<" + expected + ">");
        pty::close(s);
    }
}

TEST_F(Pty, WaitsForTextWithATimeout) {
    run("printf 'one\\r\\ntwo\\r\\n'; sleep 0.3; printf three; read x");
    EXPECT_TRUE(pty::wait_for(s, "two", 5s, 1));
    auto t0 = pty::Clock::now();
    EXPECT_FALSE(pty::wait_for(s, "two", 200ms, 0));
    const auto waited = pty::Clock::now() - t0;
    EXPECT_GE(waited, 200ms);
    EXPECT_LT(waited, 1s);
    // "three" comes later: waiting pumps the pty meanwhile.
    EXPECT_TRUE(pty::wait_for(s, "three", 5s));
    EXPECT_EQ(pty::find_in_row(pty::screen(s), 2, "three"), 0);
}

TEST_F(Pty, ResizeChangesThePtyAndTheScreen) {
    run_ready(
        R"(trap 'stty size; printf "\033[30;100HZ"' WINCH; printf 'ready\r\n'; while :; do sleep 1 & wait $!; done)");
    pty::resize(s, 100, 30);
    ASSERT_TRUE(pty::wait_for(s, "30 100", 5s)) << pty::dump(pty::screen(s));
    ASSERT_TRUE(pty::wait_for(s, "Z", 5s, 29));
    const pty::Screen sc = pty::screen(s);
    EXPECT_EQ(sc.cols, 100);
    EXPECT_EQ(sc.rows, 30);
    EXPECT_EQ(pty::cell(sc, 29, 99).glyph, "Z");
}

struct EndCase {
    const char *script;
    int send_signal; // 0: none
    pty::Ended how;
    int value; // exit code or signal
};

TEST_F(Pty, ReportsHowTheChildEnded) {
    const std::vector<EndCase> cases = {
        {"exit 0", 0, pty::Ended::Exited, 0},
        {"exit 42", 0, pty::Ended::Exited, 42},
        {"kill -KILL $$", 0, pty::Ended::Signalled, SIGKILL},
        {"printf ready; read x", SIGTERM, pty::Ended::Signalled, SIGTERM},
        {"printf ready; read x", SIGHUP, pty::Ended::Signalled, SIGHUP},
    };
    for (const EndCase &c : cases) {
        SCOPED_TRACE(c.script);
        run(c.script);
        if (c.send_signal) {
            ASSERT_TRUE(pty::wait_for(s, "ready", 5s));
            EXPECT_TRUE(pty::signal(s, c.send_signal));
        }
        const pty::ExitStatus st = pty::wait_exit(s, 5s);
        EXPECT_EQ(st.how, c.how) << pty::describe(st);
        EXPECT_EQ(st.how == pty::Ended::Exited ? st.code : st.signal, c.value) << pty::describe(st);
        EXPECT_TRUE(s.child_gone);
        pty::close(s);
    }
}

TEST_F(Pty, WaitExitTimesOutWhileTheChildRuns) {
    run_ready("printf ready; read x");
    const auto t0 = pty::Clock::now();
    const pty::ExitStatus st = pty::wait_exit(s, 150ms);
    EXPECT_EQ(st.how, pty::Ended::Running);
    EXPECT_GE(pty::Clock::now() - t0, 150ms);
    EXPECT_EQ(pty::describe(st), "still running");
}

TEST_F(Pty, ModesMatchSttyAndShowWhatChanged) {
    run("stty -g", 200); // wide enough for the whole line
    ASSERT_EQ(pty::wait_exit(s, 5s).how, pty::Ended::Exited);
    // The shell's own view of the modes before anything touched them.
    EXPECT_EQ(pty::row_trimmed(pty::screen(s), 0), pty::stty_string(s.modes_before));
    EXPECT_EQ(pty::modes_diff(s.modes_before, pty::modes(s)), "");
    pty::close(s);

    run("stty raw -echo");
    ASSERT_EQ(pty::wait_exit(s, 5s).how, pty::Ended::Exited);
    const std::string diff = pty::modes_diff(s.modes_before, pty::modes(s));
    EXPECT_NE(diff.find(" -icanon"), std::string::npos) << diff;
    EXPECT_NE(diff.find(" -echo"), std::string::npos) << diff;
    EXPECT_NE(diff.find(" -opost"), std::string::npos) << diff;
}

TEST_F(Pty, CountsBytesAndStampsReads) {
    run("printf abcdef; sleep 0.3; printf gh");
    ASSERT_EQ(pty::wait_exit(s, 5s).how, pty::Ended::Exited);
    EXPECT_EQ(s.output, "abcdefgh");
    EXPECT_EQ(pty::bytes_written(s), 8u);
    ASSERT_GE(s.reads.size(), 2u);
    std::size_t sum = 0;
    for (const pty::ReadStamp &r : s.reads) sum += r.bytes;
    EXPECT_EQ(sum, 8u);
    EXPECT_GE(s.reads.front().when, s.started);
    EXPECT_GE(s.reads.back().when - s.reads.front().when, 250ms);
}

TEST_F(Pty, AlternateScreenAndCursorVisibility) {
    run_ready(
        R"(printf 'main\r\n\033[?1049h\033[?25lalt ready'; read x; printf '\033[?1049l\033[?25h'; read y)");
    pty::Screen sc = pty::screen(s);
    EXPECT_TRUE(sc.altscreen);
    EXPECT_FALSE(sc.cursor_visible);
    EXPECT_FALSE(pty::contains(sc, "main"));

    pty::press(s, pty::Key::Enter);
    ASSERT_TRUE(pty::wait_until(
        s, [&] { return !s.altscreen; }, 5s));
    sc = pty::screen(s);
    EXPECT_TRUE(sc.cursor_visible);
    EXPECT_EQ(pty::row_trimmed(sc, 0), "main");
    EXPECT_EQ(s.altscreen_exits, 1);
    EXPECT_EQ(pty::row_trimmed(s.last_altscreen, 1), "alt ready"); // 1049 keeps the cursor where it was
    pty::close(s);

    // A screen shown and left at once, within one read, is still kept for a look.
    run(R"(printf '\033[?1049hgone\033[?1049lstay')");
    ASSERT_EQ(pty::wait_exit(s, 5s).how, pty::Ended::Exited);
    EXPECT_EQ(pty::row_trimmed(pty::screen(s), 0), "stay");
    EXPECT_EQ(pty::row_trimmed(s.last_altscreen, 0), "gone");
}

TEST_F(Pty, ChildGetsATerminalTheEnvironmentAndTheDirectory) {
    run(R"sh([ -t 0 ] && [ -t 1 ] && [ -t 2 ] && printf 'tty '; printf '%s|%s|%s|%s' "$TERM" "$LANG" "${HOME-unset}" "$(pwd)")sh",
        80, 25, "/tmp");
    ASSERT_EQ(pty::wait_exit(s, 5s).how, pty::Ended::Exited);
    EXPECT_EQ(pty::row_trimmed(pty::screen(s), 0), "tty xterm-256color|C.UTF-8|unset|/tmp");
    EXPECT_TRUE(s.slave_name.starts_with("/dev/pts/")) << s.slave_name;
}

TEST(PtyColours, NearestVga) {
    for (int i = 0; i < 16; ++i) EXPECT_EQ(pty::nearest_vga(pty::vga_rgb(i)), i);
    EXPECT_EQ(pty::nearest_vga({0xE0, 0xE0, 0x00}), pty::Yellow);
    EXPECT_EQ(pty::nearest_vga({0x60, 0x60, 0x60}), pty::DarkGrey);
    EXPECT_EQ(pty::nearest_vga({0xAF, 0x5F, 0x00}), pty::Brown);
}

} // namespace
