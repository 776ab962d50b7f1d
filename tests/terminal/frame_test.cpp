// The renderer's bytes fed into libvterm and read back cell by cell against the frames they were
// made from, on the terminals of the compatibility matrix and a few made by hand; the bytes a
// typed character, a scroll and an unchanged frame cost; the way back to the shell.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/terminal/frame.h"
#include "tests/terminal/vterm_view.h"

namespace {

using namespace terminal;
using Screen = std::array<Cell, ScreenCells>;

// ---- Frames -------------------------------------------------------------------------------

Screen Filled(std::uint8_t ch, std::uint8_t attr) {
    Screen s;
    s.fill(MakeCell(ch, attr));
    return s;
}

void Put(Screen &s, int row, int col, std::string_view text, std::uint8_t attr) {
    for (std::size_t i = 0; i < text.size() && col + static_cast<int>(i) < MaxScreenCols; ++i)
        s[static_cast<std::size_t>(row * MaxScreenCols + col) + i] =
            MakeCell(static_cast<std::uint8_t>(text[i]), attr);
}

// Characters and attributes the game uses, and the awkward ones: NUL, the no-break space,
// box drawing, blink, a bright background bit that only blinks.
constexpr std::array<std::uint8_t, 14> Chars{' ',  ' ',  ' ',  'a',  'Z',  '7',  0x84,
                                             0x94, 0xC4, 0xB3, 0xDB, 0x00, 0xFF, 0x10};
constexpr std::array<std::uint8_t, 12> Attrs{0x07, 0x07, 0x0F, 0x1E, 0x4F, 0x70,
                                             0x87, 0x0E, 0x30, 0x02, 0xF0, 0x5D};

struct Maker {
    std::mt19937 Rng{12345};

    int Below(int n) { return static_cast<int>(Rng() % static_cast<unsigned>(n)); }
    std::uint8_t Char() { return Chars[static_cast<std::size_t>(Below(Chars.size()))]; }
    std::uint8_t Attr() { return Attrs[static_cast<std::size_t>(Below(Attrs.size()))]; }

    // A row as the game draws them: runs of one attribute.
    void Row(Screen &s, int row) {
        for (int col = 0; col < MaxScreenCols;) {
            int run = 1 + Below(20);
            std::uint8_t attr = Attr();
            for (int i = 0; i < run && col < MaxScreenCols; ++i, ++col)
                s[static_cast<std::size_t>(row * MaxScreenCols + col)] = MakeCell(Char(), attr);
        }
    }
    Screen Whole() {
        Screen s;
        for (int row = 0; row < MaxScreenRows; ++row) Row(s, row);
        return s;
    }
    void Edit(Screen &s, int cells) {
        for (int i = 0; i < cells; ++i)
            s[static_cast<std::size_t>(Below(ScreenCells))] = MakeCell(Char(), Attr());
    }
    // Rows top .. bottom move up (count > 0) or down by count; the rows left over are new.
    void Shift(Screen &s, int top, int bottom, int count) {
        Screen old = s;
        for (int row = top; row <= bottom; ++row) {
            int from = row + count;
            if (from >= top && from <= bottom)
                std::copy_n(old.begin() + from * MaxScreenCols, MaxScreenCols,
                            s.begin() + row * MaxScreenCols);
            else
                Row(s, row);
        }
    }
};

// ---- Terminals ------------------------------------------------------------------------------

// xterm-256color as infocmp prints it (Debian's ncurses 6.4), for tests that need no terminfo.
Capabilities Xterm256() {
    Capabilities c;
    c.smcup = "\x1b[?1049h\x1b[22;0;0t";
    c.rmcup = "\x1b[?1049l\x1b[23;0;0t";
    c.cup = "\x1b[%i%p1%d;%p2%dH";
    c.home = "\x1b[H";
    c.hpa = "\x1b[%i%p1%dG";
    c.cuf = "\x1b[%p1%dC";
    c.cr = "\r";
    c.sc = "\x1b"
           "7";
    c.rc = "\x1b"
           "8";
    c.civis = "\x1b[?25l";
    c.cnorm = "\x1b[?12l\x1b[?25h";
    c.cvvis = "\x1b[?12;25h";
    c.Ss = "\x1b[%p1%d q";
    c.Se = "\x1b[2 q";
    c.sgr0 = "\x1b(B\x1b[m";
    c.bold = "\x1b[1m";
    c.blink = "\x1b[5m";
    c.rev = "\x1b[7m";
    c.setaf = "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
    c.setab = "\x1b[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m";
    c.clear = "\x1b[H\x1b[2J";
    c.ed = "\x1b[J";
    c.el = "\x1b[K";
    c.csr = "\x1b[%i%p1%d;%p2%dr";
    c.ind = "\n";
    c.ri = "\x1bM";
    c.indn = "\x1b[%p1%dS";
    c.rin = "\x1b[%p1%dT";
    c.colors = 256;
    c.pairs = 65536;
    c.bce = c.am = c.xenl = c.msgr = true;
    return c;
}

// Only the 8 colours in the PC's order (setf, setb), as some old entries have them.
Capabilities PcOrderColours() {
    Capabilities c = Xterm256();
    c.setaf = c.setab = "";
    c.setf = "\x1b[3%?%p1%{1}%=%t4%e%p1%{3}%=%t6%e%p1%{4}%=%t1%e%p1%{6}%=%t3%e%p1%d%;m";
    c.setb = "\x1b[4%?%p1%{1}%=%t4%e%p1%{3}%=%t6%e%p1%{4}%=%t1%e%p1%{6}%=%t3%e%p1%d%;m";
    c.colors = 8;
    c.pairs = 64;
    return c;
}

// Hardly more than cup: no cheap moves, no saved cursor, no scrolling, no erasing, no colours.
Capabilities Bare() {
    Capabilities c;
    c.cup = "\x1b[%i%p1%d;%p2%dH";
    c.sgr0 = "\x1b[m";
    c.bold = "\x1b[1m";
    c.rev = "\x1b[7m";
    c.am = c.xenl = true;
    return c;
}

struct TermCase {
    std::string Name;
    Capabilities Caps;
    RendererOptions Options;
};

void PrintTo(const TermCase &c, std::ostream *os) { *os << c.Name; }

std::vector<TermCase> TermCases() {
    std::vector<TermCase> cases;
    RendererOptions utf8{MakeGlyphTable(true, nullptr)};
    for (const char *term :
         {"xterm-256color", "xterm", "xterm-16color", "screen-256color", "tmux-256color", "linux", "vt220"}) {
        Capabilities c;
        if (LoadCapabilitiesOf(term, c)) cases.push_back({term, c, utf8});
    }
    cases.push_back({"by_hand_ascii_plain", Xterm256(), {MakeGlyphTable(false, nullptr), false, false}});
    cases.push_back({"pc_order_colours", PcOrderColours(), utf8});
    cases.push_back({"bare", Bare(), utf8});
    return cases;
}

// ---- What the terminal should show ----------------------------------------------------------

using vtest::Alike;
using vtest::Describe;
using vtest::Expected;
using vtest::Mismatch;

// The terminal shows `screen` and the cursor rests, shown, on its top left cell.
std::string Check(const vtest::Terminal &vt, const Renderer &r, const Screen &screen) {
    std::string cells = Mismatch(vt, r, screen);
    if (!cells.empty()) return cells;
    if (vt.CursorRow() != FrameTop(r) || vt.CursorCol() != FrameLeft(r))
        return "cursor at " + std::to_string(vt.CursorRow()) + "," + std::to_string(vt.CursorCol());
    if (!vt.CursorVisible) return "cursor hidden";
    if (!r.Setup.Caps.Ss.empty() && (vt.CursorShape != 2 || !vt.CursorBlink))
        return "not a blinking underline";
    return {};
}

std::string Draw(Renderer &r, vtest::Terminal &vt, const Screen &screen) {
    std::string out;
    DrawFrame(r, screen, out);
    vt.Feed(out);
    return out;
}

// ---- Every terminal -------------------------------------------------------------------------

class EveryTerminal : public ::testing::TestWithParam<TermCase> {};

TEST_P(EveryTerminal, FramesReachTheTerminalCellForCell) {
    const TermCase &tc = GetParam();
    Maker make;
    for (auto [rows, cols] : {std::pair{25, 80}, std::pair{30, 100}}) {
        SCOPED_TRACE(std::to_string(cols) + " x " + std::to_string(rows));
        vtest::Terminal vt(rows, cols);
        Renderer r = MakeRenderer(tc.Caps, tc.Options, rows, cols);
        vt.Feed(EnterSequence(r));
        Screen s = make.Whole();
        auto frame = [&](const char *what) -> ::testing::AssertionResult {
            Draw(r, vt, s);
            std::string wrong = Check(vt, r, s);
            if (wrong.empty()) return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << what << ": " << wrong;
        };
        ASSERT_TRUE(frame("first frame"));
        std::string again;
        DrawFrame(r, s, again);
        EXPECT_EQ(again, "") << "an unchanged frame";
        for (int i = 0; i < 6; ++i) {
            make.Edit(s, 1 + make.Below(30));
            ASSERT_TRUE(frame("a few cells"));
        }
        for (int i = 0; i < 5; ++i) {
            make.Shift(s, 19, 24, 1); // the message window
            ASSERT_TRUE(frame("message window up"));
        }
        make.Shift(s, 3, 12, -2);
        ASSERT_TRUE(frame("band down"));
        make.Shift(s, 0, 24, 1);
        ASSERT_TRUE(frame("whole screen up"));
        make.Shift(s, 5, 20, 3);
        make.Edit(s, 10);
        ASSERT_TRUE(frame("band up with edits"));
        for (int col = 0; col < 30; ++col) {
            Put(s, 24, col, "x", 0x0A);
            ASSERT_TRUE(frame("typing"));
        }
        // The last column written, then rows further down: no wrap carries the cursor there.
        Put(s, 7, 79, "#", 0x1E);
        Put(s, 10, 0, "#", 0x1E);
        ASSERT_TRUE(frame("after the last column"));
        // A saved cursor from an older frame brings back that frame's pen.
        Put(s, 24, 40, "a", 0x02);
        ASSERT_TRUE(frame("typed in green"));
        Put(s, 3, 79, "b", 0x04);
        ASSERT_TRUE(frame("red on the last column"));
        Put(s, 24, 41, "c", 0x04);
        ASSERT_TRUE(frame("typed in red"));
        for (int col = 0; col < MaxScreenCols; ++col)
            s[static_cast<std::size_t>(12 * MaxScreenCols + col)] ^= 0x8000;
        ASSERT_TRUE(frame("blink on a row"));
        s = make.Whole();
        ASSERT_TRUE(frame("everything new"));
        // Someone else wrote over it all, and left a scroll region where csr can reset it: a
        // redraw from scratch.
        vt.Feed("\x1b[m\x1b[2J\x1b[5;5Hgarbage\x1b[41m\x1b[K");
        if (!tc.Caps.csr.empty()) vt.Feed("\x1b[3;10r");
        Invalidate(r);
        ASSERT_TRUE(frame("after invalidate"));
        make.Shift(s, 19, 24, 1);
        ASSERT_TRUE(frame("message window after invalidate"));
    }
}

TEST_P(EveryTerminal, NoticeWhenTooSmallThenTheScreenAgain) {
    const TermCase &tc = GetParam();
    Maker make;
    vtest::Terminal vt(25, 80);
    Renderer r = MakeRenderer(tc.Caps, tc.Options, 25, 80);
    vt.Feed(EnterSequence(r));
    Screen s = make.Whole();
    Draw(r, vt, s);
    // Each line with the row and column it starts at: centred both ways, so (20 - 3) / 2 and
    // (60 - length) / 2. In Finnish (the default) and in English.
    auto notice = [&] {
        std::string text;
        for (int row = 0; row < vt.Rows; ++row) {
            std::string line = vt.RowText(row);
            line.erase(line.find_last_not_of(' ') + 1);
            const std::size_t first = line.find_first_not_of(' ');
            if (first != std::string::npos)
                text += std::to_string(row) + "," + std::to_string(first) + " " + line.substr(first) + "|";
            for (int col = 0; col < vt.Cols; ++col) {
                vtest::Seen seen = vt.At(row, col);
                EXPECT_TRUE(seen.Fg == -1 && seen.Bg == -1 && !seen.Reverse) << row << "," << col;
            }
        }
        return text;
    };
    vt.Resize(20, 60);
    Resize(r, 20, 60);
    EXPECT_FALSE(Fits(r));
    Draw(r, vt, s);
    std::string finnish = "8,5 Peli tarvitsee vähintään 80 x 25 merkin päätteen.|9,22 Tämä on 60 x 20.|"
                          "10,10 Peli odottaa, kunnes pääte on suurempi.|";
    const std::string shown = notice();
    // A terminal without the character shows its ASCII stand-in.
    if (shown.find("ä") == std::string::npos)
        for (std::size_t at = finnish.find("ä"); at != std::string::npos; at = finnish.find("ä"))
            finnish.replace(at, 2, "a");
    EXPECT_EQ(shown, finnish);

    UseNoticeLanguage("en");
    vt.Resize(25, 80);
    Resize(r, 25, 80);
    Draw(r, vt, s);
    vt.Resize(20, 60);
    Resize(r, 20, 60);
    Draw(r, vt, s);
    EXPECT_EQ(notice(),
              "8,1 This game needs a terminal of at least 80 x 25 characters.|9,20 This one is 60 x 20.|"
              "10,13 The game waits until it is larger.|");
    if (!tc.Caps.civis.empty()) {
        EXPECT_FALSE(vt.CursorVisible);
    }
    std::string again;
    DrawFrame(r, s, again);
    EXPECT_EQ(again, "");
    UseNoticeLanguage("fi");

    vt.Resize(25, 80);
    Resize(r, 25, 80);
    Draw(r, vt, s);
    EXPECT_EQ(Check(vt, r, s), "");
}

// Terminals that wrap at once after the last column (am without xenl): a glyph in the bottom
// right cell would scroll the whole screen up a row there. libvterm always waits for the next
// glyph, so what is checked is that the cell is never written, whichever way the frame changes.
TEST(AutoMarginsWithoutXenl, TheBottomRightCellIsNeverWritten) {
    int loaded = 0;
    for (const char *term : {"ansi", "pcansi", "cons25", "sun"}) {
        SCOPED_TRACE(term);
        Capabilities caps;
        if (!LoadCapabilitiesOf(term, caps)) continue;
        ++loaded;
        ASSERT_TRUE(caps.am && !caps.xenl);
        if (caps.clear == "\f") caps.clear = "\x1b[H\x1b[2J"; // sun's form feed is a line feed to libvterm
        Maker make;
        vtest::Terminal vt(25, 80);
        Renderer r = MakeRenderer(caps, {MakeGlyphTable(false, nullptr)}, 25, 80);
        vt.Feed(EnterSequence(r));
        Screen s = make.Whole();
        constexpr std::size_t Corner = ScreenCells - 1;
        s[Corner] = MakeCell('X', 0x1E);
        // Every row but the corner's as the frame has it, and the corner never written.
        auto kept = [&](const char *what) -> ::testing::AssertionResult {
            Draw(r, vt, s);
            if (vt.At(24, 79).Glyph != " ")
                return ::testing::AssertionFailure() << what << ": the bottom right cell was written";
            std::string wrong = Mismatch(vt, r, s, 0, 23);
            if (wrong.empty()) {
                for (std::size_t i = 24 * MaxScreenCols; i < Corner; ++i)
                    if (!Alike(vt.At(24, static_cast<int>(i % MaxScreenCols)), Expected(r, s[i])))
                        wrong = "row 24 column " + std::to_string(i % MaxScreenCols);
            }
            if (!wrong.empty()) return ::testing::AssertionFailure() << what << ": " << wrong;
            return ::testing::AssertionSuccess();
        };
        ASSERT_TRUE(kept("first frame"));
        s[Corner] = MakeCell('Y', 0x4F);
        ASSERT_TRUE(kept("the corner alone"));
        for (std::size_t i = 24 * MaxScreenCols; i < ScreenCells; ++i) s[i] = MakeCell('z', 0x02);
        ASSERT_TRUE(kept("the last row"));
        make.Shift(s, 19, 24, 1);
        s[Corner] = MakeCell('W', 0x70);
        ASSERT_TRUE(kept("the message window scrolled"));
    }
    if (loaded == 0) GTEST_SKIP() << "none of these terminfo entries is installed";
}

TEST_P(EveryTerminal, BackToTheShellWithTheFinalRows) {
    const TermCase &tc = GetParam();
    bool alternate = !tc.Caps.rmcup.empty();
    Screen s = Filled(' ', 0x07);
    Put(s, 0, 0, "Pisteet: 1234", 0x1F);
    for (int col = 13; col < MaxScreenCols; ++col) Put(s, 0, col, " ", 0x1F); // a blue band
    Put(s, 1, 2, "fAME....: 42", 0x0E);
    Put(s, 2, 0, "\xC4\xC4\xC4 loppu", 0x4F);
    Put(s, 2, 77, "END", 0x07);
    Put(s, 10, 10, "not kept", 0x0C);
    // The game's place, a line of our own, comes above the rows without pushing the prompt down.
    for (std::string_view above : {std::string_view{}, std::string_view{"3rd of 12 games"}})
        for (auto [rows, cols] : {std::pair{25, 80}, std::pair{30, 100}}) {
            SCOPED_TRACE(std::to_string(cols) + " x " + std::to_string(rows) +
                         (above.empty() ? "" : ", a line above"));
            vtest::Terminal vt(rows, cols);
            vt.Feed("first shell line\r\nsecond shell line\r\n$ zoltari\r\n");
            Renderer r = MakeRenderer(tc.Caps, tc.Options, rows, cols);
            vt.Feed(EnterSequence(r));
            Screen typed = s;
            Draw(r, vt, typed);
            Put(typed, 24, 0, "k", 0x07); // a typed character leaves a saved cursor behind
            Draw(r, vt, typed);
            ASSERT_EQ(Check(vt, r, typed), "");
            // Ctrl-Z and fg: the shell has the terminal for a while, then the game draws it all again.
            vt.Feed(LeaveSequence(r));
            EXPECT_FALSE(vt.AltScreen);
            vt.Feed("\x1b[m^Z\r\n$ fg\r\n");
            vt.Feed(EnterSequence(r));
            Draw(r, vt, typed);
            ASSERT_EQ(Check(vt, r, typed), "");
            vt.Feed(LeaveSequence(r) + FinalRows(r, s, 3, above));
            EXPECT_TRUE(vt.CursorVisible);
            if (!tc.Caps.Ss.empty()) {
                EXPECT_EQ(vt.CursorShape, 1); // the terminal's default, a block
            }
            if (!alternate && (above.empty() || tc.Caps.ed.empty())) {
                // The frame is where it was; below its kept rows everything is erased. With no way
                // to clear the screen, the line above can only come below them.
                int top = FrameTop(r);
                EXPECT_EQ(Mismatch(vt, r, s, 0, top + 2), "");
                if (!above.empty()) {
                    EXPECT_EQ(vt.RowText(top + 3).rfind(above, 0), 0u) << vt.RowText(top + 3);
                }
                EXPECT_EQ(vt.CursorRow(), top + 3 + (above.empty() ? 0 : 1));
                EXPECT_EQ(vt.CursorCol(), 0);
                if (!tc.Caps.ed.empty()) {
                    for (int row = top + 3; row < rows; ++row)
                        EXPECT_EQ(vt.RowText(row), std::string(cols, ' '));
                }
                continue;
            }
            EXPECT_FALSE(vt.AltScreen);
            // The shell's lines (without an alternate screen, a cleared screen), the line above,
            // then the three rows, then the cursor on a line of its own.
            int at = vt.CursorRow() - 3;
            ASSERT_GE(at, 0);
            EXPECT_EQ(vt.CursorCol(), 0);
            std::vector<std::string> lines = alternate ? vt.ScrolledOff : std::vector<std::string>{};
            for (int row = 0; row < at; ++row) lines.push_back(vt.RowText(row));
            std::string shell;
            for (std::string &line : lines) {
                line.erase(line.find_last_not_of(' ') + 1);
                if (!line.empty()) shell += line + "|";
            }
            const std::string place = above.empty() ? "" : std::string(above) + "|";
            EXPECT_EQ(shell,
                      alternate ? "first shell line|second shell line|$ zoltari|^Z|$ fg|" + place : place);
            for (int row = 0; row < 3; ++row)
                for (int col = 0; col < cols; ++col) {
                    vtest::Seen want =
                        col < MaxScreenCols
                            ? Expected(r, s[static_cast<std::size_t>(row * MaxScreenCols + col)])
                            : vtest::Seen{};
                    vtest::Seen seen = vt.At(at + row, col);
                    ASSERT_TRUE(Alike(seen, want)) << "row " << row << " col " << col << ": "
                                                   << Describe(seen) << ", wanted " << Describe(want);
                }
        }
}

// What a fatal signal writes first: nothing of the game's picture stays, on a terminal without
// an alternate screen or one that ignores the switch, and the prompt comes at the frame's top.
TEST_P(EveryTerminal, TheEraseLeavesNoPicture) {
    const TermCase &tc = GetParam();
    Screen s = Filled('#', 0x1F);
    for (auto [rows, cols] : {std::pair{25, 80}, std::pair{30, 100}, std::pair{20, 60}}) {
        SCOPED_TRACE(std::to_string(cols) + " x " + std::to_string(rows));
        vtest::Terminal vt(rows, cols);
        vt.Feed("$ zoltari\r\n");
        Renderer r = MakeRenderer(tc.Caps, tc.Options, rows, cols);
        vt.Feed(EnterSequence(r));
        Draw(r, vt, s);
        const std::string erase = EraseSequence(r);
        if (tc.Caps.ed.empty()) {
            EXPECT_EQ(erase, "");
            continue;
        }
        vt.Feed(erase);
        const int top = Fits(r) ? FrameTop(r) : 0;
        for (int row = top; row < rows; ++row) EXPECT_EQ(vt.RowText(row), std::string(cols, ' ')) << row;
        EXPECT_EQ(vt.CursorRow(), top);
        EXPECT_EQ(vt.CursorCol(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Matrix, EveryTerminal, ::testing::ValuesIn(TermCases()),
                         [](const ::testing::TestParamInfo<TermCase> &p) {
                             std::string name = p.param.Name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// ---- Bytes ----------------------------------------------------------------------------------

Renderer Xterm(int rows = 25, int cols = 80, bool saved = true, bool scroll = true) {
    return MakeRenderer(Xterm256(), {MakeGlyphTable(true, nullptr), scroll, saved}, rows, cols);
}

// The story's typewriter: one character a frame, each next to the last.
TEST(FrameBytes, TypedCharacter) {
    struct Case {
        int Rows, Cols;
        bool Saved;
        std::size_t Next, Apart; // at most, for the character next to the last and one elsewhere
    };
    // rc, the glyph, sc and home: 8; elsewhere cup instead of rc, 14. Centred, home is a cup.
    for (const Case &c :
         std::vector<Case>{{25, 80, true, 8, 14}, {25, 80, false, 12, 12}, {30, 100, true, 12, 18}}) {
        SCOPED_TRACE(std::to_string(c.Cols) + " x " + std::to_string(c.Rows) + (c.Saved ? " sc/rc" : ""));
        vtest::Terminal vt(c.Rows, c.Cols);
        Renderer r = Xterm(c.Rows, c.Cols, c.Saved);
        vt.Feed(EnterSequence(r));
        Screen s = Filled(' ', 0x07);
        Put(s, 20, 0, "(67 ) minaitte   : ", 0x0A);
        Draw(r, vt, s);
        std::size_t most = 0;
        for (int col = 19; col < 60; ++col) {
            Put(s, 24, col, "A", 0x0A);
            std::size_t bytes = Draw(r, vt, s).size();
            if (col > 19) most = std::max(most, bytes);
        }
        EXPECT_LE(most, c.Next);
        Put(s, 24, 70, "!", 0x0A);
        EXPECT_LE(Draw(r, vt, s).size(), c.Apart);
        EXPECT_EQ(Check(vt, r, s), "");
        std::string again;
        DrawFrame(r, s, again);
        EXPECT_EQ(again.size(), 0u);
    }
}

std::size_t Count(const std::string &text, const std::string &what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(FrameBytes, Sgr0OnlyToTurnSomethingOff) {
    vtest::Terminal vt(25, 80);
    Renderer r = Xterm();
    vt.Feed(EnterSequence(r));
    const std::string sgr0 = Xterm256().sgr0;
    Screen s = Filled(' ', 0x07);
    Draw(r, vt, s);
    Put(s, 3, 3, "colours only", 0x1E);
    Put(s, 4, 3, "and more", 0x4F);
    EXPECT_EQ(Count(Draw(r, vt, s), sgr0), 0u);
    Put(s, 5, 3, "blinking", 0x87);
    EXPECT_EQ(Count(Draw(r, vt, s), sgr0), 0u);
    Put(s, 5, 3, "blinking", 0x07);
    Put(s, 6, 3, "steady", 0x1E);
    EXPECT_EQ(Count(Draw(r, vt, s), sgr0), 1u);
    EXPECT_EQ(Check(vt, r, s), "");
}

// The game's blank is black, not the terminal's own background: only a bce terminal erases to it.
TEST(FrameBytes, ErasingPaintsColoursOnlyWhereBceSaysSo) {
    Screen s = Filled(' ', 0x07);
    Put(s, 0, 0, "fAME....: 0", 0x0E);
    for (bool bce : {true, false}) {
        SCOPED_TRACE(bce ? "bce" : "no bce");
        Capabilities caps = Xterm256();
        caps.bce = bce;
        vtest::Terminal vt(25, 80);
        Renderer r = MakeRenderer(caps, {MakeGlyphTable(true, nullptr)}, 25, 80);
        vt.Feed(EnterSequence(r));
        std::string out = Draw(r, vt, s);
        EXPECT_EQ(Check(vt, r, s), "");
        if (bce)
            EXPECT_LT(out.size(), 100u);
        else
            EXPECT_GT(Count(out, " "), static_cast<std::size_t>(ScreenCells - 20));
    }
}

// Whatever size the terminal reports, up to cells that would not fit an int, the renderer keeps
// no more than the 80 x 25 screen, a frame costs what it costs at 80 x 25 (the cursor's
// addresses only longer), and it lands in the middle; the notice tells the size it was given.
TEST(FrameBytes, AHugeTerminalCostsNoMoreThanTheScreen) {
    struct Case {
        const char *Name;
        Capabilities Caps;
        int Rows, Cols;
    };
    Maker make;
    Screen s = make.Whole();
    for (const Case &c : std::vector<Case>{{"xterm", Xterm256(), 46341, 46341},
                                           {"xterm", Xterm256(), 65535, 65535},
                                           {"no clear", Bare(), 65535, 65535},
                                           {"xterm, narrow", Xterm256(), 65535, 60},
                                           {"xterm, low", Xterm256(), 20, 65535}}) {
        SCOPED_TRACE(std::string(c.Name) + " " + std::to_string(c.Cols) + " x " + std::to_string(c.Rows));
        const RendererOptions options{MakeGlyphTable(true, nullptr)};
        Renderer normal = MakeRenderer(c.Caps, options, 25, 80);
        Renderer r = MakeRenderer(c.Caps, options, c.Rows, c.Cols);
        EXPECT_LE(r.Front.Cells.size(), static_cast<std::size_t>(ScreenCells));
        std::string usual, out;
        DrawFrame(normal, s, usual);
        DrawFrame(r, s, out);
        if (Fits(r)) {
            EXPECT_LE(out.size(), usual.size() * 2);
            const std::string middle = "\x1b[" + std::to_string(FrameTop(r) + 1) + ";";
            EXPECT_NE(out.find(middle), std::string::npos) << "no cursor address in the middle";
        } else {
            EXPECT_LE(out.size(), 4096u);
            const std::string size =
                " on " + std::to_string(c.Cols) + " x " + std::to_string(c.Rows); // "Tämä on"
            EXPECT_NE(out.find(size), std::string::npos);
        }
    }
}

TEST(FrameBytes, ScrollRegionForTheMessageWindow) {
    for (auto [rows, cols] : {std::pair{25, 80}, std::pair{30, 100}}) {
        SCOPED_TRACE(std::to_string(cols) + " x " + std::to_string(rows));
        Screen s = Filled(' ', 0x07);
        Put(s, 0, 0, "status panel", 0x1F);
        for (int row = 19; row < 25; ++row)
            Put(s, row, 0, "Myyja: Ja Mitahan Saisi Olla? viesti " + std::to_string(row),
                static_cast<std::uint8_t>(3 + row % 2));
        Screen next = s;
        std::copy(s.begin() + 20 * MaxScreenCols, s.end(), next.begin() + 19 * MaxScreenCols);
        std::fill(next.end() - MaxScreenCols, next.end(), MakeCell(' ', 0x07));
        Put(next, 24, 0, "Tervetuloa!", 0x04);
        std::array<std::size_t, 2> bytes{};
        for (bool scroll : {true, false}) {
            vtest::Terminal vt(rows, cols);
            Renderer r = Xterm(rows, cols, true, scroll);
            vt.Feed(EnterSequence(r));
            Draw(r, vt, s);
            std::string out = Draw(r, vt, next);
            EXPECT_EQ(Check(vt, r, next), "");
            int top = FrameTop(r);
            EXPECT_EQ(Count(out, Expand(Xterm256().csr, top + 19, top + 24)), scroll ? 1u : 0u);
            bytes[scroll ? 0 : 1] = out.size();
        }
        EXPECT_LT(bytes[0], bytes[1] / 2);
    }
}

} // namespace
