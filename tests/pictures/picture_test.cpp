// The pictures carry texts that the endings and the title rely on, at fixed places and colours;
// and the converter must stop the build on broken art rather than ship a shifted picture.
#include "ui/pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Checks the built-in pictures cell by cell and runs the art converter as a separate program. The
// picture tests read cells through At, which treats a picture as one run of rows 80 cells wide;
// Find adds a search for texts whose exact place is left open. The Converter fixture writes art
// text to a private directory, runs the program through the shell and collects its exit status,
// its messages and the source it wrote, if there is one. Art lays the text out line by line, so
// the rejection cases can name the exact line a message must point at.
struct Picture {
    const char *Name;
    const Cell *Cells;
    int Rows;
};

const Picture Title{"title", TitlePicture.data(), 25};
const Picture Lamer{"lamer", LamerPicture.data(), 17};
const Picture Master{"master", MasterPicture.data(), 19};
const Picture Caught{"caught", CaughtPicture.data(), 17};

// Row 21, column 45 is cell 21 * 80 + 45 = 1725. Nothing is checked here: a column of 80 or more
// would quietly read the next row, so callers keep both numbers in range.
Cell At(const Picture &pic, int row, int col) { return pic.Cells[row * 80 + col]; }

// Texts are code page 437 bytes: "\x8E" is Ä, "\x84" is ä.
struct Spot {
    const Picture *Pic;
    int Row;
    int Col;
    std::string_view Text;
    std::uint8_t Attr;
};

// A line in several colours is split into spots that join up: on row 14 the 17 characters from
// column 4 end where column 21 begins. After an escape such as \x8E the next character must not be
// a hex digit, or the compiler takes it into the escape.
const Spot Spots[] = {
    {&Title, 21, 45, "- VERSIO 1.00 FINAL -", 0x0E},
    {&Lamer, 13, 35, "dA enD.", 0xDF},
    {&Lamer, 14, 4, "k0ska l0pet1t dA ", 0x0E},
    {&Lamer, 14, 21, "sC3n3SSa", 0x09},
    {&Lamer, 14, 29, " 0leMisEn, siNuzta tuLi tAAs lAmEri.", 0x0E},
    {&Lamer, 15, 15, "vaJoat ep\x8EsUoSioN pAsKaisEEn sUoHon jA", 0x0E},
    {&Lamer, 16, 12, "teEt iTsarIn k\x8Eym\x8Ell\x8E ", 0x0E},
    {&Lamer, 16, 34, "mB-nEtisS\x84", 0x0F},
    {&Lamer, 16, 44, ".", 0x0E},
    {&Master, 5, 32, "3L1TE's  HeAVeN", 0x6E},
    {&Master, 6, 32, "BBS +666-dA-s3cret", 0x6E},
    {&Master, 7, 32, "------------------", 0x6E},
    {&Master, 8, 32, "24h/0hwareZ/nolame", 0x6E},
    {&Master, 9, 32, "eleet.only.dist.", 0x6E},
};

TEST(PictureTexts, StandAtTheirRowColumnAndAttribute) {
    for (const Spot &s : Spots) {
        SCOPED_TRACE(std::string(s.Pic->Name) + " row " + std::to_string(s.Row) + ": " + std::string(s.Text));
        // A text past column 79 would be compared with the start of the next row, so the test
        // stops here first.
        ASSERT_LE(s.Col + static_cast<int>(s.Text.size()), 80);
        for (std::size_t i = 0; i < s.Text.size(); ++i) {
            const Cell c = At(*s.Pic, s.Row, s.Col + static_cast<int>(i));
            // The cast matters where char is signed: \x8E would be -114 there and never equal the
            // cell's 142.
            EXPECT_EQ(CellChar(c), static_cast<std::uint8_t>(s.Text[i])) << "column " << s.Col + i;
            EXPECT_EQ(CellAttr(c), s.Attr) << "column " << s.Col + i;
        }
    }
}

// Where a text may stand anywhere in a region, find it: {row, col} or nothing.
std::optional<std::pair<int, int>> Find(const Picture &pic, std::string_view text, int firstRow,
                                        int lastRow) {
    // Goes row by row and left to right, so the topmost, then leftmost, match is returned. The
    // column bound keeps a match inside one row: a text of 4 characters starts at column 76 at the
    // latest.
    for (int row = firstRow; row <= lastRow; ++row)
        for (int col = 0; col + static_cast<int>(text.size()) <= 80; ++col) {
            bool match = true;
            for (std::size_t i = 0; i < text.size() && match; ++i)
                match =
                    CellChar(At(pic, row, col + static_cast<int>(i))) == static_cast<std::uint8_t>(text[i]);
            if (match) return std::pair{row, col};
        }
    return std::nullopt;
}

// Plain ASCII ranges, so block characters and the code page 437 letters above 0x7F do not count as
// text, whatever the locale.
bool IsTextChar(std::uint8_t ch) {
    return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
}

TEST(TitlePicture, FillerLogoAndCredits) {
    // The adverts cover rows 0-20 in dark grey; the name itself is block art, so no letter
    // there may carry another colour. The name hides most of its rows, but not rows 0 and 20.
    int filler = 0;
    for (int row = 0; row <= 20; ++row)
        for (int col = 0; col < 80; ++col) {
            const Cell c = At(Title, row, col);
            if (row == 0 || row == 20) {
                EXPECT_NE(CellChar(c), ' ') << "row " << row << " column " << col;
                EXPECT_EQ(CellAttr(c), 0x08) << "row " << row << " column " << col;
            }
            // Blocks and punctuation may have their own colours; from here on the check is for
            // letters and digits.
            if (!IsTextChar(CellChar(c))) continue;
            EXPECT_EQ(CellAttr(c), 0x08) << "row " << row << " column " << col;
            ++filler;
        }
    // At least a quarter of the 21 * 80 = 1680 cells, 420, must be letters or digits; without this
    // an empty picture area could pass the colour check above.
    EXPECT_GE(filler, 21 * 80 / 4);
    for (int row = 22; row <= 23; ++row)
        for (int col = 0; col < 80; ++col) {
            const Cell c = At(Title, row, col);
            EXPECT_EQ(CellChar(c), ' ') << "row " << row << " column " << col;
            // The upper four bits are the background and must be 0. The lower four are left free,
            // since a blank shows no foreground.
            EXPECT_EQ(CellAttr(c) & 0xF0, 0) << "row " << row << " column " << col;
        }
    // Row 24: one line, centred, with the year.
    int first = 80, last = -1;
    for (int col = 0; col < 80; ++col)
        if (CellChar(At(Title, 24, col)) != ' ') {
            // Columns come in rising order, so the last non-blank one seen is the right edge,
            // while the left edge needs the minimum.
            first = std::min(first, col);
            last = col;
        }
    // A blank row leaves first at 80 and last at -1, and stops here before the margins are
    // compared.
    ASSERT_GE(last, first);
    // Compares the left margin with the right one. A text of odd width cannot be centred exactly:
    // 21 cells in columns 29 to 49 leave 29 and 30, so a difference of 1 is allowed.
    EXPECT_LE(std::abs(first - (79 - last)), 1) << "first " << first << " last " << last;
    EXPECT_TRUE(Find(Title, "1997", 24, 24).has_value());
}

TEST(LamerPicture, LabelsAtTheLeftAndLetteringOnTheCloud) {
    for (const std::string_view label : {"kouraud>", "shading>", "bi-linear", "filtering"}) {
        const auto at = Find(Lamer, label, 0, 12);
        ASSERT_TRUE(at.has_value()) << label;
        EXPECT_LT(at->second, 12) << label << " is not at the left";
    }
    int lettering = 0;
    for (int row = 0; row <= 12; ++row)
        for (int col = 0; col < 80; ++col) {
            const Cell c = At(Lamer, row, col);
            const std::uint8_t ch = CellChar(c);
            // The full, lower half and upper half blocks of code page 437 with foreground A are
            // taken as lettering; they must then stand on background 5, which gives 0x5A.
            if ((ch == 0xDB || ch == 0xDC || ch == 0xDF) && (CellAttr(c) & 0x0F) == 0x0A) {
                EXPECT_EQ(CellAttr(c), 0x5A) << "row " << row << " column " << col;
                ++lettering;
            }
        }
    // Without a lower bound the loop would also pass on a picture with no lettering at all.
    EXPECT_GE(lettering, 150);
}

TEST(CaughtPicture, CapSaysPoll) {
    const auto at = Find(Caught, "POLL", 0, 16);
    ASSERT_TRUE(at.has_value());
    // Find keeps the whole word inside its row, so the three columns after the first are in range.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(CellAttr(At(Caught, at->first, at->second + i)), 0x1E);
}

// Runs the real converter on small files in a private temp directory.
class Converter : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test name keep tests that run at the same time out of each
        // other's files. Leftovers under the same name are cleared before use.
        Dir = std::filesystem::temp_directory_path() /
              ("zoltari_artc_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(Dir);
        std::filesystem::create_directories(Dir);
    }
    void TearDown() override { std::filesystem::remove_all(Dir); }

    // Status is the raw value from std::system, 0 for success. Output tells a missing file
    // (nothing) from an empty one (an empty string).
    struct Result {
        int Status;
        std::string Errors;
        std::optional<std::string> Output;
    };

    Result Run(const std::string &art) {
        const auto in = Dir / "bad.art";
        const auto out = Dir / "out.cpp";
        const auto err = Dir / "err.txt";
        // The temporary stream is closed at the end of this statement, so the art is on disk
        // before the converter starts.
        std::ofstream(in, std::ios::binary) << art;
        const std::string cmd = std::string("'") + ARTC_PATH + "' -o '" + out.string() + "' '" + in.string() +
                                "' 2> '" + err.string() + "'";
        // Values in braces are evaluated left to right, so the converter has finished before its
        // error file is read.
        Result r{std::system(cmd.c_str()), Slurp(err), std::nullopt};
        if (std::filesystem::exists(out)) r.Output = Slurp(out);
        return r;
    }

    // A file that cannot be opened gives an empty string.
    static std::string Slurp(const std::filesystem::path &p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::filesystem::path Dir;
};

// Counts copies, not bytes: 80 copies of the three-byte full block are 240 bytes but 80 cells.
std::string Repeat(std::string_view s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

using Rows = std::vector<std::string>;

// head followed by n copies of fill (built by appending: GCC 12 at -O3 warns falsely on
// "literal" + std::string(...)).
std::string Row(std::string_view head, int n, char fill) {
    std::string out(head);
    // n must not be negative, as the cast would turn it into a huge length. The head may be
    // several bytes for one cell, so callers pass 79 to fill a row of 80.
    out.append(static_cast<std::size_t>(n), fill);
    return out;
}

// A two-row picture; a layer given as nothing is left out.
std::string Art(const std::optional<Rows> &chars, const std::optional<Rows> &fg,
                const std::optional<Rows> &bg) {
    // With all layers and two rows in each, the lines are: 1 comment, 2 picture, 3 chars, 4-5 its
    // rows, 6 fg, 7-8 its rows, 9 bg, 10-11 its rows. The rejection cases depend on this
    // numbering.
    std::string s = "# tiny\npicture Tiny 80 2\n";
    const auto layer = [&s](const char *name, const std::optional<Rows> &rows) {
        if (!rows) return;
        s += std::string(name) + "\n";
        for (const std::string &r : *rows) s += "|" + r + "|\n";
    };
    layer("chars", chars);
    layer("fg", fg);
    layer("bg", bg);
    return s;
}

const Rows GoodChars{Row("\xC3\xA4", 79, ' '), Repeat("\xE2\x96\x88", 80)}; // ä, then full blocks
const Rows GoodFg{Row("F", 79, '7'), std::string(80, 'E')};
const Rows GoodBg{Row("4", 79, '0'), std::string(80, '1')};

TEST_F(Converter, WritesCellsOfAGoodPicture) {
    // Background digit, foreground digit and character byte join into one cell: 4, F and 0x84 make
    // 0x4F84, the blank after it 0x0720, and the second row's blocks 0x1EDB.
    const Result r = Run(Art(GoodChars, GoodFg, GoodBg));
    ASSERT_EQ(r.Status, 0) << r.Errors;
    ASSERT_TRUE(r.Output.has_value());
    EXPECT_NE(r.Output->find("TinyPicture"), std::string::npos);
    // ä in white on red, then a blank that is 0x20 (not NUL), then yellow blocks on blue.
    EXPECT_NE(r.Output->find("0x4F84, 0x0720,"), std::string::npos);
    EXPECT_NE(r.Output->find("0x1EDB"), std::string::npos);
}

TEST_F(Converter, RejectsBrokenArtWithFileAndLine) {
    // These copies differ from the good layers in one thing, so one complaint is expected from
    // each case.
    Rows shortRow = GoodChars;
    shortRow[1] = Repeat("\xE2\x96\x88", 79);
    Rows euro = GoodChars;
    euro[0] = Row("\xE2\x82\xAC", 79, ' ');
    Rows badHex = GoodBg;
    badHex[1][40] = 'G';
    Rows oneRow{GoodFg[0]};
    Rows threeRows = GoodChars;
    threeRows.push_back(GoodChars[1]);
    Rows brokenUtf8 = GoodChars;
    // A lead byte followed by a blank instead of a continuation byte.
    brokenUtf8[0] = Row("\xC3", 79, ' ');

    const struct {
        const char *What;
        std::string Art;
        std::string Where; // file:line the message must point at
        std::string Says;
    } cases[] = {
        {"row one cell short", Art(shortRow, GoodFg, GoodBg), "bad.art:5:", "79 cells"},
        {"glyph outside code page 437", Art(euro, GoodFg, GoodBg), "bad.art:4:", "U+20AC"},
        {"colour that is not hex", Art(GoodChars, GoodFg, badHex), "bad.art:11:", "column 40"},
        {"layer with too few rows", Art(GoodChars, oneRow, GoodBg), "bad.art:8:", "1 rows, expected 2"},
        {"layer with too many rows", Art(threeRows, GoodFg, GoodBg), "bad.art:6:", "more than 2"},
        {"missing layer", Art(GoodChars, GoodFg, std::nullopt), "bad.art:8:", "no 'bg' layer"},
        {"malformed UTF-8", Art(brokenUtf8, GoodFg, GoodBg), "bad.art:4:", "UTF-8"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        const Result r = Run(c.Art);
        EXPECT_NE(r.Status, 0);
        EXPECT_NE(r.Errors.find(c.Where), std::string::npos) << r.Errors;
        EXPECT_NE(r.Errors.find(c.Says), std::string::npos) << r.Errors;
        // The cases share one directory, so a source left by one of them would show up in the
        // later ones too.
        EXPECT_FALSE(r.Output.has_value()) << "a broken picture must not leave a source behind";
    }
}

} // namespace
