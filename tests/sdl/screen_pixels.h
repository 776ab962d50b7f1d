// Reading the VGA screen back out of a window's pixels: the screen's own pixels sampled from the
// scaled picture, compared cell by cell with what the shared VGA drawing makes of the cells, and
// text read back by matching the font's glyphs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/pc_types.h"
#include "platform/vga/vga_font.h"
#include "platform/vga/vga_screen.h"

namespace screenpx {

// A picture as 0xRRGGBB pixels, row by row.
struct Image {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels;
    std::uint32_t At(int x, int y) const {
        return Pixels[static_cast<std::size_t>(y * Width + x)] & 0xFFFFFFu;
    }
};

struct Box {
    int X = 0, Y = 0, W = 0, H = 0;
};

// The screen's screenWidth x 400 pixels out of the scaled picture at `box`: each taken at the
// middle of the span it was scaled to, which any nearest-neighbour rounding maps back to it.
inline Image SampleScreen(const Image &window, Box box, int screenWidth) {
    Image out{screenWidth, vga::ScreenHeight, {}};
    out.Pixels.resize(static_cast<std::size_t>(screenWidth * vga::ScreenHeight));
    for (int y = 0; y < vga::ScreenHeight; ++y)
        for (int x = 0; x < screenWidth; ++x) {
            int wx = box.X + static_cast<int>((2LL * x + 1) * box.W / (2LL * screenWidth));
            int wy = box.Y + static_cast<int>((2LL * y + 1) * box.H / (2LL * vga::ScreenHeight));
            out.Pixels[static_cast<std::size_t>(y * screenWidth + x)] = window.At(wx, wy);
        }
    return out;
}

// What the shared drawing shows for these cells, with the cursor on the top-left cell.
inline Image Expected(const Cell *cells, bool nineDot, vga::Phases phases) {
    vga::Options options{nineDot, vga::PixelFormat::Argb8888};
    Image out{vga::ScreenWidth(options), vga::ScreenHeight, {}};
    out.Pixels.resize(static_cast<std::size_t>(out.Width * out.Height));
    vga::DrawScreen(cells, vga::Cursor{true, 0, 0}, out.Pixels.data(), out.Width, options, phases);
    return out;
}

// The cells (row * 80 + col) whose pixels differ.
inline std::vector<int> BadCells(const Image &shown, const Image &expected) {
    std::vector<int> bad;
    if (shown.Width != expected.Width) return {-1};
    int cw = shown.Width / MaxScreenCols;
    for (int cell = 0; cell < ScreenCells; ++cell) {
        int x0 = cell % MaxScreenCols * cw, y0 = cell / MaxScreenCols * vga::CellHeight;
        bool same = true;
        for (int y = y0; y < y0 + vga::CellHeight && same; ++y)
            for (int x = x0; x < x0 + cw && same; ++x) same = shown.At(x, y) == expected.At(x, y);
        if (!same) bad.push_back(cell);
    }
    return bad;
}

// The characters of a row, read by the font: a cell's dots in the colour that is not its
// background must be a glyph's. '?' for a cell that matches none; blanks for one colour.
inline std::string RowText(const Image &shown, int row) {
    int cw = shown.Width / MaxScreenCols;
    std::string text;
    for (int col = 0; col < MaxScreenCols; ++col) {
        int x0 = col * cw, y0 = row * vga::CellHeight;
        std::uint32_t back = shown.At(x0 + 7, y0); // the top row of a glyph is blank in this font
        vga::Glyph dots{};
        for (int y = 0; y < vga::GlyphRows; ++y)
            for (int x = 0; x < vga::GlyphWidth; ++x)
                if (shown.At(x0 + x, y0 + y) != back)
                    dots[static_cast<std::size_t>(y)] |= static_cast<std::uint8_t>(0x80 >> x);
        char found = '?';
        if (dots == vga::Glyph{}) found = ' ';
        for (int g = 0x21; g < 0x100 && found == '?'; ++g)
            if (vga::Font[static_cast<std::size_t>(g)] == dots) found = static_cast<char>(g);
        text += found;
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

} // namespace screenpx
