/*
 * Turns text cells into pixels incrementally. Each cell is reduced to one 32-bit look, which is
 * compared with the look kept in the caller's ScreenState, and the cell is drawn again only where
 * the two differ. UpdateScreen runs that loop and reports the box it touched; DrawScreen runs it
 * over a fresh state, so nothing is skipped. The state describes one pixel buffer, so the two must
 * stay paired from call to call.
 */
#include "platform/vga/vga_screen.h"

#include "platform/vga/vga_font.h"
#include "platform/vga/vga_palette.h"

#include <cstddef>

namespace vga {

namespace {

constexpr std::uint32_t Opaque = 0xFF000000u;

constexpr std::array<std::uint32_t, 16> Colours(PixelFormat format) {
    std::array<std::uint32_t, 16> out{};
    for (std::size_t i = 0; i < out.size(); ++i) {
        const std::uint32_t c = Palette[i];
        // For Abgr8888 red and blue trade places and green stays: 0xAA5500 becomes 0xFF0055AA.
        out[i] = format == PixelFormat::Argb8888
                     ? Opaque | c
                     : Opaque | (c & 0xFFu) << 16 | (c & 0xFF00u) | (c >> 16 & 0xFFu);
    }
    return out;
}
constexpr auto ArgbColours = Colours(PixelFormat::Argb8888);
constexpr auto AbgrColours = Colours(PixelFormat::Abgr8888);

// A cell's look: the cell itself, whether blinking hides its character and whether the cursor
// underlines it. Two equal looks draw the same pixels.
constexpr std::uint32_t HiddenBit = 1u << 16;
// DrawCell reads the character from bits 0-7 and the attribute from bits 8-15, so the flags start
// at 16.
constexpr std::uint32_t CursorBit = 1u << 17;

std::uint32_t Look(Cell cell, bool cursorHere, Phases phases) {
    std::uint32_t look = cell;
    if ((CellAttr(cell) & 0x80) != 0 && !phases.BlinkOn) look |= HiddenBit;
    if (cursorHere && phases.CursorOn) look |= CursorBit;
    return look;
}

// The VGA repeats the eighth dot into the ninth only for the line-drawing range, so that
// horizontal lines join across cells while letters keep their gap.
bool ContinuesIntoNinthDot(std::uint8_t ch) { return ch >= 0xC0 && ch <= 0xDF; }

void DrawCell(std::uint32_t look, std::uint32_t *origin, std::ptrdiff_t pitch, int cellWidth,
              const std::array<std::uint32_t, 16> &colours) {
    const auto ch = static_cast<std::uint8_t>(look & 0xFF);
    const auto attr = static_cast<std::uint8_t>(look >> 8 & 0xFF);
    const std::uint32_t fg = colours[attr & 0x0F];
    const std::uint32_t bg = colours[attr >> 4 & 0x07]; // bit 7 blinks rather than brightens
    const Glyph &glyph = Font[ch];
    const bool ninth = cellWidth > GlyphWidth && ContinuesIntoNinthDot(ch);
    for (int y = 0; y < CellHeight; ++y) {
        std::uint32_t *row = origin + y * pitch;
        // The continue skips the ninth-dot step below, so this fill covers the full cellWidth
        // itself.
        if ((look & CursorBit) != 0 && y >= CursorFirstLine && y <= CursorLastLine) {
            for (int x = 0; x < cellWidth; ++x) row[x] = fg;
            continue;
        }
        const unsigned bits = (look & HiddenBit) != 0 ? 0u : glyph[static_cast<std::size_t>(y)];
        for (int x = 0; x < GlyphWidth; ++x) row[x] = (bits & 0x80u >> x) != 0 ? fg : bg;
        // Written even when it is only background, or the column would keep the dots of an earlier
        // draw.
        if (cellWidth > GlyphWidth) row[GlyphWidth] = ninth && (bits & 1u) != 0 ? fg : bg;
    }
}

} // namespace

int CellWidth(const Options &options) { return options.NineDotCells ? 9 : 8; }
int ScreenWidth(const Options &options) { return MaxScreenCols * CellWidth(options); }

Rect UpdateScreen(ScreenState &state, const Cell *cells, const Cursor &cursor, std::uint32_t *pixels,
                  int pitchPixels, const Options &options, Phases phases) {
    const int cellWidth = CellWidth(options);
    // Leaves before the state is touched, so a later call with a wide enough pitch still draws
    // what is due.
    if (pitchPixels < ScreenWidth(options)) return {};
    // A look holds neither cell width nor pixel format, so equal looks prove nothing once the
    // options differ.
    const bool all = !state.Drawn || !(state.DrawnWith == options);
    const auto &colours = options.Format == PixelFormat::Argb8888 ? ArgbColours : AbgrColours;
    const std::ptrdiff_t pitch = pitchPixels;
    int left = MaxScreenCols, right = -1, top = MaxScreenRows, bottom = -1;
    for (int row = 0; row < MaxScreenRows; ++row) {
        for (int col = 0; col < MaxScreenCols; ++col) {
            const auto i = static_cast<std::size_t>(row * MaxScreenCols + col);
            const bool cursorHere = cursor.Shown && cursor.Col == col && cursor.Row == row;
            const std::uint32_t look = Look(cells[i], cursorHere, phases);
            // A fresh state's looks are 0, which a cell of 0 also gives; only the flag gets that
            // cell drawn.
            if (!all && look == state.Looks[i]) continue;
            state.Looks[i] = look;
            DrawCell(look, pixels + row * CellHeight * pitch + col * cellWidth, pitch, cellWidth, colours);
            if (col < left) left = col;
            if (col > right) right = col;
            if (row < top) top = row;
            // Rows only ascend, so the latest one drawn is the lowest.
            bottom = row;
        }
    }
    state.DrawnWith = options;
    state.Drawn = true;
    if (right < 0) return {};
    // With 9-dot cells, changes at column 3, row 2 and column 5, row 4 give {27, 32, 27, 48},
    // unchanged cells between them included.
    return {left * cellWidth, top * CellHeight, (right - left + 1) * cellWidth,
            (bottom - top + 1) * CellHeight};
}

void DrawScreen(const Cell *cells, const Cursor &cursor, std::uint32_t *pixels, int pitchPixels,
                const Options &options, Phases phases) {
    ScreenState fresh;
    UpdateScreen(fresh, cells, cursor, pixels, pitchPixels, options, phases);
}

} // namespace vga
