// The text screen: a flat buffer of 16-bit cells (character in the low byte, attribute in the
// high byte) that the platform shows, and the primitives that write it. Coordinates are
// (column, row) from 0 at the top-left. Nothing is clipped: a text that runs past the last
// column goes on at column 0 of the next row, so callers keep every write on the screen.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/pc_types.h"

extern std::array<Cell, MaxScreenCols * MaxScreenRows> ScreenBuffer;
extern std::uint16_t ScreenCols;
extern std::uint16_t ScreenRows;
extern std::uint16_t VideoSegment;

void ClearScreen(std::uint8_t attr);
void PutChar(int col, int row, std::uint8_t ch);
void WriteAttr(int col, int row, std::string_view s, std::uint8_t attr);
void WriteText(int col, int row, std::string_view s);
void WriteCentered(int col, int row, std::string_view s, std::uint8_t attr);
void FillRect(int left, int top, int right, int bottom, std::uint8_t ch, std::uint8_t attr);
void PutBlock(int col, int row, int width, int height, const Cell *block);
// The remembered cursor position (the BIOS data area's): where text after the program begins.
// Nothing visible moves.
extern std::uint8_t CursorCol;
extern std::uint8_t CursorRow;
void SetCursor(std::uint8_t col, std::uint8_t row);

// The switch to 80 x 25 colour text mode: the screen is cleared to blanks on light grey.
void SetTextMode();
void ReadScreenGeometry();
void InitScreenUnit();
