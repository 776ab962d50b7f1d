// The VGA text font: 256 glyphs of 8 x 16 dots in code page 437 order, generated at build time
// from packaged console fonts (tools/fontc.cpp).
#pragma once

#include <array>
#include <cstdint>

namespace vga {

inline constexpr int GlyphWidth = 8;
inline constexpr int GlyphRows = 16;

// One glyph, top row first; in each row bit 7 is the leftmost dot.
using Glyph = std::array<std::uint8_t, GlyphRows>;

extern const std::array<Glyph, 256> Font;

} // namespace vga
