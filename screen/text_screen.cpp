/*
 * Writes text, attributes, rectangles and cell blocks into ScreenBuffer, a row-major array in
 * which a position becomes one index through ScreenCols. ReadScreenGeometry has to run before the
 * writers, directly or through InitScreenUnit: while ScreenCols is 0, all rows start at the same
 * index. SetCursor just stores a position, and no writer here reads or moves it.
 */
#include "screen/text_screen.h"

#include <cstddef>

#include "platform/platform.h"

std::array<Cell, MaxScreenCols * MaxScreenRows> ScreenBuffer{};
std::uint16_t ScreenCols = 0;
std::uint16_t ScreenRows = 0;
std::uint16_t VideoSegment = 0;

namespace {

std::size_t CellIndex(int col, int row) { return static_cast<std::size_t>(row * ScreenCols + col); }

} // namespace

void ClearScreen(std::uint8_t attr) {
    std::size_t n = static_cast<std::size_t>(ScreenCols) * ScreenRows;
    for (std::size_t i = 0; i < n; ++i) ScreenBuffer[i] = MakeCell(' ', attr);
}

void PutChar(int col, int row, std::uint8_t ch) {
    Cell &c = ScreenBuffer[CellIndex(col, row)];
    // The old attribute is read before the assignment, so the character changes and the colours
    // stay.
    c = MakeCell(ch, CellAttr(c));
}

void WriteAttr(int col, int row, std::string_view s, std::uint8_t attr) {
    std::size_t p = CellIndex(col, row);
    for (char ch : s) ScreenBuffer[p++] = MakeCell(static_cast<std::uint8_t>(ch), attr);
}

void WriteText(int col, int row, std::string_view s) {
    std::size_t p = CellIndex(col, row);
    for (char ch : s) {
        Cell &c = ScreenBuffer[p++];
        c = MakeCell(static_cast<std::uint8_t>(ch), CellAttr(c));
    }
}

void WriteCentered(int col, int row, std::string_view s, std::uint8_t attr) {
    platform::Geometry g = platform::ReadGeometry();
    // A negative col or row asks for centring on that axis: with 80 columns and 10 characters, col
    // is 40 + 1 - 5 = 36.
    if (col < 0) col = g.Cols / 2 + 1 - static_cast<int>(s.size()) / 2;
    if (row < 0) row = (g.Rows - 1) / 2;
    WriteAttr(col, row, s, attr);
}

void FillRect(int left, int top, int right, int bottom, std::uint8_t ch, std::uint8_t attr) {
    int w = right - left + 1;
    for (int row = top; row <= bottom; ++row) {
        std::size_t p = CellIndex(left, row);
        for (int i = 0; i < w; ++i) ScreenBuffer[p++] = MakeCell(ch, attr);
    }
}

void PutBlock(int col, int row, int width, int height, const Cell *block) {
    for (int k = 0; k < height; ++k) {
        std::size_t p = CellIndex(col, row + k);
        // The source is packed row by row: with width 4, its cell at column 1, row 2 is block[9].
        for (int i = 0; i < width; ++i) ScreenBuffer[p++] = block[k * width + i];
    }
}

std::uint8_t CursorCol = 0;
std::uint8_t CursorRow = 0;

void SetCursor(std::uint8_t col, std::uint8_t row) {
    CursorCol = col;
    CursorRow = row;
}

void SetTextMode() {
    platform::SetTextMode();
    // Blanks the whole array, not just the ScreenCols by ScreenRows part in use.
    ScreenBuffer.fill(MakeCell(' ', 0x07));
    CursorCol = CursorRow = 0;
}

void ReadScreenGeometry() {
    platform::Geometry g = platform::ReadGeometry();
    ScreenCols = g.Cols;
    ScreenRows = g.Rows;
    VideoSegment = g.Colour ? 0xB800 : 0xB000;
}

void InitScreenUnit() { ReadScreenGeometry(); }
