// The TitleBar, the StatusPanel and the three shapes of the main menu.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/lifecycle.h"
#include "game/rules.h"
#include "tests/support.h"
#include "ui/messages.h"
#include "ui/status.h"

namespace {

// Checks what ShowStatus and ShowMainMenu put on the 80 by 25 text screen by reading rows and
// colour attributes back. A test prepares the global Game, calls a drawing function and compares
// cells: row 0 is the title bar, rows 1 to 9 the panel, rows 10 to 18 the menu window. SetUp
// covers the screen with '#' in 0x4C, so a cell that a redraw misses, or one it touches outside
// its area, shows up. HoldWare supplies the held ware on which both the panel and the menu depend.
class StatusTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        SetStartValues();
        // Leftovers of an earlier drawing everywhere, so that every redraw has to cover them.
        for (int row = 0; row < 25; ++row) FillRect(0, row, 79, row, '#', 0x4C);
    }
    // Name and price vary by test; the rest is fixed, with 75 minutes chosen above 59 so that a
    // carry into hours would be visible.
    void HoldWare(std::string_view name, std::int32_t price) {
        Game.HaveWare = true;
        Game.WareName = PString(name);
        Game.WarePrice = price;
        Game.WareHours = 2;
        Game.WareMinutes = 75;
        Game.WareProtected = true;
    }
};

TEST_F(StatusTest, TitleBarAndPanelWithoutWare) {
    ShowStatus();
    EXPECT_EQ(RowTrimmed(0), std::string(" ") + Banner);
    for (int col = 0; col < 80; ++col) ASSERT_EQ(AttrAt(col, 0), 0x70) << col;
    for (int row = 1; row <= 9; ++row)
        for (int col = 0; col < 80; ++col) ASSERT_EQ(AttrAt(col, row), 0x1F) << col << "," << row;
    const std::vector<std::string> rows = {
        "",
        "  fAME....: 0 pojoa",
        "  SKiLL...: 1 / 10",
        "  MoN3Y...: 500 markkaa",
        "",
        "  EI ooo wAREzIii! Suppplaa H3Tii!",
        "",
        "",
        "",
    };
    for (int row = 1; row <= 9; ++row)
        EXPECT_EQ(RowTrimmed(row), rows[static_cast<std::size_t>(row - 1)]) << row;
    // Neither the window nor the BottomArea is touched.
    for (int row = 10; row < 25; ++row) EXPECT_EQ(RowText(row), std::string(80, '#')) << row;
}

TEST_F(StatusTest, PanelShowsTheHeldWare) {
    Game.Fame = 123;
    Game.Skill = 10;
    Game.Money = 2147483647;
    HoldWare("Dark Mutants VII", 150);
    ShowStatus();
    EXPECT_EQ(RowTrimmed(2), "  fAME....: 123 pojoa");
    EXPECT_EQ(RowTrimmed(3), "  SKiLL...: 10 / 10");
    EXPECT_EQ(RowTrimmed(4), "  MoN3Y...: 2147483647 markkaa");
    // Minutes are shown as they stand, never carried into hours.
    EXPECT_EQ(RowTrimmed(5), "  WaReZZ..: 2 tuntia, 75 minuuttia");
    EXPECT_EQ(RowTrimmed(6), "            \"Dark Mutants VII\"");
    EXPECT_EQ(RowTrimmed(7), "            Hinta: 150 markkaa, MiKRoBiTTi: 57 pointZ.");
    EXPECT_EQ(RowTrimmed(8), "  Suojaus.: On suojattu");
    EXPECT_EQ(RowTrimmed(9), "");
    EXPECT_EQ(AttrAt(12, 6), 0x1F);

    Game.WareProtected = false;
    ShowStatus();
    EXPECT_EQ(RowTrimmed(8), "  Suojaus.: Ei suojattu");

    // A ware sold or dumped is gone from the panel at the next redraw.
    Game.HaveWare = false;
    // Only HaveWare was cleared; the name, price and hours are still set, so the panel must decide
    // by the flag alone.
    ShowStatus();
    EXPECT_EQ(RowTrimmed(5), "");
    EXPECT_EQ(RowTrimmed(6), "  EI ooo wAREzIii! Suppplaa H3Tii!");
    EXPECT_EQ(RowTrimmed(7), "");
    EXPECT_EQ(RowTrimmed(8), "");
}

// The points are 50 plus the price divided by 20, rounded down: 19 still gives 50, 20 gives 51,
// and 32767 gives 50 + 1638 = 1688.
TEST_F(StatusTest, PricePoints) {
    struct Case {
        std::int32_t Price;
        const char *Points;
    };
    for (Case c : {Case{0, "50"}, Case{19, "50"}, Case{20, "51"}, Case{150, "57"}, Case{250, "62"},
                   Case{1000, "100"}, Case{32767, "1688"}}) {
        SCOPED_TRACE(c.Price);
        HoldWare("X", c.Price);
        ShowStatus();
        EXPECT_EQ(RowTrimmed(7), "            Hinta: " + std::to_string(c.Price) +
                                     " markkaa, MiKRoBiTTi: " + c.Points + " pointZ.");
    }
}

TEST_F(StatusTest, LongWareNameRunsIntoTheNextRowUnderThePriceLine) {
    std::string name;
    for (int i = 0; i < 92; ++i) name += static_cast<char>('A' + i % 26);
    HoldWare(name, 150);
    ShowStatus();
    // With its quotes the name is 94 characters long. Row 6 takes 68 of them, columns 12 to 79,
    // and the other 26 continue at column 0 of row 7, where the price line then overwrites from
    // column 12 on.
    const std::string quoted = "\"" + name + "\"";
    EXPECT_EQ(RowText(6), std::string(12, ' ') + quoted.substr(0, 68));
    // Of the 26 characters that overflow, the price line covers all but the first twelve.
    EXPECT_EQ(RowTrimmed(7), quoted.substr(68, 12) + "Hinta: 150 markkaa, MiKRoBiTTi: 57 pointZ.");
    EXPECT_EQ(AttrAt(0, 7), 0x1F);
    EXPECT_EQ(RowTrimmed(8), "  Suojaus.: On suojattu");
}

// Expected window rows 10 to 18: text and its colour; an empty text is a blank 0x09 row.
struct MenuRow {
    std::string_view Text;
    std::uint8_t Attr;
};

void ExpectMenu(const std::vector<MenuRow> &rows) {
    // A fatal check, because the loop below indexes nine rows; it leaves only this helper, and the
    // calling test goes on.
    ASSERT_EQ(rows.size(), 9u);
    for (int i = 0; i < 9; ++i) {
        const MenuRow &r = rows[static_cast<std::size_t>(i)];
        SCOPED_TRACE(testing::Message() << "window row " << i);
        EXPECT_EQ(RowTrimmed(10 + i), r.Text);
        // For an empty text the Attr in the table is ignored, which is why those entries can carry
        // 0.
        EXPECT_EQ(AttrAt(0, 10 + i), r.Text.empty() ? 0x09 : r.Attr);
        EXPECT_EQ(AttrAt(79, 10 + i), 0x09); // only the text's own cells take its colour
        if (!r.Text.empty()) {
            // The _cp texts hold one byte per screen cell, so size() - 1 is the column of the last
            // character: 54 for the 55 cells of Item8. Plain UTF-8 would give a wrong column for
            // 'ä' and '∙'.
            EXPECT_EQ(AttrAt(static_cast<int>(r.Text.size()) - 1, 10 + i), r.Attr);
        }
    }
}

constexpr std::string_view Title = "Päävalikko - Mitä teet nyt?"_cp;
constexpr std::string_view Item1 = "[ 1 ] ∙∙∙ Supplaa ohjelma"_cp;
constexpr std::string_view Item8 = "[ 8 ] ∙∙∙ Kysele vihjeitä polliisista   (Hinta: 600 MK)"_cp;
constexpr std::string_view Item9 = "[ 9 ] ∙∙∙ Muuta muualle                 (Hinta: 2000 MK)"_cp;
constexpr std::string_view ItemEsc = "[ESC] ∙∙∙ Lopeta peli"_cp;

// Colours alternate by window row, 0x03 on even rows and 0x04 on odd ones, whichever items are
// shown.
TEST_F(StatusTest, MenuWithWareHeld) {
    HoldWare("X", 100);
    Game.Fame = 50; // no fame sale while a ware is held
    ShowMainMenu();
    ExpectMenu({
        {Title, 0x03},
        {"[ 2 ] ∙∙∙ Kräkkää ohjelma"_cp, 0x04},
        {"[ 3 ] ∙∙∙ Tarkista bugit"_cp, 0x03},
        {"[ 4 ] ∙∙∙ Myy warezia"_cp, 0x04},
        {"[ 5 ] ∙∙∙ Uppaa distroon"_cp, 0x03},
        {"[ 6 ] ∙∙∙ Dumppaa warez"_cp, 0x04},
        {Item8, 0x03},
        {Item9, 0x04},
        {ItemEsc, 0x03},
    });
    // Nine lines fill the window, so the message row is back at 0; the shorter menus leave it on
    // the row after their last line.
    EXPECT_EQ(MessageRow, 0);
}

TEST_F(StatusTest, MenuWithoutWareWithFame) {
    // The offer is three times the fame, 41 x 3 = 123.
    Game.Fame = 41;
    ShowMainMenu();
    ExpectMenu({
        {Title, 0x03},
        {Item1, 0x04},
        {"", 0},
        {"[ 7 ] ∙∙∙ Myy fAMEsi 123:llä markalla."_cp, 0x04},
        {Item8, 0x03},
        {Item9, 0x04},
        {ItemEsc, 0x03},
        {"", 0},
        {"", 0},
    });
    EXPECT_EQ(MessageRow, 7);
}

TEST_F(StatusTest, MenuWithoutWareAndNoFame) {
    Game.Fame = 0;
    ShowMainMenu();
    // Without item 7 the later items move up one row and so swap colours compared with the menu
    // that offers the fame sale.
    ExpectMenu({
        {Title, 0x03},
        {Item1, 0x04},
        {"", 0},
        {Item8, 0x04},
        {Item9, 0x03},
        {ItemEsc, 0x04},
        {"", 0},
        {"", 0},
        {"", 0},
    });
    EXPECT_EQ(MessageRow, 6);
    // The two prices line up.
    EXPECT_TRUE(TextAt(40, 13, "(Hinta: 600 MK)"));
    EXPECT_TRUE(TextAt(40, 14, "(Hinta: 2000 MK)"));
    // The panel and the BottomArea are left alone.
    EXPECT_EQ(RowText(9), std::string(80, '#'));
    // Row 19 is the first one below the window, row 9 the last one above it.
    EXPECT_EQ(RowText(19), std::string(80, '#'));
}

TEST_F(StatusTest, FameSaleOfferStopsAtTheLargestAmount) {
    // Three times this is 3000000000, more than a signed 32-bit number holds, so the offer must
    // stop at 2147483647 instead of wrapping.
    Game.Fame = 1000000000;
    ShowMainMenu();
    EXPECT_EQ(RowTrimmed(13), std::string("[ 7 ] ∙∙∙ Myy fAMEsi 2147483647:llä markalla."_cp));
    Game.Fame = 715827882; // x 3 = 2147483646, still exact
    ShowMainMenu();
    EXPECT_EQ(RowTrimmed(13), std::string("[ 7 ] ∙∙∙ Myy fAMEsi 2147483646:llä markalla."_cp));
}

} // namespace
