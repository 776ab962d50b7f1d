// The cell buffer primitives: absolute (column, row) positions, no clipping, and only
// WriteAttr, FillRect, PutBlock and WriteCentered bring their own colour.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "tests/support.h"

namespace {

// Each test puts a known pattern on the screen, calls a drawing primitive, then checks the cells
// it should have written and that the rest kept their contents. Pattern() has to run before
// ExpectOthersUntouched(), which compares with the copy that the latest Pattern() took; calling
// Pattern() again in a test starts a new comparison. Cell numbers are row * 80 + column.
class ScreenTest : public GameTest {
  protected:
    // A screen where every cell differs, so that any stray write shows.
    void Pattern() {
        // Characters repeat every 26 cells and attributes every 7, so a pair returns only after
        // 182 cells. Neighbours in a row and cells directly above each other therefore differ,
        // which exposes a shift by one cell or one row.
        for (int i = 0; i < 80 * 25; ++i)
            ScreenBuffer[static_cast<std::size_t>(i)] =
                MakeCell(static_cast<std::uint8_t>('A' + i % 26), static_cast<std::uint8_t>(0x10 + i % 7));
        Before = ScreenBuffer;
    }
    // Cells other than those in [first, last] (cell numbers) are as Pattern() left them.
    void ExpectOthersUntouched(int first, int last) {
        // The range is linear, so text running over a row end is still one range. A failed ASSERT
        // leaves only this helper; the calling test continues.
        for (int i = 0; i < 80 * 25; ++i) {
            if (i >= first && i <= last) continue;
            ASSERT_EQ(ScreenBuffer[static_cast<std::size_t>(i)], Before[static_cast<std::size_t>(i)])
                << "cell " << i % 80 << "," << i / 80;
        }
    }

    std::array<Cell, 80 * 25> Before{};
};

TEST_F(ScreenTest, GeometryIsEightyByTwentyFiveColour) {
    EXPECT_EQ(ScreenCols, 80);
    EXPECT_EQ(ScreenRows, 25);
    EXPECT_EQ(VideoSegment, 0xB800);
}

TEST_F(ScreenTest, ClearScreenFillsEveryCell) {
    Pattern();
    ClearScreen(0x07);
    for (Cell c : ScreenBuffer) ASSERT_EQ(c, MakeCell(' ', 0x07));
    ClearScreen(0x1E);
    for (Cell c : ScreenBuffer) ASSERT_EQ(c, MakeCell(' ', 0x1E));
}

TEST_F(ScreenTest, PutCharAndWriteTextKeepTheCellColours) {
    Pattern();
    PutChar(5, 2, 'x');
    EXPECT_EQ(CellAt(5, 2), MakeCell('x', CellAttr(Before[2 * 80 + 5])));
    ExpectOthersUntouched(2 * 80 + 5, 2 * 80 + 5);

    // The fill gives row 3 a colour unlike the pattern's, so 0x4E below can only have survived
    // from here.
    FillRect(0, 3, 79, 3, '.', 0x4E);
    WriteAttr(10, 4, "colour", 0x2A);
    WriteText(0, 3, "Mitä"_cp);
    WriteText(10, 4, "ab"_cp);
    EXPECT_EQ(CellAt(0, 3), MakeCell('M', 0x4E));
    // Converted by _cp, "ä" is one byte and takes one cell; the dot in column 4 shows that the
    // text ended after four.
    EXPECT_EQ(CellAt(3, 3), MakeCell(0x84, 0x4E));
    EXPECT_EQ(CellAt(4, 3), MakeCell('.', 0x4E));
    EXPECT_EQ(CellAt(10, 4), MakeCell('a', 0x2A));
    EXPECT_EQ(CellAt(11, 4), MakeCell('b', 0x2A));
    // "ab" replaced only "co" of "colour", so its third letter still stands.
    EXPECT_EQ(CellAt(12, 4), MakeCell('l', 0x2A));
}

TEST_F(ScreenTest, WriteAttrRunsOnIntoTheNextRow) {
    Pattern();
    // Ten characters from column 75: five fill columns 75 to 79, the other five columns 0 to 4 of
    // row 4, cells 315 to 324.
    WriteAttr(75, 3, "0123456789", 0x5C);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(CellAt(75 + i, 3), MakeCell(static_cast<std::uint8_t>('0' + i), 0x5C));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(CellAt(i, 4), MakeCell(static_cast<std::uint8_t>('5' + i), 0x5C));
    ExpectOthersUntouched(3 * 80 + 75, 4 * 80 + 4);
}

TEST_F(ScreenTest, WriteTextRunsOnIntoTheNextRowKeepingColours) {
    Pattern();
    WriteText(78, 0, "wxyz");
    EXPECT_EQ(CellAt(78, 0), MakeCell('w', CellAttr(Before[78])));
    EXPECT_EQ(CellAt(79, 0), MakeCell('x', CellAttr(Before[79])));
    EXPECT_EQ(CellAt(0, 1), MakeCell('y', CellAttr(Before[80])));
    EXPECT_EQ(CellAt(1, 1), MakeCell('z', CellAttr(Before[81])));
    ExpectOthersUntouched(78, 81);
}

TEST_F(ScreenTest, WriteCenteredPlacesNegativeCoordinates) {
    const std::string s57(57, 'b');
    Pattern();
    // Only the column is centred: 41 - 57 div 2 = 13, and the last character lands in 13 + 56 =
    // 69.
    WriteCentered(-1, 0, s57, 0x0E);
    EXPECT_EQ(CellAt(13, 0), MakeCell('b', 0x0E));
    EXPECT_EQ(CellAt(69, 0), MakeCell('b', 0x0E));
    ExpectOthersUntouched(13, 69);

    // Column 41 - length div 2; row (25 - 1) div 2 = 12.
    struct Case {
        int Length;
        int Col;
    };
    // Lengths 30 and 31 both start at 26 because the halving rounds down. Length 80 starts at
    // column 1, so its last character falls on cell 12 * 80 + 80 = 1040, the first of row 13.
    for (Case c : {Case{30, 26}, Case{31, 26}, Case{1, 41}, Case{80, 1}, Case{2, 40}}) {
        SCOPED_TRACE(c.Length);
        Pattern();
        WriteCentered(-1, -1, std::string(static_cast<std::size_t>(c.Length), 'c'), 0x0E);
        EXPECT_EQ(CellAt(c.Col, 12), MakeCell('c', 0x0E));
        EXPECT_EQ(CellAt(c.Col + c.Length - 1, 12), MakeCell('c', 0x0E));
        ExpectOthersUntouched(12 * 80 + c.Col, 12 * 80 + c.Col + c.Length - 1);
    }

    // A centred row at a given column.
    Pattern();
    WriteCentered(3, -1, "abc", 0x0E);
    EXPECT_TRUE(TextAt(3, 12, "abc"));
    ExpectOthersUntouched(12 * 80 + 3, 12 * 80 + 5);
}

TEST_F(ScreenTest, WriteCenteredWithPlainCoordinatesIsWriteAttr) {
    Pattern();
    WriteAttr(76, 7, "abcdef", 0x3B);
    // Copied because the next Pattern() overwrites the buffer. The text starts at column 76, so
    // the comparison also covers its run into row 8.
    const auto viaAttr = ScreenBuffer;
    Pattern();
    WriteCentered(76, 7, "abcdef", 0x3B);
    EXPECT_EQ(ScreenBuffer, viaAttr);
    Pattern();
    // Zero is a real position, not a request to centre.
    WriteCentered(0, 0, "z", 0x01);
    EXPECT_EQ(CellAt(0, 0), MakeCell('z', 0x01));
    ExpectOthersUntouched(0, 0);
}

TEST_F(ScreenTest, FillRectCoversExactlyItsRectangle) {
    Pattern();
    FillRect(0, 0, 79, 0, 0x20, 0x70);
    for (int col = 0; col < 80; ++col) EXPECT_EQ(CellAt(col, 0), MakeCell(' ', 0x70));
    ExpectOthersUntouched(0, 79);

    Pattern();
    FillRect(7, 9, 7, 9, '#', 0x0C);
    EXPECT_EQ(CellAt(7, 9), MakeCell('#', 0x0C));
    ExpectOthersUntouched(9 * 80 + 7, 9 * 80 + 7);

    // Every row of a rectangle starts again at its left column.
    Pattern();
    // Both corners are inclusive, giving 3 x 3 cells. They are not contiguous in the buffer, so
    // each cell is checked here instead of through ExpectOthersUntouched().
    FillRect(10, 5, 12, 7, '*', 0x1F);
    for (int row = 0; row < 25; ++row)
        for (int col = 0; col < 80; ++col) {
            bool inside = col >= 10 && col <= 12 && row >= 5 && row <= 7;
            EXPECT_EQ(CellAt(col, row),
                      inside ? MakeCell('*', 0x1F) : Before[static_cast<std::size_t>(row * 80 + col)])
                << col << "," << row;
        }
}

TEST_F(ScreenTest, PutBlockCopiesRowByRow) {
    std::array<Cell, 80 * 17> picture{};
    // The unequal cycles of 251 and 256 keep all 1360 cells distinct, so a misplaced one cannot
    // match by chance.
    for (std::size_t i = 0; i < picture.size(); ++i)
        picture[i] = MakeCell(static_cast<std::uint8_t>(i % 251), static_cast<std::uint8_t>(i % 256));
    Pattern();
    PutBlock(0, 0, 80, 17, picture.data());
    for (std::size_t i = 0; i < picture.size(); ++i) ASSERT_EQ(ScreenBuffer[i], picture[i]) << i;
    ExpectOthersUntouched(0, 17 * 80 - 1);

    // A narrow block keeps its columns together on every row.
    const std::array<Cell, 6> block{MakeCell('a', 1), MakeCell('b', 2), MakeCell('c', 3),
                                    MakeCell('d', 4), MakeCell('e', 5), MakeCell('f', 6)};
    Pattern();
    PutBlock(5, 3, 3, 2, block.data());
    for (int row = 0; row < 25; ++row)
        for (int col = 0; col < 80; ++col) {
            bool inside = col >= 5 && col <= 7 && row >= 3 && row <= 4;
            // The source is packed three cells to a row: column 6, row 4 reads index 1 * 3 + 1 =
            // 4, the 'e'.
            Cell want = inside ? block[static_cast<std::size_t>((row - 3) * 3 + col - 5)]
                               : Before[static_cast<std::size_t>(row * 80 + col)];
            EXPECT_EQ(CellAt(col, row), want) << col << "," << row;
        }
}

TEST_F(ScreenTest, SetCursorMovesOnlyTheRememberedPosition) {
    Pattern();
    SetCursor(0, 7);
    EXPECT_EQ(CursorCol, 0);
    EXPECT_EQ(CursorRow, 7);
    SetCursor(12, 3);
    EXPECT_EQ(CursorCol, 12);
    EXPECT_EQ(CursorRow, 3);
    // No cell number is -1, so nothing is skipped and the whole screen is compared.
    ExpectOthersUntouched(-1, -1);
}

} // namespace
