// The minimal-diff bound: what it charges for addresses, colours and glyphs.
#include "bench/diff_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Change {
    int Row, Col;
    const char *Glyph;
    int Fg = -1; // a palette index, -1 the default
};

pty::Screen Blank(int rows, int cols, pty::Pos cursor) {
    pty::Screen sc;
    sc.Rows = rows;
    sc.Cols = cols;
    sc.Cells.resize(static_cast<std::size_t>(rows * cols));
    sc.Cursor = cursor;
    return sc;
}

pty::Screen With(pty::Screen sc, const std::vector<Change> &changes) {
    for (const Change &c : changes) {
        pty::Cell &cell = sc.Cells[static_cast<std::size_t>(c.Row * sc.Cols + c.Col)];
        cell.Glyph = c.Glyph;
        cell.FgDefault = c.Fg < 0;
        cell.FgIndex = c.Fg;
    }
    return sc;
}

TEST(DiffModel, CursorAddressesTakeTheirShortestForm) {
    EXPECT_EQ(bench::CupBytes(0, 0), 3u);   // ESC [ H
    EXPECT_EQ(bench::CupBytes(0, 5), 5u);   // ESC [ ; 6 H
    EXPECT_EQ(bench::CupBytes(4, 0), 4u);   // ESC [ 5 H
    EXPECT_EQ(bench::CupBytes(24, 79), 8u); // ESC [ 2 5 ; 8 0 H
}

TEST(DiffModel, SgrTakesTheCheaperOfChangingAndResetting) {
    bench::Pen plain;
    bench::Pen red;
    red.Fg = {1, 1, {}};
    bench::Pen loud;
    loud.Bold = true;
    loud.Fg = {1, 248, {}};
    loud.Bg = {1, 19, {}};
    bench::Pen brightBg;
    brightBg.Bg = {1, 12, {}};
    EXPECT_EQ(bench::SgrBytes(plain, plain), 0u);
    EXPECT_EQ(bench::SgrBytes(plain, red), 5u);      // ESC [ 3 1 m
    EXPECT_EQ(bench::SgrBytes(plain, brightBg), 6u); // ESC [ 1 0 4 m
    EXPECT_EQ(bench::SgrBytes(plain, loud), 21u);    // ESC [ 1 ; 38;5;248 ; 48;5;19 m
    EXPECT_EQ(bench::SgrBytes(loud, plain), 3u);     // ESC [ m rather than 22;39;49
    EXPECT_EQ(bench::SgrBytes(loud, red), 7u);       // ESC [ 0 ; 3 1 m rather than 22;31;49
}

TEST(DiffModel, ChargesAnAddressPerRunAndTheGlyphsBytes) {
    struct Case {
        const char *Name;
        pty::Pos Cursor;
        std::vector<Change> Changes;
        std::size_t Cells, Runs, Bytes;
    };
    const std::vector<Case> cases = {
        {"nothing changed", {0, 0}, {}, 0, 0, 0},
        {"one cell where the cursor is", {1, 2}, {{1, 2, "x"}}, 1, 0, 1},
        {"a run elsewhere pays one address", {0, 0}, {{1, 1, "a"}, {1, 2, "b"}}, 2, 1, 6 + 2},
        {"two runs pay two", {0, 0}, {{0, 1, "a"}, {0, 3, "b"}}, 2, 2, 2 + 5 + 5},
        {"a glyph costs its UTF-8 bytes", {0, 0}, {{0, 0, "ä"}, {0, 1, "∙"}}, 2, 0, 2 + 3},
        {"the last column wraps to the next row", {0, 0}, {{0, 3, "a"}, {1, 0, "b"}}, 2, 1, 5 + 2},
        {"a colour is set once for a run",
         {0, 0},
         {{0, 0, "a", 1}, {0, 1, "b", 1}, {0, 2, "c"}},
         3,
         0,
         3 + 5 + 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        pty::Screen before = Blank(2, 4, c.Cursor);
        bench::ModelTerminal term{{}, c.Cursor.Row, c.Cursor.Col};
        bench::DiffCost d = bench::MinimalDiff(before, With(before, c.Changes), term);
        EXPECT_EQ(d.Cells, c.Cells);
        EXPECT_EQ(d.Runs, c.Runs);
        EXPECT_EQ(d.Bytes, c.Bytes);
    }
}

TEST(DiffModel, KeepsItsCursorAndPenFromOneUpdateToTheNext) {
    // A typewriter: each update adds one red character after the last one.
    pty::Screen screen = Blank(2, 4, {0, 0});
    bench::ModelTerminal term;
    std::vector<std::size_t> bytes;
    for (int col = 0; col < 3; ++col) {
        pty::Screen next = With(screen, {{1, col, "x", 1}});
        bytes.push_back(bench::MinimalDiff(screen, next, term).Bytes);
        screen = next;
    }
    EXPECT_EQ(bytes, (std::vector<std::size_t>{4 + 5 + 1, 1, 1})); // ESC [ 2 H, ESC [ 3 1 m, x
}

TEST(DiffModel, AFullRepaintWritesEveryCell) {
    pty::Screen sc = With(Blank(2, 4, {1, 3}), {{0, 1, "ä"}});
    bench::DiffCost d = bench::FullRepaint(sc, {{}, 1, 3});
    EXPECT_EQ(d.Cells, 8u);
    EXPECT_EQ(d.Runs, 1u);          // ESC [ H, then the rows wrap into each other
    EXPECT_EQ(d.Bytes, 3u + 7 + 2); // seven blanks and the two bytes of ä
}

} // namespace
