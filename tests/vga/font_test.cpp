// The font must hold the VGA's glyphs at their code page 437 bytes, and its converter must stop
// the build on a font that lacks one rather than ship a hole.
#include "platform/cp437.h"
#include "platform/vga/vga_font.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// A glyph drawn as 16 rows of 8 characters, '#' for a dot.
vga::Glyph Picture(const std::vector<std::string_view> &rows) {
    // Starts all zero, so rows left out stay blank. Each row must have at least 8 characters and
    // there may be no more than 16 rows, as neither is checked. The leftmost character is the high
    // bit: "...#...." becomes 0x80 >> 3, which is 0x10.
    vga::Glyph g{};
    for (std::size_t y = 0; y < rows.size(); ++y)
        for (std::size_t x = 0; x < 8; ++x)
            if (rows[y][x] == '#') g[y] = static_cast<std::uint8_t>(g[y] | 0x80 >> x);
    return g;
}

// Undoes Picture, so that a failed comparison prints two drawings instead of two lists of numbers.
std::string Show(const vga::Glyph &g) {
    std::string s;
    for (const std::uint8_t row : g) {
        for (int x = 0; x < 8; ++x) s += (row & 0x80 >> x) != 0 ? '#' : '.';
        s += '\n';
    }
    return s;
}

// byte must be 0 to 255; a negative one would turn into a huge index in the cast.
const vga::Glyph &At(int byte) { return vga::Font[static_cast<std::size_t>(byte)]; }

// Draws the expected shapes by hand and compares them with the font's as text, through Show.
TEST(VgaFont, KnownShapes) {
    const vga::Glyph letterA = Picture({
        "........",
        "........",
        "...#....",
        "..###...",
        ".##.##..",
        "##...##.",
        "##...##.",
        "#######.",
        "##...##.",
        "##...##.",
        "##...##.",
        "##...##.",
        "........",
        "........",
        "........",
        "........",
    });
    // ► has no 8 x 16 VGA glyph of its own; it takes ▶.
    const vga::Glyph pointerRight = Picture({
        "........",
        "#.......",
        "##......",
        "###.....",
        "####....",
        "#####...",
        "######..",
        "#####...",
        "####....",
        "###.....",
        "##......",
        "#.......",
        "........",
        "........",
        "........",
        "........",
    });
    // pointerRight mirrored within the left seven columns: the widest row there fills columns 0 to
    // 5, here 1 to 6.
    const vga::Glyph pointerLeft = Picture({
        "........",
        "......#.",
        ".....##.",
        "....###.",
        "...####.",
        "..#####.",
        ".######.",
        "..#####.",
        "...####.",
        "....###.",
        ".....##.",
        "......#.",
        "........",
        "........",
        "........",
        "........",
    });
    // Sixteen copies of one full row, so every row is 0xFF and stacked blocks join without a gap.
    const vga::Glyph fullBlock = Picture(std::vector<std::string_view>(16, "########"));
    // The split falls exactly in the middle: rows 0 to 7 are empty and rows 8 to 15 are full.
    const vga::Glyph lowerHalf = Picture({
        "........",
        "........",
        "........",
        "........",
        "........",
        "........",
        "........",
        "........",
        "########",
        "########",
        "########",
        "########",
        "########",
        "########",
        "########",
        "########",
    });
    // Double lines stay double: a font that draws them single must not win.
    const vga::Glyph doubleHorizontal = Picture({
        "........",
        "........",
        "........",
        "........",
        "........",
        "........",
        "########",
        "........",
        "########",
        "........",
        "........",
        "........",
        "........",
        "........",
        "........",
        "........",
    });
    // Shape refers to the glyphs above rather than copying them, so they must outlive this table.
    const struct {
        int Byte;
        const vga::Glyph &Shape;
    } cases[] = {{'A', letterA},    {0x10, pointerRight}, {0x11, pointerLeft},
                 {0xDB, fullBlock}, {0xDC, lowerHalf},    {0xCD, doubleHorizontal}};
    for (const auto &c : cases) EXPECT_EQ(Show(At(c.Byte)), Show(c.Shape)) << "byte " << c.Byte;
}

// Checks both directions: a character without dots fails, and so does a dot in one of the three
// blank bytes.
TEST(VgaFont, OnlyTheBlankBytesAreBlank) {
    for (int byte = 0; byte < 256; ++byte) {
        bool any = false;
        for (const std::uint8_t row : At(byte)) any = any || row != 0;
        const bool blank = byte == 0x00 || byte == 0x20 || byte == 0xFF;
        EXPECT_EQ(any, !blank) << "byte " << byte;
    }
}

// The converter, run on fonts made here.

struct FontcRun {
    // The converter's exit code, or -1 when it did not end by exiting, for example when a signal
    // killed it.
    int Exit;
    std::string Err;
    std::string Out; // the generated source; empty when none was written
};

// Gives each test a directory of its own, where it writes fonts, runs the real converter through
// the shell and reads back what that left.
class Fontc : public ::testing::Test {
  protected:
    std::filesystem::path dir;

    // The process id and the test's name keep tests that run side by side apart. Removing the
    // directory first clears what an earlier run with the same id may have left, which could pass
    // for fresh output.
    void SetUp() override {
        dir = std::filesystem::path(::testing::TempDir()) /
              ("fontc-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // The stream is a temporary, so the file is flushed and closed before the path is returned and
    // the converter can open it. An existing file of that name is replaced.
    std::string Write(const std::string &name, const std::vector<std::uint8_t> &bytes) {
        const auto path = (dir / name).string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // args reaches the shell unquoted, so spaces separate the options and fonts in it. The output
    // path is the same on each call, so a second Run in a test meets the first one's file.
    FontcRun Run(const std::string &args) {
        const auto out = dir / "font.cpp", err = dir / "err.txt";
        const std::string cmd =
            std::string(FONTC_PATH) + " -o " + out.string() + " " + args + " 2>" + err.string();
        // Waits for the command to end, so both files are complete when they are read. The result
        // is a wait status, not the exit code, hence the macros below.
        const int status = std::system(cmd.c_str());
        FontcRun r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(err), Slurp(out)};
        return r;
    }

    // A file that does not exist gives an empty string, just as an empty file does. Run relies on
    // this when the converter wrote no output.
    static std::string Slurp(const std::filesystem::path &p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

// Every code point code page 437 needs, but those in skip.
std::vector<char32_t> Cp437CodePoints(const std::vector<char32_t> &skip = {}) {
    // Keeps the table's order and only the first of equal code points. The position in this list
    // becomes the glyph number in the fonts built below, so a skipped code point moves all later
    // ones down by one.
    std::vector<char32_t> cps;
    for (const cp437::Glyph &g : cp437::Glyphs) {
        bool drop = false;
        for (const char32_t s : skip) drop = drop || s == g.Unicode;
        bool seen = false;
        for (const char32_t c : cps) seen = seen || c == g.Unicode;
        if (!drop && !seen) cps.push_back(g.Unicode);
    }
    return cps;
}

// Lowest byte first whatever the machine's own order: 32 becomes 20 00 00 00.
void PutLe32(std::vector<std::uint8_t> &d, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) d.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Covers code points up to 0xFFFF in one to three bytes. U+0301 takes two: 0xC0 | 0x0C and 0x80 |
// 0x01, so CC 81.
void PutUtf8(std::vector<std::uint8_t> &d, char32_t cp) {
    if (cp < 0x80) {
        d.push_back(static_cast<std::uint8_t>(cp));
    } else if (cp < 0x800) {
        d.push_back(static_cast<std::uint8_t>(0xC0 | cp >> 6));
        d.push_back(static_cast<std::uint8_t>(0x80 | (cp & 0x3F)));
    } else {
        // U+2593 ends up here and becomes E2 96 93.
        d.push_back(static_cast<std::uint8_t>(0xE0 | cp >> 12));
        d.push_back(static_cast<std::uint8_t>(0x80 | (cp >> 6 & 0x3F)));
        d.push_back(static_cast<std::uint8_t>(0x80 | (cp & 0x3F)));
    }
}

// Glyph i of a font tagged t: rows i's low byte, 0x80 plus i's high byte, t, then a bar.
void PutGlyph(std::vector<std::uint8_t> &d, std::size_t i, std::uint8_t tag) {
    // Makes 16 bytes that tell which glyph of which font was taken. Glyph 300 starts 2C 81, and
    // the set high bit keeps even glyph 0 from having a blank second row.
    d.push_back(static_cast<std::uint8_t>(i & 0xFF));
    d.push_back(static_cast<std::uint8_t>(0x80 | i >> 8));
    d.push_back(tag);
    d.insert(d.end(), 13, 0x18);
}

// Header of eight 32-bit words, then the glyphs, then one table entry per glyph in the same order.
// The height can be changed to make a font the converter must refuse.
std::vector<std::uint8_t> Psf2(const std::vector<char32_t> &cps, std::uint8_t tag = 2, unsigned height = 16) {
    std::vector<std::uint8_t> d;
    PutLe32(d, 0x864AB572u);
    PutLe32(d, 0);
    PutLe32(d, 32);
    PutLe32(d, 1); // has a Unicode table
    PutLe32(d, static_cast<std::uint32_t>(cps.size()));
    // Bytes per glyph, equal to the height because a row of 8 dots takes one byte.
    PutLe32(d, height);
    PutLe32(d, height);
    PutLe32(d, 8);
    for (std::size_t i = 0; i < cps.size(); ++i) PutGlyph(d, i, tag);
    for (const char32_t cp : cps) {
        PutUtf8(d, cp);
        d.push_back(0xFE); // a combining sequence the converter must skip
        // Each glyph carries this same sequence, so a converter that read its parts as single code
        // points would find 'e' on all of them.
        PutUtf8(d, 'e');
        PutUtf8(d, 0x0301);
        d.push_back(0xFF);
    }
    return d;
}

// This format has a fixed number of glyphs, so those beyond cps get rows but an empty table entry.
// cps may hold at most 512 code points, each fitting 16 bits.
std::vector<std::uint8_t> Psf1(const std::vector<char32_t> &cps, std::uint8_t tag = 1) {
    std::vector<std::uint8_t> d{0x36, 0x04, 0x03, 16}; // 512 glyphs, a Unicode table
    for (std::size_t i = 0; i < 512; ++i) PutGlyph(d, i, tag);
    for (std::size_t i = 0; i < 512; ++i) {
        if (i < cps.size()) {
            // The table here holds 16-bit values, low byte first, not UTF-8: U+2593 becomes 93 25.
            d.push_back(static_cast<std::uint8_t>(cps[i] & 0xFF));
            d.push_back(static_cast<std::uint8_t>(cps[i] >> 8));
        }
        // FFFF closes the entry of every glyph, used or not; without it the following entries
        // would shift to the wrong glyphs.
        d.push_back(0xFF);
        d.push_back(0xFF);
    }
    return d;
}

// The generated rows of one byte, read back from the source.
std::vector<unsigned> RowsOf(const std::string &source, int byte) {
    // Exactly fits "// 0x41" and its terminating zero, so byte must not exceed 0xFF.
    char key[8];
    std::snprintf(key, sizeof key, "// 0x%02X", static_cast<unsigned>(byte));
    std::vector<unsigned> rows;
    const std::size_t at = source.find(key);
    // No rows means the byte was not found, so callers check the size before they index.
    if (at == std::string::npos) return rows;
    // Reads on from the line after the marker. Sixteen words like "0x18, " take 96 characters, and
    // 8 more leave room for indentation; stoul stops at the comma.
    std::istringstream line(source.substr(source.find('\n', at) + 1, 6 * 16 + 8));
    std::string word;
    for (int y = 0; y < 16 && line >> word; ++y)
        rows.push_back(static_cast<unsigned>(std::stoul(word, nullptr, 16)));
    return rows;
}

// Comparing with this also demands that 16 rows were found, since an empty list differs from it.
const std::vector<unsigned> Blank(16, 0);

TEST_F(Fontc, TakesEachGlyphFromTheFirstFontThatHasIt) {
    // Without 'A', 'B' becomes glyph 0x40 here, the number 'A' has in the second font. Row 0 is
    // therefore equal for both letters, and only the tag in row 2 tells the fonts apart.
    const auto first = Write("first.psf", Psf2(Cp437CodePoints({U'A'}), 0x22));
    const auto second = Write("second.psf", Psf1(Cp437CodePoints(), 0x11));
    const FontcRun r = Run(first + " " + second);
    ASSERT_EQ(r.Exit, 0) << r.Err;
    // 'A' is glyph 0x40 of the full list (one space stands for both 0x00 and 0x20).
    const std::vector<unsigned> a = RowsOf(r.Out, 'A'), b = RowsOf(r.Out, 'B');
    ASSERT_EQ(a.size(), 16u);
    ASSERT_EQ(b.size(), 16u);
    EXPECT_EQ(a[0], 0x40u);
    EXPECT_EQ(a[2], 0x11u) << "from the second font";
    // The last row of the bar, which shows that the glyph came through at full height.
    EXPECT_EQ(a[15], 0x18u);
    EXPECT_EQ(b[0], 0x40u) << "'B' moves up where 'A' is missing";
    EXPECT_EQ(b[2], 0x22u) << "from the first font";
    // The fonts made here give even the space a bar, so zeros show that these bytes do not take
    // the font's rows.
    for (const int blank : {0x00, 0x20, 0xFF}) EXPECT_EQ(RowsOf(r.Out, blank), Blank) << blank;
}

TEST_F(Fontc, AnAliasStandsInForAMissingGlyph) {
    std::vector<char32_t> cps = Cp437CodePoints({0x25BA});
    // Added last, so its glyph number is cps.size() - 1, which the first two rows are checked for
    // below.
    cps.push_back(0x25B6);
    const auto font = Write("font.psf", Psf2(cps));
    // Without the alias the same font must fail, which proves that the alias makes the difference
    // in the next run.
    EXPECT_EQ(Run(font).Exit, 1);
    const FontcRun r = Run("--alias 25BA=25B6 " + font);
    ASSERT_EQ(r.Exit, 0) << r.Err;
    const std::vector<unsigned> rows = RowsOf(r.Out, 0x10);
    ASSERT_EQ(rows.size(), 16u);
    EXPECT_EQ(rows[0], (cps.size() - 1) & 0xFF);
    EXPECT_EQ(rows[1], 0x80 | (cps.size() - 1) >> 8);
}

TEST_F(Fontc, RefusesBrokenFontsAndWritesNothing) {
    // Half the file always ends inside the glyphs: each takes 16 bytes there, but its table entry
    // at most 8.
    std::vector<std::uint8_t> cutGlyphs = Psf2(Cp437CodePoints());
    cutGlyphs.resize(cutGlyphs.size() / 2);
    std::vector<std::uint8_t> cutTable = Psf2(Cp437CodePoints());
    // Drops the 0xFF that closes the last glyph's entry; everything before it stays intact.
    cutTable.pop_back();
    std::vector<std::uint8_t> noTable = Psf1(Cp437CodePoints());
    // Clears the table bit in the mode byte but keeps the one for 512 glyphs. The table's bytes
    // are still in the file, so the converter must go by the flag.
    noTable[2] = 0x01;
    const struct {
        const char *Name;
        std::vector<std::uint8_t> Bytes;
        std::string Says;
    } cases[] = {
        {"missing.psf", Psf2(Cp437CodePoints({0x2593})), "byte 0xB2 (U+2593) is in none of the fonts"},
        {"cutglyphs.psf", cutGlyphs, "cut short"},
        {"cuttable.psf", cutTable, "broken Unicode table"},
        {"tall.psf", Psf2(Cp437CodePoints(), 2, 14), "need 8 x 16"},
        {"notable.psf", noTable, "no Unicode table"},
        {"text.psf", {'h', 'e', 'l', 'l', 'o'}, "not a PSF font"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        Write("font.cpp", {'o', 'l', 'd'}); // a stale output must go too
        const FontcRun r = Run(Write(c.Name, c.Bytes));
        // Exactly 1, the converter's own refusal; a crash would give -1 or another code.
        EXPECT_EQ(r.Exit, 1);
        EXPECT_NE(r.Err.find(c.Says), std::string::npos) << r.Err;
        EXPECT_EQ(r.Out, "");
    }
}

} // namespace
