// The game on every kind of terminal we claim to run on: one whole game (title, main menu, the
// ending, the score) through libvterm for each TERM and for a UTF-8 and a plain C locale. The
// game takes its capabilities from terminfo by TERM, so each run shows what that entry makes of
// the screen: its colours, or monochrome where there are none, and the characters the locale
// can carry.
#include "tests/e2e/screen_checks.h"
#include "tools/pty/pty_harness.h"

#include <algorithm>
#include <array>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

enum class ColourKind { Mono, Ansi8, Ansi16, Xterm256 };

struct Terminal {
    const char *Name; // TERM
    ColourKind Colours;
    bool AltScreen; // terminfo has smcup/rmcup
    // The blinking underline the game asks for, and the way out's reset of the shape: the
    // entry's own Se, else the shape the terminal's user chose; "" where no shape is sent.
    const char *Shape, *ShapeBack;
};

const std::vector<Terminal> Terminals = {
    {"xterm-256color", ColourKind::Xterm256, true, "\x1b[3 q", "\x1b[2 q"},
    {"xterm", ColourKind::Ansi8, true, "\x1b[3 q", "\x1b[2 q"},
    {"xterm-16color", ColourKind::Ansi16, true, "\x1b[3 q", "\x1b[2 q"},
    {"screen-256color", ColourKind::Xterm256, true, "\x1b[3 q", "\x1b[0 q"},
    {"tmux-256color", ColourKind::Xterm256, true, "\x1b[3 q", "\x1b[2 q"},
    {"rxvt-unicode-256color", ColourKind::Xterm256, true, "\x1b[3 q", "\x1b[0 q"},
    {"linux", ColourKind::Ansi8, false, "", ""},
    {"vt220", ColourKind::Mono, false, "", ""},
};

struct Locale {
    const char *Lang;
    bool Utf8;
};

const std::vector<Locale> Locales = {{"C.UTF-8", true}, {"C", false}};

// PC colours to what the terminal is told: the 256-colour indices nearest the VGA colours, and
// the ANSI order (PC 1 blue is ANSI 4, PC 4 red is ANSI 1) for 16 and 8 colours.
constexpr std::array<int, 16> XtermOfPc{16,  19, 34, 37, 124, 127, 130, 248,
                                        240, 63, 83, 87, 203, 207, 227, 231};
constexpr std::array<int, 8> AnsiOfPc{0, 4, 2, 6, 1, 5, 3, 7};

int ExpectedIndex(ColourKind kind, int pc) {
    switch (kind) {
    case ColourKind::Xterm256:
        return XtermOfPc[static_cast<std::size_t>(pc)];
    case ColourKind::Ansi16:
        return AnsiOfPc[static_cast<std::size_t>(pc & 7)] + (pc & 8);
    case ColourKind::Ansi8:
        return AnsiOfPc[static_cast<std::size_t>(pc & 7)];
    case ColourKind::Mono:
        break;
    }
    return -1;
}

// The ASCII stand-ins a non-UTF-8 locale shows for the few code page 437 characters used here.
std::string InLocale(std::string text, bool utf8) {
    if (utf8) return text;
    const std::vector<std::pair<std::string, std::string>> standIns = {{"ä", "a"}, {"ö", "o"}, {"Ä", "A"},
                                                                       {"Ö", "O"}, {"∙", "."}, {"■", "#"}};
    for (const auto &[from, to] : standIns)
        for (std::size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, from.size(), to);
    return text;
}

// One cell drawn in PC colours fg on bg, as this kind of terminal shows them (fg < 0: any).
testing::AssertionResult DrawnAs(const pty::Cell &c, ColourKind kind, int fg, int bg) {
    const bool ink = c.Glyph != " ";
    auto failure = [&](const char *what) {
        return testing::AssertionFailure()
               << what << ": '" << c.Glyph << "' fg index " << c.FgIndex << (c.FgDefault ? " (default)" : "")
               << ", bg index " << c.BgIndex << (c.BgDefault ? " (default)" : "") << (c.Bold ? ", bold" : "")
               << (c.Reverse ? ", reverse" : "") << "; expected PC " << pty::VgaName(fg) << " on "
               << pty::VgaName(bg);
    };
    if (kind == ColourKind::Mono) {
        // Monochrome: no colour at all, a coloured background in reverse, bright text in bold.
        if (!c.FgDefault || !c.BgDefault) return failure("a colour on a monochrome terminal");
        if (c.Reverse != (bg != pty::Black)) return failure("reverse video wrong");
        if (ink && fg >= 0 && c.Bold != (fg >= 8)) return failure("bold wrong");
        return testing::AssertionSuccess();
    }
    if (c.BgIndex != ExpectedIndex(kind, bg)) return failure("background index");
    if (ink && fg >= 0) {
        if (c.FgIndex != ExpectedIndex(kind, fg)) return failure("foreground index");
        if (kind == ColourKind::Ansi8 && c.Bold != (fg >= 8)) return failure("bright text not in bold");
        if (pty::PcFg(c) != fg) return failure("visible foreground");
    }
    if (pty::PcBg(c) != bg) return failure("visible background");
    return testing::AssertionSuccess();
}

testing::AssertionResult SpanDrawnAs(const pty::Screen &sc, int row, int col, int width, ColourKind kind,
                                     int fg, int bg) {
    for (int c = col; c < col + width; ++c)
        if (auto r = DrawnAs(pty::CellAt(sc, row, c), kind, fg, bg); !r)
            return r << " (row " << row << ", column " << c << ")";
    return testing::AssertionSuccess();
}

// Every cell of the screen uses only what this kind of terminal is given: the sixteen mapped
// colours, the low eight, or none.
testing::AssertionResult OnlyMappedColours(const pty::Screen &sc, ColourKind kind) {
    for (int r = 0; r < sc.Rows; ++r)
        for (int c = 0; c < sc.Cols; ++c) {
            const pty::Cell &cl = pty::CellAt(sc, r, c);
            bool ok = true;
            // A blank shows only its background: its foreground may be the terminal's own.
            const bool blank = cl.Glyph == " " && !cl.Reverse;
            struct Colour {
                int Index;
                bool IsDefault, Shows;
            };
            for (auto [index, isDefault, shows] :
                 {Colour{cl.FgIndex, cl.FgDefault, !blank}, Colour{cl.BgIndex, cl.BgDefault, true}}) {
                if (!shows) continue;
                if (kind == ColourKind::Mono) {
                    ok = ok && isDefault;
                    continue;
                }
                bool known = false;
                for (int pc = 0; pc < 16; ++pc) known = known || index == ExpectedIndex(kind, pc);
                ok = ok && !isDefault && known;
            }
            if (!ok)
                return testing::AssertionFailure()
                       << "row " << r << " column " << c << " '" << cl.Glyph << "': fg index " << cl.FgIndex
                       << ", bg index " << cl.BgIndex;
        }
    return testing::AssertionSuccess();
}

using e2e::Columns;

// Well-formed UTF-8 throughout: the terminal never gets a byte it would show as mojibake.
std::string Utf8Fault(const std::string &bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        const std::size_t n = b < 0x80                 ? 1
                              : b >= 0xC2 && b <= 0xDF ? 2
                              : b >= 0xE0 && b <= 0xEF ? 3
                              : b >= 0xF0 && b <= 0xF4 ? 4
                                                       : 0;
        if (n == 0 || i + n > bytes.size()) return "bad lead byte at " + std::to_string(i);
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80)
                return "bad continuation at " + std::to_string(i + k);
        i += n;
    }
    return "";
}

struct TextRow {
    int Row, Col;
    const char *Text;
    int Fg, Bg;
};

const char *Banner = "ZoLTaRiNoMaGGaPuRaaNi -- wAREz SiMULAaTT0Ri - VERSIO 1.00";

// The main menu of a new game.
const std::vector<TextRow> MainMenu = {
    {0, 1, Banner, pty::Black, pty::LightGrey},
    {4, 0, "  MoN3Y...: 500 markkaa", pty::White, pty::Blue},
    {10, 0, "Päävalikko - Mitä teet nyt?", pty::Cyan, pty::Black},
    {11, 0, "[ 1 ] ∙∙∙ Supplaa ohjelma", pty::Red, pty::Black},
    {13, 0, "[ 8 ] ∙∙∙ Kysele vihjeitä polliisista   (Hinta: 600 MK)", pty::Red, pty::Black},
    {14, 0, "[ 9 ] ∙∙∙ Muuta muualle                 (Hinta: 2000 MK)", pty::Cyan, pty::Black},
    {15, 0, "[ESC] ∙∙∙ Lopeta peli", pty::Red, pty::Black},
};

// The final score of a new game, yellow and centred on column 41.
const std::vector<std::string> ScoreLines = {Banner,
                                             "",
                                             "Rahhaa...........: 500 markkaa",
                                             "Kunnia & maine...: 0 pistettä",
                                             "Taidot...........: 1 / 10",
                                             "Yleinen arvosana :  0.0"};

void PrintTo(const Terminal &t, std::ostream *os) { *os << "TERM=" << t.Name; }
void PrintTo(const Locale &l, std::ostream *os) { *os << "LANG=" << l.Lang; }

using Param = std::tuple<Terminal, Locale>;

class Compat : public e2e::SessionTest, public testing::WithParamInterface<Param> {
  protected:
    Terminal Term = std::get<0>(GetParam());
    Locale Loc = std::get<1>(GetParam());

    std::string Localised(const char *utf8) const { return InLocale(utf8, Loc.Utf8); }

    // Row `row` reads `expected` from column `col` and nothing more.
    testing::AssertionResult RowReads(const pty::Screen &sc, int row, int col,
                                      const std::string &expected) const {
        const std::string seen = pty::RowTrimmed(sc, row);
        const std::string want =
            expected.empty() ? "" : std::string(static_cast<std::size_t>(col), ' ') + expected;
        if (seen == want) return testing::AssertionSuccess();
        return testing::AssertionFailure()
               << "row " << row << ": expected \"" << want << "\", saw \"" << seen << "\"";
    }
};

TEST_P(Compat, PlaysAWholeGameReadably) {
    pty::Options o;
    o.Argv = {ZOLTARI_BINARY};
    o.Env = {std::string("TERM=") + Term.Name, std::string("LANG=") + Loc.Lang, "ESCDELAY=25",
             "HOME=" + Dir.string()};
    o.Cwd = Dir.string();
    std::string error;
    ASSERT_TRUE(pty::Start(Tty, o, error)) << error;

    // The title.
    ASSERT_TRUE(pty::WaitFor(Tty, "- VERSIO 1.00 FINAL -", 10s, 21)) << pty::Dump(pty::ScreenOf(Tty));
    // The frame may come in several reads: its last row is the one with the year.
    ASSERT_TRUE(pty::WaitFor(Tty, "(C) 1997", 5s, 24)) << pty::Dump(pty::ScreenOf(Tty));
    pty::Screen sc = pty::ScreenOf(Tty);
    EXPECT_EQ(sc.AltScreen, Term.AltScreen);
    EXPECT_TRUE(
        SpanDrawnAs(sc, 21, 45, Columns("- VERSIO 1.00 FINAL -"), Term.Colours, pty::Yellow, pty::Black));
    EXPECT_TRUE(OnlyMappedColours(sc, Term.Colours)) << "the title picture";

    // The main menu, every row as written and coloured.
    pty::Type(Tty, " ");
    const auto menuDrawn = [&] {
        const pty::Screen now = pty::ScreenOf(Tty);
        for (const TextRow &m : MainMenu)
            if (!RowReads(now, m.Row, m.Col, Localised(m.Text))) return false;
        return true;
    };
    ASSERT_TRUE(pty::WaitUntil(Tty, menuDrawn, 5s)) << pty::Dump(pty::ScreenOf(Tty));
    sc = pty::ScreenOf(Tty);
    for (const TextRow &m : MainMenu) {
        SCOPED_TRACE(m.Text);
        EXPECT_TRUE(SpanDrawnAs(sc, m.Row, m.Col, Columns(Localised(m.Text)), Term.Colours, m.Fg, m.Bg));
    }
    for (int r = 1; r <= 9; ++r) EXPECT_TRUE(SpanDrawnAs(sc, r, 0, 80, Term.Colours, pty::White, pty::Blue));
    EXPECT_TRUE(OnlyMappedColours(sc, Term.Colours)) << "the main menu";

    // The ending: its picture, then its story typed in.
    pty::Press(Tty, pty::Key::Esc);
    ASSERT_TRUE(pty::WaitFor(Tty, "(190) PeeL0", 10s)) << pty::Dump(pty::ScreenOf(Tty));
    EXPECT_TRUE(OnlyMappedColours(pty::ScreenOf(Tty), Term.Colours)) << "the ending";

    // A key ends the story; the score is the last screen, and the game exits.
    pty::Type(Tty, " ");
    pty::ExitStatus st = pty::WaitExit(Tty, 10s);
    ASSERT_EQ(st.How, pty::Ended::Exited) << pty::Describe(st);
    EXPECT_EQ(st.Code, 0);

    pty::Screen after = pty::ScreenOf(Tty);
    EXPECT_FALSE(after.AltScreen);
    EXPECT_TRUE(after.CursorVisible);
    EXPECT_EQ(pty::ModesDiff(Tty.ModesBefore, pty::Modes(Tty)), "");
    if (Term.AltScreen) {
        // The score was the alternate screen's last picture.
        ASSERT_EQ(Tty.AltScreenExits, 1);
        for (std::size_t i = 0; i < ScoreLines.size(); ++i) {
            const std::string line = Localised(ScoreLines[i].c_str());
            EXPECT_TRUE(RowReads(Tty.LastAltScreen, static_cast<int>(i), 41 - Columns(line) / 2, line));
        }
    }
    // On the normal screen the game's place, then the score rows readable right above the
    // cursor: printed again after the start-up lines where the alternate screen took them away,
    // else at the top of the cleared screen.
    const int place = Term.AltScreen ? 5 : 0;
    EXPECT_TRUE(pty::RowText(after, place).find(" sija 1 pel") != std::string::npos) << pty::Dump(after);
    const int top = place + 1;
    for (std::size_t i = 0; i < ScoreLines.size(); ++i) {
        SCOPED_TRACE(ScoreLines[i]);
        const std::string line = Localised(ScoreLines[i].c_str());
        const int row = top + static_cast<int>(i);
        const int col = 41 - Columns(line) / 2;
        EXPECT_TRUE(RowReads(after, row, col, line));
        if (!line.empty()) {
            EXPECT_TRUE(SpanDrawnAs(after, row, col, Columns(line), Term.Colours, pty::Yellow, pty::Black));
        }
    }
    // Row 7, where the game left the cursor, is the prompt's.
    EXPECT_EQ(after.Cursor, (pty::Pos{top + 7, 0})) << pty::Dump(after);
    EXPECT_EQ(pty::RowText(after, top + 7).find_first_not_of(' '), std::string::npos) << pty::Dump(after);

    // The cursor's shape, read from the bytes: libvterm's own reset would hide a wrong one.
    const std::string_view out = Tty.Output;
    if (*Term.Shape == '\0') {
        EXPECT_EQ(out.find(" q"), std::string_view::npos) << "a cursor shape sent to " << Term.Name;
    } else {
        const std::size_t shape = out.rfind(Term.Shape), back = out.rfind(Term.ShapeBack);
        EXPECT_NE(shape, std::string_view::npos) << "no blinking underline";
        EXPECT_NE(back, std::string_view::npos) << "the shape not given back";
        if (shape != std::string_view::npos && back != std::string_view::npos) {
            EXPECT_GT(back, shape);
        }
        for (const char *other : {"\x1b[0 q", "\x1b[2 q"}) {
            if (std::string_view(other) != Term.ShapeBack) {
                EXPECT_EQ(out.find(other), std::string_view::npos)
                    << "a shape the terminal's user did not have";
            }
        }
    }

    // What went to the terminal: well-formed UTF-8, or nothing beyond ASCII at all.
    if (Loc.Utf8) {
        EXPECT_EQ(Utf8Fault(Tty.Output), "");
        EXPECT_FALSE(pty::Contains(after, "\uFFFD"));
    } else {
        std::size_t high = 0;
        for (char ch : Tty.Output) high += static_cast<unsigned char>(ch) >= 0x80;
        EXPECT_EQ(high, 0u) << "bytes beyond ASCII in a C locale";
    }
}

// Ctrl-C leaves no picture of the game behind, where the terminal has no alternate screen to
// take it away too: erased from the frame's top, where the prompt comes. Begun larger and then
// made 80 x 25, so that the frame has moved since the game started.
class CtrlC : public e2e::SessionTest, public testing::WithParamInterface<Terminal> {};

TEST_P(CtrlC, LeavesNoPictureBehind) {
    const Terminal &term = GetParam();
    pty::Options o;
    o.Argv = {ZOLTARI_BINARY};
    o.Env = {std::string("TERM=") + term.Name, "LANG=C.UTF-8", "ESCDELAY=25", "HOME=" + Dir.string()};
    o.Cwd = Dir.string();
    o.Cols = 100;
    o.Rows = 30;
    std::string error;
    ASSERT_TRUE(pty::Start(Tty, o, error)) << error;
    ASSERT_TRUE(pty::WaitFor(Tty, "(C) 1997", 10s)) << pty::Dump(pty::ScreenOf(Tty));
    pty::Type(Tty, " ");
    ASSERT_TRUE(pty::WaitFor(Tty, "[ESC]", 5s)) << pty::Dump(pty::ScreenOf(Tty));
    pty::Resize(Tty, 80, 25);
    // Drawn again at the top left: the centred frame had its rows ten columns in.
    const auto redrawn = [&] {
        const pty::Screen sc = pty::ScreenOf(Tty);
        return pty::RowText(sc, 4).rfind("  MoN3Y", 0) == 0 && pty::RowText(sc, 15).rfind("[ESC]", 0) == 0;
    };
    ASSERT_TRUE(pty::WaitUntil(Tty, redrawn, 5s)) << pty::Dump(pty::ScreenOf(Tty));
    pty::Type(Tty, "\x03");
    const pty::ExitStatus st = pty::WaitExit(Tty, 5s);
    EXPECT_TRUE(st.How == pty::Ended::Signalled && st.Signal == SIGINT) << pty::Describe(st);
    const pty::Screen after = pty::ScreenOf(Tty);
    EXPECT_FALSE(after.AltScreen);
    EXPECT_TRUE(after.CursorVisible);
    EXPECT_EQ(pty::ModesDiff(Tty.ModesBefore, pty::Modes(Tty)), "");
    for (const char *seen : {"MoN3Y", "[ESC]", "1997"})
        EXPECT_FALSE(pty::Contains(after, seen)) << seen << "\n" << pty::Dump(after);
    if (!term.AltScreen) {
        // The banner too, on the frame's top row (elsewhere the start-up lines keep it).
        EXPECT_FALSE(pty::Contains(after, "wAREz")) << pty::Dump(after);
        EXPECT_EQ(after.Cursor, (pty::Pos{0, 0})) << pty::Dump(after);
    }
}

INSTANTIATE_TEST_SUITE_P(Terminals, CtrlC, testing::ValuesIn(Terminals),
                         [](const testing::TestParamInfo<Terminal> &p) {
                             std::string name = p.param.Name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

std::string ParamName(const testing::TestParamInfo<Param> &info) {
    std::string name =
        std::string(std::get<0>(info.param).Name) + "_" + (std::get<1>(info.param).Utf8 ? "UTF8" : "C");
    for (char &c : name)
        if (c == '-') c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Terminals, Compat,
                         testing::Combine(testing::ValuesIn(Terminals), testing::ValuesIn(Locales)),
                         ParamName);

} // namespace
