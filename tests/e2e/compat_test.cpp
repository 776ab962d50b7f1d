// The game on every kind of terminal we claim to run on: one whole game (title, main menu, the
// ending, the score) through libvterm for each TERM and for a UTF-8 and a plain C locale. The
// game takes its capabilities from terminfo by TERM, so each run shows what that entry makes of
// the screen: its colours, or monochrome where there are none, and the characters the locale
// can carry.
#include "tests/e2e/screen_checks.h"
#include "tools/pty/pty_harness.h"

#include <array>
#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

enum class Colours { Mono, Ansi8, Ansi16, Xterm256 };

struct Terminal {
    const char *term;
    Colours colours;
    bool altscreen; // terminfo has smcup/rmcup
};

const std::vector<Terminal> terminals = {
    {"xterm-256color", Colours::Xterm256, true},
    {"xterm", Colours::Ansi8, true},
    {"xterm-16color", Colours::Ansi16, true},
    {"screen-256color", Colours::Xterm256, true},
    {"tmux-256color", Colours::Xterm256, true},
    {"linux", Colours::Ansi8, false},
    {"vt220", Colours::Mono, false},
};

struct Locale {
    const char *lang;
    bool utf8;
};

const std::vector<Locale> locales = {{"C.UTF-8", true}, {"C", false}};

// PC colours to what the terminal is told: the 256-colour indices nearest the VGA colours, and
// the ANSI order (PC 1 blue is ANSI 4, PC 4 red is ANSI 1) for 16 and 8 colours.
constexpr std::array<int, 16> xterm_of_pc{16,  19, 34, 37, 124, 127, 130, 248,
                                          240, 63, 83, 87, 203, 207, 227, 231};
constexpr std::array<int, 8> ansi_of_pc{0, 4, 2, 6, 1, 5, 3, 7};

int expected_index(Colours kind, int pc) {
    switch (kind) {
    case Colours::Xterm256:
        return xterm_of_pc[static_cast<std::size_t>(pc)];
    case Colours::Ansi16:
        return ansi_of_pc[static_cast<std::size_t>(pc & 7)] + (pc & 8);
    case Colours::Ansi8:
        return ansi_of_pc[static_cast<std::size_t>(pc & 7)];
    case Colours::Mono:
        break;
    }
    return -1;
}

// The ASCII stand-ins a non-UTF-8 locale shows for the few code page 437 characters used here.
std::string in_locale(std::string text, bool utf8) {
    if (utf8) return text;
    const std::vector<std::pair<std::string, std::string>> stand_ins = {{"ä", "a"}, {"ö", "o"}, {"Ä", "A"},
                                                                        {"Ö", "O"}, {"∙", "."}, {"■", "#"}};
    for (const auto &[from, to] : stand_ins)
        for (std::size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, from.size(), to);
    return text;
}

// One cell drawn in PC colours fg on bg, as this kind of terminal shows them (fg < 0: any).
testing::AssertionResult drawn_as(const pty::Cell &c, Colours kind, int fg, int bg) {
    const bool ink = c.glyph != " ";
    auto failure = [&](const char *what) {
        return testing::AssertionFailure()
               << what << ": '" << c.glyph << "' fg index " << c.fg_index
               << (c.fg_default ? " (default)" : "") << ", bg index " << c.bg_index
               << (c.bg_default ? " (default)" : "") << (c.bold ? ", bold" : "")
               << (c.reverse ? ", reverse" : "") << "; expected PC " << pty::vga_name(fg) << " on "
               << pty::vga_name(bg);
    };
    if (kind == Colours::Mono) {
        // Monochrome: no colour at all, a coloured background in reverse, bright text in bold.
        if (!c.fg_default || !c.bg_default) return failure("a colour on a monochrome terminal");
        if (c.reverse != (bg != pty::Black)) return failure("reverse video wrong");
        if (ink && fg >= 0 && c.bold != (fg >= 8)) return failure("bold wrong");
        return testing::AssertionSuccess();
    }
    if (c.bg_index != expected_index(kind, bg)) return failure("background index");
    if (ink && fg >= 0) {
        if (c.fg_index != expected_index(kind, fg)) return failure("foreground index");
        if (kind == Colours::Ansi8 && c.bold != (fg >= 8)) return failure("bright text not in bold");
        if (pty::pc_fg(c) != fg) return failure("visible foreground");
    }
    if (pty::pc_bg(c) != bg) return failure("visible background");
    return testing::AssertionSuccess();
}

testing::AssertionResult span_drawn_as(const pty::Screen &sc, int row, int col, int width, Colours kind,
                                       int fg, int bg) {
    for (int c = col; c < col + width; ++c)
        if (auto r = drawn_as(pty::cell(sc, row, c), kind, fg, bg); !r)
            return r << " (row " << row << ", column " << c << ")";
    return testing::AssertionSuccess();
}

// Every cell of the screen uses only what this kind of terminal is given: the sixteen mapped
// colours, the low eight, or none.
testing::AssertionResult only_mapped_colours(const pty::Screen &sc, Colours kind) {
    for (int r = 0; r < sc.rows; ++r)
        for (int c = 0; c < sc.cols; ++c) {
            const pty::Cell &cl = pty::cell(sc, r, c);
            bool ok = true;
            // A blank shows only its background: its foreground may be the terminal's own.
            const bool blank = cl.glyph == " " && !cl.reverse;
            struct Colour {
                int index;
                bool is_default, shows;
            };
            for (auto [index, is_default, shows] :
                 {Colour{cl.fg_index, cl.fg_default, !blank}, Colour{cl.bg_index, cl.bg_default, true}}) {
                if (!shows) continue;
                if (kind == Colours::Mono) {
                    ok = ok && is_default;
                    continue;
                }
                bool known = false;
                for (int pc = 0; pc < 16; ++pc) known = known || index == expected_index(kind, pc);
                ok = ok && !is_default && known;
            }
            if (!ok)
                return testing::AssertionFailure()
                       << "row " << r << " column " << c << " '" << cl.glyph << "': fg index " << cl.fg_index
                       << ", bg index " << cl.bg_index;
        }
    return testing::AssertionSuccess();
}

using e2e::columns;

// Well-formed UTF-8 throughout: the terminal never gets a byte it would show as mojibake.
std::string utf8_fault(const std::string &bytes) {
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
    int row, col;
    const char *text;
    int fg, bg;
};

const char *banner = "ZoLTaRiNoMaGGaPuRaaNi -- wAREz SiMULAaTT0Ri - VERSIO 1.00";

// The main menu of a new game.
const std::vector<TextRow> main_menu = {
    {0, 1, banner, pty::Black, pty::LightGrey},
    {4, 0, "  MoN3Y...: 500 markkaa", pty::White, pty::Blue},
    {10, 0, "Päävalikko - Mitä teet nyt?", pty::Cyan, pty::Black},
    {11, 0, "[ 1 ] ∙∙∙ Supplaa ohjelma", pty::Red, pty::Black},
    {13, 0, "[ 8 ] ∙∙∙ Kysele vihjeitä polliisista   (Hinta: 600 MK)", pty::Red, pty::Black},
    {14, 0, "[ 9 ] ∙∙∙ Muuta muualle                 (Hinta: 2000 MK)", pty::Cyan, pty::Black},
    {15, 0, "[ESC] ∙∙∙ Lopeta peli", pty::Red, pty::Black},
};

// The final score of a new game, yellow and centred on column 41.
const std::vector<std::string> score_lines = {banner,
                                              "",
                                              "Rahhaa...........: 500 markkaa",
                                              "Kunnia & maine...: 0 pistettä",
                                              "Taidot...........: 1 / 10",
                                              "Yleinen arvosana :  0.0"};

void PrintTo(const Terminal &t, std::ostream *os) { *os << "TERM=" << t.term; }
void PrintTo(const Locale &l, std::ostream *os) { *os << "LANG=" << l.lang; }

using Param = std::tuple<Terminal, Locale>;

class Compat : public e2e::SessionTest, public testing::WithParamInterface<Param> {
  protected:
    Terminal t = std::get<0>(GetParam());
    Locale l = std::get<1>(GetParam());

    std::string text(const char *utf8) const { return in_locale(utf8, l.utf8); }

    // Row `row` reads `expected` from column `col` and nothing more.
    testing::AssertionResult row_reads(const pty::Screen &sc, int row, int col,
                                       const std::string &expected) const {
        const std::string seen = pty::row_trimmed(sc, row);
        const std::string want =
            expected.empty() ? "" : std::string(static_cast<std::size_t>(col), ' ') + expected;
        if (seen == want) return testing::AssertionSuccess();
        return testing::AssertionFailure()
               << "row " << row << ": expected \"" << want << "\", saw \"" << seen << "\"";
    }
};

TEST_P(Compat, PlaysAWholeGameReadably) {
    pty::Options o;
    o.argv = {ZOLTARI_BINARY};
    o.env = {std::string("TERM=") + t.term, std::string("LANG=") + l.lang, "ESCDELAY=25",
             "HOME=" + dir.string()};
    o.cwd = dir.string();
    std::string error;
    ASSERT_TRUE(pty::start(s, o, error)) << error;

    // The title.
    ASSERT_TRUE(pty::wait_for(s, "- VERSIO 1.00 FINAL -", 10s, 21)) << pty::dump(pty::screen(s));
    pty::pump(s, 50ms);
    pty::Screen sc = pty::screen(s);
    EXPECT_EQ(sc.altscreen, t.altscreen);
    EXPECT_TRUE(
        span_drawn_as(sc, 21, 45, columns("- VERSIO 1.00 FINAL -"), t.colours, pty::Yellow, pty::Black));
    EXPECT_TRUE(only_mapped_colours(sc, t.colours)) << "the title picture";

    // The main menu, every row as written and coloured.
    pty::type(s, " ");
    const auto menu_drawn = [&] {
        const pty::Screen now = pty::screen(s);
        for (const TextRow &m : main_menu)
            if (!row_reads(now, m.row, m.col, text(m.text))) return false;
        return true;
    };
    ASSERT_TRUE(pty::wait_until(s, menu_drawn, 5s)) << pty::dump(pty::screen(s));
    sc = pty::screen(s);
    for (const TextRow &m : main_menu) {
        SCOPED_TRACE(m.text);
        EXPECT_TRUE(span_drawn_as(sc, m.row, m.col, columns(text(m.text)), t.colours, m.fg, m.bg));
    }
    for (int r = 1; r <= 9; ++r) EXPECT_TRUE(span_drawn_as(sc, r, 0, 80, t.colours, pty::White, pty::Blue));
    EXPECT_TRUE(only_mapped_colours(sc, t.colours)) << "the main menu";

    // The ending: its picture, then its story typed in.
    pty::press(s, pty::Key::Esc);
    ASSERT_TRUE(pty::wait_for(s, "(190) PeeL0", 10s)) << pty::dump(pty::screen(s));
    EXPECT_TRUE(only_mapped_colours(pty::screen(s), t.colours)) << "the ending";

    // A key ends the story; the score is the last screen, and the game exits.
    pty::type(s, " ");
    pty::ExitStatus st = pty::wait_exit(s, 10s);
    ASSERT_EQ(st.how, pty::Ended::Exited) << pty::describe(st);
    EXPECT_EQ(st.code, 0);

    pty::Screen after = pty::screen(s);
    EXPECT_FALSE(after.altscreen);
    EXPECT_TRUE(after.cursor_visible);
    EXPECT_EQ(pty::modes_diff(s.modes_before, pty::modes(s)), "");
    if (t.altscreen) {
        // The score was the alternate screen's last picture.
        ASSERT_EQ(s.altscreen_exits, 1);
        for (std::size_t i = 0; i < score_lines.size(); ++i) {
            const std::string line = text(score_lines[i].c_str());
            EXPECT_TRUE(row_reads(s.last_altscreen, static_cast<int>(i), 41 - columns(line) / 2, line));
        }
    }
    // On the normal screen the score rows stay readable above the cursor: printed again after
    // the start-up lines where the alternate screen took them away, else left in the frame.
    const int top = t.altscreen ? 5 : 0;
    for (std::size_t i = 0; i < score_lines.size(); ++i) {
        SCOPED_TRACE(score_lines[i]);
        const std::string line = text(score_lines[i].c_str());
        const int row = top + static_cast<int>(i);
        const int col = 41 - columns(line) / 2;
        EXPECT_TRUE(row_reads(after, row, col, line));
        if (!line.empty()) {
            EXPECT_TRUE(span_drawn_as(after, row, col, columns(line), t.colours, pty::Yellow, pty::Black));
        }
    }
    // Row 7, where the game left the cursor, tells the game's place; the prompt comes below it.
    EXPECT_TRUE(pty::row_text(after, top + 7).find("zoltari --scores lists the best") != std::string::npos)
        << pty::dump(after);
    EXPECT_EQ(after.cursor, (pty::Pos{top + 8, 0})) << pty::dump(after);

    // What went to the terminal: well-formed UTF-8, or nothing beyond ASCII at all.
    if (l.utf8) {
        EXPECT_EQ(utf8_fault(s.output), "");
        EXPECT_FALSE(pty::contains(after, "\uFFFD"));
    } else {
        std::size_t high = 0;
        for (char ch : s.output) high += static_cast<unsigned char>(ch) >= 0x80;
        EXPECT_EQ(high, 0u) << "bytes beyond ASCII in a C locale";
    }
}

std::string param_name(const testing::TestParamInfo<Param> &info) {
    std::string name =
        std::string(std::get<0>(info.param).term) + "_" + (std::get<1>(info.param).utf8 ? "UTF8" : "C");
    for (char &c : name)
        if (c == '-') c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Terminals, Compat,
                         testing::Combine(testing::ValuesIn(terminals), testing::ValuesIn(locales)),
                         param_name);

} // namespace
