// The rasterizer must give the VGA's pixels: 9-dot cells with the line-drawing rule, 8 background
// colours with blink, the underline cursor; and the incremental form must redraw exactly what
// changed, and nothing when nothing did.
#include "platform/vga/vga_font.h"
#include "platform/vga/vga_palette.h"
#include "platform/vga/vga_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <ostream>
#include <vector>

namespace {

// The expected pixel in the default format: opaque alpha above the palette's red, green and blue.
// Argb(1) is 0xFF0000AA.
constexpr std::uint32_t Argb(int colour) {
    return 0xFF000000u | vga::Palette[static_cast<std::size_t>(colour)];
}

// Everything one drawing needs, held by value, so a test can copy a Screen, draw on the copy and
// leave the original as it was.
struct Screen {
    std::array<Cell, ScreenCells> Cells{};
    vga::Cursor Cursor;
    vga::Options Options;
    // Counted in pixels, not bytes. It must stay declared before Pixels, whose size is computed
    // from it in the constructor.
    int Pitch = 0;
    std::vector<std::uint32_t> Pixels;

    // The fill value marks pixels nobody has drawn. Its top byte is 0xDE while drawn pixels have
    // 0xFF there, so the two cannot be confused. extraPitch adds unused pixels at the end of each
    // line.
    explicit Screen(vga::Options o = {}, int extraPitch = 0)
        : Options(o), Pitch(vga::ScreenWidth(o) + extraPitch),
          Pixels(static_cast<std::size_t>(Pitch * vga::ScreenHeight), 0xDEADBEEFu) {
        Cells.fill(MakeCell(' ', 0x07));
    }
    // Cells lie row by row, so with 80 columns cell (5, 3) is number 245. Nothing is drawn until
    // Draw or Update.
    void Put(int col, int row, std::uint8_t ch, std::uint8_t attr) {
        Cells[static_cast<std::size_t>(row * MaxScreenCols + col)] = MakeCell(ch, attr);
    }
    // Draws the whole screen, with no memory of what the pixels held before.
    void Draw(vga::Phases phases = {}) {
        vga::DrawScreen(Cells.data(), Cursor, Pixels.data(), Pitch, Options, phases);
    }
    // state remembers what was last drawn into these pixels, so the two belong together. Returns
    // the rectangle that encloses the redrawn cells.
    vga::Rect Update(vga::ScreenState &state, vga::Phases phases = {}) {
        return vga::UpdateScreen(state, Cells.data(), Cursor, Pixels.data(), Pitch, Options, phases);
    }
    std::uint32_t Pixel(int x, int y) const { return Pixels[static_cast<std::size_t>(y * Pitch + x)]; }
    // Pixel (x, y) of cell (col, row).
    std::uint32_t CellPixel(int col, int row, int x, int y) const {
        // With 9-dot cells, cell (40, 12) starts at pixel (360, 192).
        return Pixel(col * vga::CellWidth(Options) + x, row * vga::CellHeight + y);
    }
};

// Reads the font directly, independent of the rasterizer under test. It knows 8 columns; the ninth
// is worked out by each test.
bool Dot(std::uint8_t ch, int x, int y) {
    return (vga::Font[ch][static_cast<std::size_t>(y)] & 0x80 >> x) != 0;
}

TEST(VgaPalette, BrightIsDimPlusOneThirdAndBrownIsItsOwn) {
    EXPECT_EQ(vga::Palette[0], 0x000000u);
    EXPECT_EQ(vga::Palette[1], 0x0000AAu);
    EXPECT_EQ(vga::Palette[4], 0xAA0000u);
    EXPECT_EQ(vga::Palette[6], 0xAA5500u); // not dark yellow
    EXPECT_EQ(vga::Palette[7], 0xAAAAAAu);
    EXPECT_EQ(vga::Palette[14], 0xFFFF55u);
    for (std::size_t i = 0; i < 8; ++i) {
        // Brown breaks the rule, as bright yellow is built on dark yellow: 0xAAAA00 + 0x555555 =
        // 0xFFFF55.
        const std::uint32_t dim = i == 6 ? 0xAAAA00u : vga::Palette[i];
        // No channel exceeds 0xAA, so the sum never carries into the next one: 0x0000AA becomes
        // 0x5555FF.
        EXPECT_EQ(vga::Palette[i + 8], dim + 0x555555u) << i;
        for (const int shift : {0, 8, 16}) {
            const std::uint32_t c = vga::Palette[i] >> shift & 0xFF;
            EXPECT_TRUE(c == 0x00 || c == 0xAA || (i == 6 && c == 0x55)) << i;
        }
    }
}

// Each listed cell, pixel by pixel, against its glyph: dots in the foreground, the rest in the
// background; the ninth column repeats the eighth only for 0xC0-0xDF.
TEST(VgaScreen, DrawsEachCellFromItsGlyphAndColours) {
    Screen s;
    // Includes the first and the last cell of the screen, where a wrong offset would show. No
    // attribute here has bit 7 set, so nothing blinks and Attr >> 4 is the background itself.
    const struct {
        int Col, Row;
        std::uint8_t Ch, Attr;
    } cells[] = {
        {0, 0, 'A', 0x1E}, {1, 0, 0xDB, 0x4F}, {79, 24, 'z', 0x70}, {40, 12, 0x03, 0x0C}, {2, 0, 0xB1, 0x02}};
    for (const auto &c : cells) s.Put(c.Col, c.Row, c.Ch, c.Attr);
    s.Draw();
    for (const auto &c : cells) {
        SCOPED_TRACE(testing::Message() << "cell " << c.Col << "," << c.Row);
        const std::uint32_t fg = Argb(c.Attr & 0x0F), bg = Argb(c.Attr >> 4);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 8; ++x)
                ASSERT_EQ(s.CellPixel(c.Col, c.Row, x, y), Dot(c.Ch, x, y) ? fg : bg) << x << "," << y;
            // Takes dot 7, the eighth, again for column 8, line by line.
            const bool ninth = c.Ch >= 0xC0 && c.Ch <= 0xDF && Dot(c.Ch, 7, y);
            ASSERT_EQ(s.CellPixel(c.Col, c.Row, 8, y), ninth ? fg : bg) << "ninth column, line " << y;
        }
    }
    EXPECT_EQ(s.CellPixel(1, 0, 3, 5), Argb(15)); // a full block is solid
    EXPECT_EQ(s.CellPixel(3, 0, 4, 4), Argb(0));  // an untouched blank cell
    EXPECT_EQ(s.Pixel(719, 399), Argb(7));        // the last pixel is 'z' cell's background
}

TEST(VgaScreen, NinthColumnContinuesOnlyTheLineDrawingRange) {
    // Shades have dots in their eighth column but lie outside the range; │ and ┐ lie just below it.
    const struct {
        std::uint8_t Ch;
        bool Continues;
    } cases[] = {{0xC4, true}, {0xC5, true},  {0xCD, true},  {0xDB, true},  {0xDC, true}, {0xDF, true},
                 {'A', false}, {0xB3, false}, {0xBF, false}, {0xB1, false}, {0xB2, false}};
    Screen s;
    // Each case gets its own column of row 0, in white on black, so each pixel of it is either
    // Argb(15) or Argb(0).
    for (std::size_t i = 0; i < std::size(cases); ++i) s.Put(static_cast<int>(i), 0, cases[i].Ch, 0x0F);
    s.Draw();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const int col = static_cast<int>(i);
        // Notes whether the glyph has a dot in its eighth column at all, for the check after the
        // loop.
        bool anyEighth = false;
        for (int y = 0; y < 16; ++y) {
            const bool eighth = s.CellPixel(col, 0, 7, y) == Argb(15);
            anyEighth = anyEighth || eighth;
            EXPECT_EQ(s.CellPixel(col, 0, 8, y), cases[i].Continues && eighth ? Argb(15) : Argb(0))
                << "byte " << int{cases[i].Ch} << " line " << y;
        }
        // A continuing glyph or a shade with nothing in its eighth column would test nothing.
        if (cases[i].Continues || cases[i].Ch == 0xB1 || cases[i].Ch == 0xB2) {
            EXPECT_TRUE(anyEighth) << int{cases[i].Ch};
        }
    }
}

TEST(VgaScreen, EightDotCellsAre640Wide) {
    // Only the cell width differs from the defaults; the height of the screen stays 400.
    Screen s({.NineDotCells = false});
    EXPECT_EQ(vga::ScreenWidth(s.Options), 640);
    EXPECT_EQ(vga::ScreenHeight, 400);
    EXPECT_EQ(vga::ScreenWidth(vga::Options{}), 720);
    s.Put(0, 0, 0xC4, 0x0F);
    s.Put(1, 0, 0xDB, 0x1F);
    s.Draw();
    // The line runs up to the last column of its cell, so it touches the block beside it with no
    // ninth column between.
    EXPECT_EQ(s.CellPixel(0, 0, 7, 7), Argb(15));
    EXPECT_EQ(s.Pixel(8, 0), Argb(15)) << "the next cell starts right after the eighth dot";
    EXPECT_EQ(s.Pixel(639, 399), Argb(0));
}

TEST(VgaScreen, BackgroundHasEightColoursAndBitSevenBlinks) {
    Screen s;
    s.Put(0, 0, 0xDB, 0x8E); // blinking yellow block on black
    // 0xF1 >> 4 is 15, but only the low three bits count: the background is 7 and the foreground
    // 1.
    s.Put(1, 0, 'A', 0xF1);  // blinking blue on light grey: bit 7 is not a bright background
    s.Put(2, 0, 0xDB, 0x0A); // not blinking
    s.Draw({.BlinkOn = true});
    EXPECT_EQ(s.CellPixel(0, 0, 4, 8), Argb(14));
    // Row 0 of 'A' is empty, so this pixel shows the background; row 7 is its crossbar, which
    // starts at column 0.
    EXPECT_EQ(s.CellPixel(1, 0, 0, 0), Argb(7));
    EXPECT_EQ(s.CellPixel(1, 0, 0, 7), Argb(1));
    s.Draw({.BlinkOn = false});
    // In the off phase a blinking cell is plain background in all nine columns, while the third
    // cell keeps its dots.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 9; ++x) {
            ASSERT_EQ(s.CellPixel(0, 0, x, y), Argb(0));
            ASSERT_EQ(s.CellPixel(1, 0, x, y), Argb(7));
        }
    EXPECT_EQ(s.CellPixel(2, 0, 4, 8), Argb(10));
}

TEST(VgaScreen, CursorUnderlinesLines13And14InTheForeground) {
    Screen s;
    s.Put(5, 3, 'A', 0x1E);
    s.Put(6, 3, 'x', 0x9C); // blinking
    // Goes through both cells with each combination of the two phases, since cursor and blink must
    // not influence each other.
    for (const int col : {5, 6}) {
        for (const bool on : {true, false}) {
            for (const bool blinkOn : {true, false}) {
                SCOPED_TRACE(testing::Message() << "col " << col << " cursor " << on << " blink " << blinkOn);
                s.Cursor = {.Shown = true, .Col = col, .Row = 3};
                s.Draw({.BlinkOn = blinkOn, .CursorOn = on});
                const std::uint8_t attr = col == 5 ? 0x1E : 0x9C, ch = col == 5 ? 'A' : 'x';
                const bool hidden = (attr & 0x80) != 0 && !blinkOn;
                // The mask matters for 0x9C: shifted it gives 9, and without the blink bit the
                // background is 1.
                const std::uint32_t fg = Argb(attr & 0x0F), bg = Argb(attr >> 4 & 7);
                for (int y = 0; y < 16; ++y)
                    for (int x = 0; x < 9; ++x) {
                        // The underline spans all nine columns and stays visible over a character
                        // hidden by its blink.
                        const bool underline = on && (y == 13 || y == 14);
                        // Column 8 never holds a dot here, because neither 'A' nor 'x' lies in
                        // 0xC0-0xDF.
                        const bool dot = x < 8 && !hidden && Dot(ch, x, y);
                        ASSERT_EQ(s.CellPixel(col, 3, x, y), underline || dot ? fg : bg) << x << "," << y;
                    }
            }
        }
    }
    s.Cursor = {.Shown = false, .Col = 5, .Row = 3};
    s.Draw();
    EXPECT_EQ(s.CellPixel(5, 3, 0, 13), Argb(1));
}

TEST(VgaScreen, AbgrPutsRedInTheLowByte) {
    Screen s({.Format = vga::PixelFormat::Abgr8888});
    s.Put(0, 0, 0xDB, 0x4E); // yellow (0xFFFF55) on red (0xAA0000)
    s.Draw();
    // Red FF, green FF and blue 55 are stored from the low byte up, below the alpha: FF 55 FF FF.
    EXPECT_EQ(s.CellPixel(0, 0, 0, 0), 0xFF55FFFFu);
    EXPECT_EQ(s.CellPixel(0, 0, 8, 0), 0xFF55FFFFu);
    s.Put(0, 0, ' ', 0x4E);
    s.Draw();
    // A space shows the background: red 0xAA moves to the low byte, where the default format would
    // give 0xFFAA0000.
    EXPECT_EQ(s.CellPixel(0, 0, 0, 0), 0xFF0000AAu);
}

TEST(VgaScreen, NarrowPitchDrawsNothing) {
    Screen s;
    vga::ScreenState state;
    // One pixel less than the 720 a line needs. The state is new, so a valid pitch would have
    // redrawn the whole screen.
    EXPECT_EQ(vga::UpdateScreen(state, s.Cells.data(), s.Cursor, s.Pixels.data(), 719, s.Options, {}).W, 0);
    EXPECT_EQ(s.Pixel(0, 0), 0xDEADBEEFu);
}

TEST(VgaScreen, HonoursAWiderPitch) {
    Screen s({}, 30);
    // The last column of the second row, so its pixels end right where the 30 extra ones begin.
    s.Put(79, 1, 0xDB, 0x0F);
    s.Draw();
    EXPECT_EQ(s.Pixel(719, 16), Argb(15));
    EXPECT_EQ(s.Pixel(720, 16), 0xDEADBEEFu) << "beyond the screen, in the pitch";
}

// The incremental form.

struct Box {
    // Holds the numbers of a vga::Rect in a type that EXPECT_EQ can compare and print.
    int X, Y, W, H;
    bool operator==(const Box &) const = default;
};
Box Of(vga::Rect r) { return {r.X, r.Y, r.W, r.H}; }
std::ostream &operator<<(std::ostream &o, const Box &b) {
    return o << b.X << "," << b.Y << " " << b.W << "x" << b.H;
}

// Cells to pixels for 9-dot cells: CellBox(10, 2) is 90,32 9x16.
Box CellBox(int col, int row, int cols = 1, int rows = 1) { return {col * 9, row * 16, cols * 9, rows * 16}; }
constexpr Box Nothing{0, 0, 0, 0};

// Starts each test from a screen already drawn once, so that the updates in it are incremental.
class VgaUpdate : public ::testing::Test {
  protected:
    Screen s;
    vga::ScreenState state;

    // The first update with a new state must draw all 80 x 25 cells. The two blinking cells lie
    // far apart, and the cursor stands on a cell that does not blink, so each phase affects
    // different cells.
    void SetUp() override {
        s.Put(10, 2, 'A', 0x8E);  // blinking
        s.Put(70, 20, 'B', 0x9E); // blinking
        s.Put(3, 4, 'C', 0x07);
        s.Cursor = {.Shown = true, .Col = 3, .Row = 4};
        ASSERT_EQ(Of(s.Update(state)), CellBox(0, 0, 80, 25));
    }
    // Marks the pixels so that a redraw shows; the marks must stay where nothing changed.
    void Mark() { std::fill(s.Pixels.begin(), s.Pixels.end(), 0xDEADBEEFu); }
    // Counts pixels not drawn since Mark.
    int Marked() const { return static_cast<int>(std::count(s.Pixels.begin(), s.Pixels.end(), 0xDEADBEEFu)); }
    // The pixels a full drawing of the same screen gives.
    std::vector<std::uint32_t> Full(vga::Phases phases) const {
        // Works on a copy, so neither the marks nor the tested pixels change.
        Screen f = s;
        f.Draw(phases);
        return f.Pixels;
    }
};

TEST_F(VgaUpdate, NothingChangedDrawsNothing) {
    Mark();
    EXPECT_EQ(Of(s.Update(state)), Nothing);
    // Spelling out the default phases must count as no change either.
    EXPECT_EQ(Of(s.Update(state, {.BlinkOn = true, .CursorOn = true})), Nothing);
    EXPECT_EQ(Marked(), 720 * 400);
}

TEST_F(VgaUpdate, RedrawsOnlyWhatChanged) {
    const int cellPixels = 9 * 16;
    // Expected is the enclosing box, CellsDrawn what was really redrawn within it. The blink case
    // spans columns 10 to 70 and rows 2 to 20, so 61 x 19 cells, yet only the two blinking ones
    // may be touched. A moving cursor redraws the cell it leaves and the one it enters.
    const struct {
        const char *What;
        void (*Change)(Screen &);
        vga::Phases Phases;
        Box Expected;
        int CellsDrawn;
    } cases[] = {
        {"one cell", [](Screen &x) { x.Put(40, 10, '!', 0x07); }, {}, CellBox(40, 10), 1},
        {"same char, new colour", [](Screen &x) { x.Put(3, 4, 'C', 0x17); }, {}, CellBox(3, 4), 1},
        {"blink phase", [](Screen &) {}, {.BlinkOn = false}, CellBox(10, 2, 61, 19), 2},
        {"cursor phase", [](Screen &) {}, {.CursorOn = false}, CellBox(3, 4), 1},
        {"cursor moves", [](Screen &x) { x.Cursor.Col = 5; }, {}, CellBox(3, 4, 3, 1), 2},
        {"cursor hidden", [](Screen &x) { x.Cursor.Shown = false; }, {}, CellBox(3, 4), 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        // Screen and state are saved together and put back together after the case; a state that
        // does not match its pixels would make the next case redraw too little.
        Screen before = s;
        vga::ScreenState stateBefore = state;
        c.Change(s);
        // Marks after the change but before the update, so only the update can remove marks.
        Mark();
        EXPECT_EQ(Of(s.Update(state, c.Phases)), c.Expected);
        // For two cells that is 288000 - 288 = 287712 pixels left alone.
        EXPECT_EQ(Marked(), 720 * 400 - c.CellsDrawn * cellPixels);
        // What was drawn matches a full drawing there.
        const std::vector<std::uint32_t> full = Full(c.Phases);
        for (std::size_t i = 0; i < full.size(); ++i)
            if (s.Pixels[i] != 0xDEADBEEFu) {
                ASSERT_EQ(s.Pixels[i], full[i]) << "pixel " << i;
            }
        EXPECT_EQ(Of(s.Update(state, c.Phases)), Nothing) << "and then nothing more";
        s = before;
        state = stateBefore;
    }
}

TEST_F(VgaUpdate, BlinkPhaseWithoutBlinkingCellsDrawsNothing) {
    s.Put(10, 2, 'A', 0x0E);
    s.Put(70, 20, 'B', 0x1E);
    // Brings the state up to the cells without blink, so the next update differs from it in the
    // phase alone.
    s.Update(state);
    EXPECT_EQ(Of(s.Update(state, {.BlinkOn = false})), Nothing);
}

TEST_F(VgaUpdate, NewOptionsRedrawEverything) {
    // The cells are the same, but each pixel already drawn has the old byte order, so none may be
    // kept.
    s.Options.Format = vga::PixelFormat::Abgr8888;
    EXPECT_EQ(Of(s.Update(state)), CellBox(0, 0, 80, 25));
    EXPECT_EQ(s.Pixels, Full({}));
}

TEST_F(VgaUpdate, ASeriesOfUpdatesEndsAsAFullDrawing) {
    for (int step = 0; step < 40; ++step) {
        // Changes one cell a step along a diagonal that returns to row 0 at step 25. The attribute
        // keeps the low byte of step * 37, which sets the blink bit in some steps, first at 4 with
        // 0x94.
        s.Put(step % 80, step % 25, static_cast<std::uint8_t>('a' + step % 26),
              static_cast<std::uint8_t>(step * 37));
        s.Cursor.Col = step * 7 % 80;
        // Blink turns every 3 steps and the cursor every 2, so they change both separately and
        // together.
        const vga::Phases phases{.BlinkOn = step / 3 % 2 == 0, .CursorOn = step / 2 % 2 == 0};
        s.Update(state, phases);
        // Compares all pixels after each step, so a leftover, such as an old underline, is caught
        // in the step that left it.
        ASSERT_EQ(s.Pixels, Full(phases)) << "step " << step;
    }
}

} // namespace
