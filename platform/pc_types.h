// What every front end and the game agree on, and nothing of the game itself: the PC text
// screen's cell, the keyboard BIOS's key word and the size of the text mode.
#pragma once

#include <cstdint>

// One screen cell: the character (code page 437) in the low byte, the attribute in the high
// byte (foreground bits 0-3, background bits 4-6, blink bit 7).
using Cell = std::uint16_t;

// The word the PC keyboard BIOS reports, bytes exchanged: the character in the high byte, the
// scan code in the low byte.
using KeyCode = std::uint16_t;

inline constexpr int MaxScreenCols = 80;
inline constexpr int MaxScreenRows = 25;
inline constexpr int ScreenCells = MaxScreenCols * MaxScreenRows;

constexpr Cell MakeCell(std::uint8_t ch, std::uint8_t attr) { return static_cast<Cell>(attr << 8 | ch); }
constexpr std::uint8_t CellChar(Cell c) { return static_cast<std::uint8_t>(c & 0xFF); }
constexpr std::uint8_t CellAttr(Cell c) { return static_cast<std::uint8_t>(c >> 8); }

constexpr KeyCode MakeKey(std::uint8_t ch, std::uint8_t scan) { return static_cast<KeyCode>(ch << 8 | scan); }
