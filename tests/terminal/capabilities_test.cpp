// What LoadCapabilities finds in terminfo for the terminals of the compatibility matrix.
#include <gtest/gtest.h>
#include <term.h>

#include <string_view>
#include <vector>

#include "platform/terminal/capabilities.h"
#include "platform/terminal/frame.h"

namespace {

using terminal::Palette;

// What one terminal's entry should yield: AltScreen stands for smcup and rmcup both present, Shape
// for Ss, ParmScroll for indn. Colours is the palette MakeRenderer settles on, not a terminfo
// field.
struct Expected {
    const char *Term;
    bool AltScreen, Shape, ParmScroll, Bce;
    Palette Colours;
};

const std::vector<Expected> Matrix = {
    {"xterm-256color", true, true, true, true, Palette::Xterm256},
    {"xterm", true, true, true, true, Palette::Ansi8},
    {"xterm-16color", true, true, true, true, Palette::Ansi16},
    {"screen-256color", true, false, true, false, Palette::Xterm256},
    {"tmux-256color", true, true, true, false, Palette::Xterm256},
    {"linux", false, false, false, true, Palette::Ansi8},
    {"vt220", false, false, false, false, Palette::Mono},
};

// Reads the terminfo database of the machine it runs on, so an entry missing there stops the test
// at the ASSERT.
TEST(Capabilities, MatrixFromTerminfo) {
    for (const Expected &e : Matrix) {
        SCOPED_TRACE(e.Term);
        terminal::Capabilities c;
        ASSERT_TRUE(terminal::LoadCapabilitiesOf(e.Term, c));
        EXPECT_EQ(!c.smcup.empty() && !c.rmcup.empty(), e.AltScreen);
        EXPECT_EQ(!c.Ss.empty(), e.Shape);
        EXPECT_EQ(!c.indn.empty(), e.ParmScroll);
        EXPECT_EQ(c.bce, e.Bce);
        EXPECT_EQ(terminal::MakeRenderer(c, {}, 25, 80).Setup.Colours, e.Colours);
        // What every one of them has, and the renderer leans on.
        EXPECT_TRUE(terminal::CanRender(c));
        EXPECT_FALSE(c.sgr0.empty());
        EXPECT_FALSE(c.csr.empty());
        EXPECT_FALSE(c.ind.empty());
        EXPECT_FALSE(c.el.empty());
        EXPECT_TRUE(c.am && c.xenl);
        // "$<" opens a terminfo delay, which would show up as text if it were sent to the screen
        // as it stands.
        for (const std::string *s : {&c.cup, &c.sgr0, &c.csr}) EXPECT_EQ(s->find("$<"), std::string::npos);
    }
}

// Makes vt220 the current terminal, then loads others by name, one of them unknown. vt220 has no
// setaf and xterm-256color has, so an empty setaf afterwards proves that the current terminal was
// not replaced.
TEST(Capabilities, UnknownTerminalAndTheCurrentOneKept) {
    int err = 0;
    ASSERT_EQ(setupterm("vt220", -1, &err), 0);
    terminal::Capabilities c;
    EXPECT_FALSE(terminal::LoadCapabilitiesOf("no-such-terminal-here", c));
    ASSERT_TRUE(terminal::LoadCapabilitiesOf("xterm-256color", c));
    EXPECT_TRUE(terminal::LoadCapabilities().setaf.empty()); // still vt220's
    del_curterm(cur_term);
    // cup counts from 1 in its output while its arguments count from 0: row 4, column 9 becomes
    // 5;10.
    EXPECT_EQ(terminal::Expand(c.cup, 4, 9), "\x1b[5;10H");
    EXPECT_EQ(terminal::Expand(c.Ss, 3), "\x1b[3 q");
    EXPECT_EQ(terminal::Expand(c.setaf, 248), "\x1b[38;5;248m");
}

TEST(Capabilities, CursorShapeForTerminalsKnownToTakeItThoughTerminfoLacksIt) {
    struct Case {
        const char *Term, *Variable; // Variable: one set in the environment, or nullptr
        bool Shape;
    };
    // Static because the lambda captures nothing and so could not read an ordinary local. Env
    // reports just the variable named here as set.
    static const char *Set = nullptr;
    const terminal::EnvLookup Env = [](const char *name) -> const char * {
        return Set != nullptr && std::string_view(name) == Set ? "1" : nullptr;
    };
    // The first rows are recognised by terminal name alone. The xterm-color rows depend on the
    // variable, and COLORTERM shows that not just any variable will do.
    for (const Case &c : std::vector<Case>{
             {"rxvt-unicode-256color", nullptr, true},
             {"screen", nullptr, true},
             {"screen-256color", nullptr, true},
             {"gnome-256color", nullptr, true},
             {"konsole", nullptr, true},
             {"putty", nullptr, true},
             {"mlterm", nullptr, true},
             {"xterm-kitty", nullptr, true},
             {"xterm-color", "KITTY_WINDOW_ID", true},
             {"xterm-color", "VTE_VERSION", true},
             {"xterm-color", "KONSOLE_VERSION", true},
             {"xterm-color", "TMUX", true},
             {"linux", nullptr, false},
             {"vt220", nullptr, false},
             {"xterm-color", "COLORTERM", false},
         }) {
        SCOPED_TRACE(c.Term);
        terminal::Capabilities caps;
        ASSERT_TRUE(terminal::LoadCapabilitiesOf(c.Term, caps));
        // A case proves something only while terminfo lacks Ss. If the installed entry has gained
        // it, the test stops here instead of passing for the wrong reason.
        ASSERT_TRUE(caps.Ss.empty()) << "terminfo has it already";
        Set = c.Variable;
        terminal::AddKnownCursorShape(caps, c.Term, Env);
        EXPECT_EQ(terminal::Expand(caps.Ss, 3), c.Shape ? "\x1b[3 q" : "");
        EXPECT_EQ(caps.Se, c.Shape ? "\x1b[0 q" : "");
    }
    // A variable that was enough to add the shape above is set on purpose, so only the entry's own
    // strings can hold the addition back.
    Set = "VTE_VERSION";
    // An entry's own Ss and Se are kept: xterm's Se is its reset, not CSI 0 SP q.
    terminal::Capabilities xterm;
    ASSERT_TRUE(terminal::LoadCapabilitiesOf("xterm", xterm));
    terminal::AddKnownCursorShape(xterm, "xterm", Env);
    EXPECT_EQ(xterm.Se, "\x1b[2 q");
    EXPECT_EQ(xterm.Ss, "\x1b[%p1%d q");
    Set = nullptr;
}

TEST(Capabilities, PaddingTakenOut) {
    struct Case {
        const char *In, *Out;
    };
    // A delay is a number, perhaps with a decimal, then optional * or / marks, between "$<" and
    // ">". In the second case both delays go and the text around them closes up; whatever does not
    // fit the form stays byte for byte.
    for (const Case &c : std::vector<Case>{
             {"\x1b[m$<2>", "\x1b[m"},
             {"$<5*>\x1b[H$<2.5/>x", "\x1b[Hx"},
             {"\x1b[H", "\x1b[H"},
             {"$<>", "$<>"}, // not a delay
             {"a$<b>", "a$<b>"},
             {"$<10", "$<10"}, // unfinished
         })
        EXPECT_EQ(terminal::StripPadding(c.In), c.Out) << c.In;
}

} // namespace
