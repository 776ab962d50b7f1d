// The shop: ware titles, the stock and its price levels, and the visit with its chattering seller.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/commands.h"
#include "game/random.h"
#include "platform/platform.h"
#include "screen/keyboard.h"
#include "shop/shop_visit.h"
#include "shop/stock.h"
#include "tests/support.h"
#include "timer/tick_timer.h"
#include "ui/messages.h"

namespace {

constexpr KeyCode KeyA = 0x611E;      // the letter a
constexpr KeyCode KeypadOne = 0x314F; // keypad 1 with Num Lock on
constexpr std::int32_t Marker = 5;    // a draw that only the test itself consumes

// The BottomArea each time the game took a key, oldest row first.
std::vector<std::vector<std::string>> Seen;

void SeeBottom() { Seen.push_back(BottomRows()); }

// A visit that never ends would chatter forever on the virtual clock; stop it instead.
bool Watchdog(std::uint16_t &, std::uint64_t &) {
    if (scripted::Now() > 100000) throw scripted::ScriptEnded{};
    return false;
}

std::string Said(std::string_view text) { return std::string("Myyjä: "_cp) + std::string(text); }

std::string Quote(int number) { return Said(SellerQuotes[static_cast<std::size_t>(number - 1)]); }
constexpr std::string_view Quote5 = "Meillä Saat Myös Multimedian."_cp;
constexpr std::string_view Quote10 = "Tämäkin Peli Maksaa Vain 699 Markkaa."_cp;
std::string Opening() { return Said("Ja Mitähän Saisi Olla?"_cp); }
std::string Pardon() { return Said("Anteeksi Mitä Sanoitte Herra?"_cp); }
std::string NoMoney() { return Said("EiHän SullA ooo RhnAAA! pprrrkle!"_cp); }
std::string AlreadySold() { return Said("Miksi Ostaisit Saman Pelin Kahteen Kertaan?"); }
std::string Farewell() { return Said("...Ja Tervetuloa Uudelleen Koko Perheen Kanssa!"); }

// The draws that give a slot the one-word title A word `a` + numeral `numeral` and price base `base`
// (1 to 5, that is 50 to 250), in the order the restock asks for them.
void ForceSlot(int a, int numeral, int base) { ForceDraws({0, a - 1, numeral - 1, base - 1}); }

// `count` zero draws and then the marker: afterwards the marker comes next exactly when the game
// used `count` draws.
void ForceZeros(int count) {
    for (int i = 0; i < count; ++i) ForceDraws({0});
    ForceDraws({Marker});
}
bool UsedExactlyTheForcedDraws() { return Random(1000000) == Marker; }

void SetSlot(int slot, std::string_view name, std::int16_t price, bool sold) {
    StockItem &item = Game.Stock[static_cast<std::size_t>(slot - 1)];
    item.Name = PString(name);
    item.Price = price;
    item.Sold = sold;
}

void SetOrdinaryStock() {
    SetSlot(1, "Dark Mutants VII", 150, false);
    SetSlot(2, "Sick Gay I", 50, false);
    SetSlot(3, "Curse Of Quake X", 250, false);
    SetSlot(4, "Tombs Miner V", 200, false);
    SetSlot(5, "Creepy Hero II", 100, false);
}

class ShopTest : public GameTest {
  protected:
    // A fresh program and platform (a platform reset also forgets the observer and the source).
    void SetUp() override {
        GameTest::SetUp();
        SetStartValues();
        SetOrdinaryStock();
        Seen.clear();
        scripted::SetKeyObserver(SeeBottom);
        scripted::SetKeySource(Watchdog);
    }
    void TearDown() override {
        scripted::SetKeyObserver(nullptr);
        scripted::SetKeySource(nullptr);
    }
};

// ---- word tables and titles -------------------------------------------------------------------

static_assert(WareWordsA.size() == 22 && WareWordsB.size() == 22 && RomanNumerals.size() == 10);

TEST_F(ShopTest, WordTablesHoldTheTitlesWords) {
    // A few entries, each B word beside the A word of the same index.
    struct Pair {
        std::size_t Index; // from 1
        std::string_view A, B;
    };
    for (const Pair &p : {Pair{1, "Curse Of", "Quake"}, Pair{6, "Raiders of", "Raider"},
                          Pair{9, "Magical Mysteries of", "Gnome"}, Pair{14, "Mega", "Cyberhero"},
                          Pair{16, "Cyber", "El Lobo"}, Pair{22, "Creepy", "Hero"}}) {
        EXPECT_EQ(WareWordsA[p.Index - 1], p.A) << "A word " << p.Index;
        EXPECT_EQ(WareWordsB[p.Index - 1], p.B) << "B word " << p.Index;
    }
    EXPECT_EQ(RomanNumerals[0], "I");
    EXPECT_EQ(RomanNumerals[3], "IV");
    EXPECT_EQ(RomanNumerals[7], "VIII");
    EXPECT_EQ(RomanNumerals[9], "X");

    // Every entry is stored without a space at either end and within its capacity; the longest
    // A word fills its 20 characters, the longest B word is "Cyberhero" with 9. No word repeats,
    // so that two neighbouring A words always differ.
    auto check = [](const auto &table, std::size_t capacity, std::size_t longest, const char *name) {
        std::size_t most = 0;
        for (std::size_t i = 0; i < table.size(); ++i) {
            const std::string_view w = table[i];
            SCOPED_TRACE(std::string(name) + " " + std::to_string(i + 1) + ": \"" + std::string(w) + "\"");
            ASSERT_FALSE(w.empty());
            EXPECT_NE(w.front(), ' ');
            EXPECT_NE(w.back(), ' ');
            EXPECT_LE(w.size(), capacity);
            most = std::max(most, w.size());
            for (std::size_t j = 0; j < i; ++j) EXPECT_NE(w, table[j]) << "the same as entry " << j + 1;
        }
        EXPECT_EQ(most, longest) << name;
    };
    check(WareWordsA, 20, 20, "A word");
    check(WareWordsB, 10, 9, "B word");
    check(RomanNumerals, 4, 4, "numeral");
}

struct TitleCase {
    const char *Name;
    std::vector<std::int32_t> Draws;
    std::string_view Title;
};

class ShopTitle : public ShopTest, public testing::WithParamInterface<TitleCase> {};

TEST_P(ShopTitle, ComesFromTheDraws) {
    for (std::int32_t d : GetParam().Draws) ForceDraws({d});
    ForceDraws({Marker});
    PString title = RandomWareName();
    EXPECT_EQ(std::string(title.View()), std::string(GetParam().Title));
    EXPECT_TRUE(UsedExactlyTheForcedDraws());
}

INSTANTIATE_TEST_SUITE_P(
    Shop, ShopTitle,
    testing::Values(
        // The shortest title: one A word, its B word and "I".
        TitleCase{"Shortest", {0, 19, 0}, "Sick Gay I"},
        // The longest: four A words alternating between the two longest, then "Gnome" and "VIII".
        TitleCase{
            "Longest",
            {3, 18, 8, 18, 8, 7},
            "Happy Adventures of Magical Mysteries of Happy Adventures of Magical Mysteries of Gnome VIII"},
        TitleCase{"OneWord", {0, 17, 6}, "Dark Mutants VII"},
        // The last entry of each table: A word 22 and numeral 10.
        TitleCase{"LastEntries", {0, 21, 9}, "Creepy Hero X"},
        // A word may come back with another one between.
        TitleCase{"AWordComesBack", {2, 3, 12, 3, 8}, "Scary Revenge of Scary Manic IX"},
        // The B word follows the last A word, not the first.
        TitleCase{"BWordOfTheLastAWord", {1, 4, 0, 4}, "Tombs Curse Of Quake V"}),
    CaseName);

TEST_F(ShopTest, NeighbouringAWordIsDrawnAgainWhileEqual) {
    // Four words: 4; 4 twice more (drawn again); 13; 13 again; 4; 4 again; 2. Numeral 9.
    ForceDraws({3, 3, 3, 3, 12, 12, 3, 3, 1, 8, Marker});
    PString title = RandomWareName();
    EXPECT_EQ(std::string(title.View()), "Scary Revenge of Scary Realistic DOOM IX");
    EXPECT_TRUE(UsedExactlyTheForcedDraws());
}

TEST_F(ShopTest, RandomTitlesKeepTheirShape) {
    for (int i = 0; i < 2000; ++i) {
        std::string title(RandomWareName().View());
        ASSERT_GE(title.size(), 10u) << title;
        ASSERT_LE(title.size(), 92u) << title;
        ASSERT_NE(title.front(), ' ');
        ASSERT_NE(title.back(), ' ');
        // It ends in one of the 22 pairs (A word k, B word k) and a numeral.
        bool pairFound = false;
        for (std::size_t k = 0; k < 22 && !pairFound; ++k) {
            std::string tail = std::string(WareWordsA[k]) + " " + std::string(WareWordsB[k]) + " ";
            std::size_t at = title.rfind(tail);
            if (at == std::string::npos || (at != 0 && title[at - 1] != ' ')) continue;
            std::string numeral = title.substr(at + tail.size());
            for (std::string_view r : RomanNumerals) pairFound = pairFound || numeral == r;
        }
        ASSERT_TRUE(pairFound) << title;
    }
}

// ---- stock and restock ------------------------------------------------------------------------

TEST_F(ShopTest, EachRestockRaisesThePriceLevel) {
    Game.RestockCount = 1; // as the start-up sets it
    for (int level = 1; level <= 3; ++level) {
        for (StockItem &item : Game.Stock) item.Sold = true;
        // Slot s gets A word 17 + s, numeral s and price base s, so every slot differs.
        for (int s = 1; s <= 5; ++s) ForceSlot(17 + s, s, s);
        ForceDraws({Marker});
        RestockShop();
        EXPECT_TRUE(UsedExactlyTheForcedDraws());
        EXPECT_EQ(Game.RestockCount, level + 1);
        const std::array<std::string_view, 5> titles{"Dark Mutants I", "Happy Adventures of Eden II",
                                                     "Sick Gay III", "Paranormal Monster IV",
                                                     "Creepy Hero V"};
        for (int s = 1; s <= 5; ++s) {
            const StockItem &item = Game.Stock[static_cast<std::size_t>(s - 1)];
            EXPECT_EQ(item.Price, 50 * s * level) << "level " << level << " slot " << s;
            EXPECT_FALSE(item.Sold);
            EXPECT_EQ(item.Name.View(), titles[static_cast<std::size_t>(s - 1)]);
        }
    }
}

TEST_F(ShopTest, TitleDrawsComeBeforeThePriceDraw) {
    // Slot 1: two words (5, 1), numeral 2, base 150; slots 2-5: "Dark Mutants VII" at base 250.
    ForceDraws({1, 4, 0, 1, 2});
    for (int s = 2; s <= 5; ++s) ForceSlot(18, 7, 5);
    Game.RestockCount = 3;
    RestockShop();
    EXPECT_EQ(std::string(Game.Stock[0].Name.View()), "Tombs Curse Of Quake II");
    EXPECT_EQ(Game.Stock[0].Price, 450);
    for (int s = 2; s <= 5; ++s) {
        EXPECT_EQ(std::string(Game.Stock[static_cast<std::size_t>(s - 1)].Name.View()), "Dark Mutants VII");
        EXPECT_EQ(Game.Stock[static_cast<std::size_t>(s - 1)].Price, 750);
    }
    EXPECT_EQ(Game.RestockCount, 4);
}

TEST_F(ShopTest, PriceHeldAtTheLargestSixteenBitValue) {
    struct Case {
        std::int32_t Base, Count;
        std::int16_t Price;
    };
    for (const Case &c : std::vector<Case>{{250, 131, 32750},
                                           {250, 132, 32767},
                                           {200, 132, 26400},
                                           {50, 655, 32750},
                                           {50, 656, 32767},
                                           {250, 1000000, 32767},
                                           {50, 1, 50}}) {
        EXPECT_EQ(StockPrice(c.Base, c.Count), c.Price) << c.Base << " x " << c.Count;
    }
    Game.RestockCount = 132;
    ForceSlot(1, 1, 5);
    ForceSlot(1, 1, 4);
    ForceSlot(1, 1, 1);
    ForceSlot(1, 1, 5);
    ForceSlot(1, 1, 3);
    RestockShop();
    const std::array<std::int16_t, 5> prices{32767, 26400, 6600, 32767, 19800};
    for (std::size_t s = 0; s < 5; ++s) EXPECT_EQ(Game.Stock[s].Price, prices[s]) << "slot " << s + 1;
}

// ---- the shop screen --------------------------------------------------------------------------

TEST_F(ShopTest, StockLineShowsMarkNumberPriceAndTitle) {
    SetSlot(2, "Dark Mutants VII", 150, false);
    EXPECT_EQ(std::string(StockLine(2).View()), " [ 2 ] 150 mk : Dark Mutants VII");
    SetSlot(2, "Dark Mutants VII", 150, true);
    EXPECT_EQ(std::string(StockLine(2).View()), "*[ 2 ] 150 mk : Dark Mutants VII");
    // The longest line is handed on whole: a 5-digit price and a 92-character title.
    const std::string longest =
        "Happy Adventures of Magical Mysteries of Happy Adventures of Magical Mysteries of Gnome VIII";
    SetSlot(5, longest, 32767, false);
    EXPECT_EQ(std::string(StockLine(5).View()), " [ 5 ] 32767 mk : " + longest);
    EXPECT_EQ(StockLine(5).View().size(), 110u);
}

TEST_F(ShopTest, ShopScreenFillsTheMessageWindow) {
    // Something on every row before, so that the clearing shows.
    FillRect(0, 0, 79, 9, 'S', 0x1F);
    FillRect(0, 10, 79, 18, 'X', 0x70);
    std::array<std::string, 10> panel;
    for (int r = 0; r < 10; ++r) panel[static_cast<std::size_t>(r)] = RowText(r);
    SetSlot(2, "Sick Gay I", 50, true);
    SetSlot(3, "Curse Of Quake X", 1250, false);
    SetSlot(4, "Tombs Miner V", 250, true);
    SetSlot(5, "Creepy Hero II", 10000, false);
    scripted::PressKey(KeyEsc);
    VisitShop();

    const std::array<std::string, 9> rows{
        "Tervetuloa VivuDirin MultimediaCDROMinternetpelikauppaan!",
        "",
        " [ 1 ] 150 mk : Dark Mutants VII",
        "*[ 2 ] 50 mk : Sick Gay I",
        " [ 3 ] 1250 mk : Curse Of Quake X",
        "*[ 4 ] 250 mk : Tombs Miner V",
        " [ 5 ] 10000 mk : Creepy Hero II",
        " [ESC] Poistuu.",
        "",
    };
    // Window rows 0, 2..7 are written; 1 and 8 stay cleared. Written rows take 3 on even and 4 on
    // odd window rows.
    const std::array<int, 9> attrs{3, 9, 3, 4, 3, 4, 3, 4, 9};
    for (int i = 0; i < 9; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        EXPECT_EQ(RowTrimmed(10 + i), rows[k]) << "row " << 10 + i;
        EXPECT_EQ(AttrAt(0, 10 + i), attrs[k]) << "row " << 10 + i;
        EXPECT_EQ(AttrAt(static_cast<int>(rows[k].size()), 10 + i), 9) << "row " << 10 + i;
        EXPECT_EQ(AttrAt(79, 10 + i), 9) << "row " << 10 + i;
    }
    EXPECT_EQ(AttrAt(5, 12), 3);
    EXPECT_EQ(AttrAt(5, 13), 4);
    // The status panel is not redrawn during the visit.
    for (int r = 0; r < 10; ++r) EXPECT_EQ(RowText(r), panel[static_cast<std::size_t>(r)]) << "row " << r;
}

TEST_F(ShopTest, LongStockLineRunsOnAndIsOverwritten) {
    const std::string longest =
        "Happy Adventures of Magical Mysteries of Happy Adventures of Magical Mysteries of Gnome VIII";
    SetSlot(1, longest, 32767, false);
    scripted::PressKey(KeyEsc);
    VisitShop();
    const std::string line = " [ 1 ] 32767 mk : " + longest;
    EXPECT_EQ(RowText(12), line.substr(0, 80));
    // The rest ran on into row 13, and slot 2's line was then written over its beginning.
    const std::string second = " [ 2 ] 50 mk : Sick Gay I";
    EXPECT_EQ(RowTrimmed(13), second + line.substr(80 + second.size()));
    EXPECT_EQ(AttrAt(0, 13), 4);
    EXPECT_EQ(AttrAt(static_cast<int>(second.size()), 13), 3);
}

TEST_F(ShopTest, RestockOnlyWhenAllFiveAreSold) {
    // Four sold: nothing is restocked, the stars show and a sold slot's key gets its answer.
    for (int s = 1; s <= 4; ++s) Game.Stock[static_cast<std::size_t>(s - 1)].Sold = true;
    Game.RestockCount = 3;
    scripted::PressKey(Key4);
    scripted::PressKey(KeyEsc);
    VisitShop();
    EXPECT_EQ(Game.RestockCount, 3);
    EXPECT_EQ(RowTrimmed(15), "*[ 4 ] 200 mk : Tombs Miner V");
    EXPECT_EQ(RowTrimmed(16), " [ 5 ] 100 mk : Creepy Hero II");
    ASSERT_EQ(Seen.size(), 2u);
    EXPECT_EQ(Seen[1][5], AlreadySold());
    EXPECT_FALSE(Game.HaveWare);

    // All five sold: the new stock is made before the screen is drawn, at the next price level.
    Game.Stock[4].Sold = true;
    for (int s = 1; s <= 5; ++s) ForceSlot(s, s, 6 - s);
    scripted::PressKey(KeyEsc);
    VisitShop();
    EXPECT_EQ(Game.RestockCount, 4);
    const std::array<std::string, 5> lines{
        " [ 1 ] 750 mk : Curse Of Quake I",    " [ 2 ] 600 mk : Realistic DOOM II",
        " [ 3 ] 450 mk : Legends Of Tomb III", " [ 4 ] 300 mk : Scary Manic IV",
        " [ 5 ] 150 mk : Tombs Miner V",
    };
    for (int s = 1; s <= 5; ++s) {
        EXPECT_FALSE(Game.Stock[static_cast<std::size_t>(s - 1)].Sold);
        EXPECT_EQ(RowTrimmed(11 + s), lines[static_cast<std::size_t>(s - 1)]);
    }
}

// ---- the seller's answers and the purchase ----------------------------------------------------

TEST_F(ShopTest, SellerAnswersEveryOtherKey) {
    Game.Stock[1].Sold = true; // slot 2
    Game.Stock[2].Sold = true; // slot 3, also dearer than the money: the sold answer wins
    Game.Money = 149;          // slot 1 costs 150
    struct Case {
        KeyCode Key;
        std::string Answer;
    };
    const std::vector<Case> cases{
        {Key2, AlreadySold()}, {Key3, AlreadySold()}, {Key1, NoMoney()},
        {Key6, Pardon()},      {Key9, Pardon()},      {KeyA, Pardon()},
        {KeypadOne, Pardon()}, {0x3100, Pardon()},    {0x0002, Pardon()},
    };
    for (const Case &c : cases) scripted::PressKey(c.Key);
    scripted::PressKey(KeyEsc);
    VisitShop();
    ASSERT_EQ(Seen.size(), cases.size() + 1);
    EXPECT_EQ(Seen[0][5], Opening());
    for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(Seen[i + 1][5], cases[i].Answer) << "key " << i;
    EXPECT_EQ(Seen.back()[4], cases[cases.size() - 2].Answer);
    // Nothing was bought and the visit went on to the Esc.
    EXPECT_FALSE(Game.HaveWare);
    EXPECT_EQ(Game.Money, 149);
    EXPECT_EQ(LastKey, KeyEsc);
}

struct MoneyCase {
    const char *Name;
    std::int32_t Money;
    bool Bought;
};

class ShopMoney : public ShopTest, public testing::WithParamInterface<MoneyCase> {
  protected:
    // Key 1, then Esc: slot 1 is bought, or refused and the visit left.
    void TryToBuySlotOne() {
        Game.Money = GetParam().Money;
        scripted::PressKey(Key1);
        scripted::PressKey(KeyEsc);
        VisitShop();
    }
    void ExpectBoughtOrRefused(std::int32_t price) {
        const MoneyCase &c = GetParam();
        EXPECT_EQ(Game.HaveWare, c.Bought);
        EXPECT_EQ(Game.Stock[0].Sold, c.Bought);
        EXPECT_EQ(Game.Money, c.Bought ? c.Money - price : c.Money);
        if (c.Bought) {
            EXPECT_EQ(Game.WarePrice, price);
            // The purchase ended the visit: the Esc was never read.
            EXPECT_EQ(Seen.size(), 1u);
            EXPECT_EQ(LastKey, Key1);
        } else {
            ASSERT_EQ(Seen.size(), 2u);
            EXPECT_EQ(Seen[1][5], NoMoney());
        }
    }
};

using ShopPurchase = ShopMoney;

TEST_P(ShopPurchase, NeedsMoneyAtLeastThePrice) {
    TryToBuySlotOne(); // 150
    ExpectBoughtOrRefused(150);
}

INSTANTIATE_TEST_SUITE_P(Shop, ShopPurchase,
                         testing::Values(MoneyCase{"ExactlyThePrice", 150, true},
                                         MoneyCase{"OneMarkkaShort", 149, false},
                                         MoneyCase{"OneMarkkaOver", 151, true},
                                         MoneyCase{"NoMoney", 0, false}),
                         CaseName);

TEST_F(ShopTest, TooExpensiveThenACheaperSlot) {
    Game.Money = 100;
    scripted::PressKey(Key3); // 250
    scripted::PressKey(Key5); // 100, exactly the money
    VisitShop();
    EXPECT_TRUE(Game.HaveWare);
    EXPECT_EQ(std::string(Game.WareName.View()), "Creepy Hero II");
    EXPECT_EQ(Game.Money, 0);
    EXPECT_FALSE(Game.Stock[2].Sold);
    EXPECT_TRUE(Game.Stock[4].Sold);
}

TEST_F(ShopTest, PurchaseMakesTheWareTheHeldOneAndNothingElse) {
    Game.Money = 1000;
    Game.Fame = 33;
    Game.Skill = 4;
    Game.PoliceDistance = 1234;
    Game.RestockCount = 7;
    Game.Bugs = 17;
    Game.UploadFresh = true;
    Game.UploadPaid = true;
    Game.WareQuality = 2.5;
    Game.WareTime = 99.0;
    Game.WareHours = 5;
    Game.WareMinutes = 6;
    Game.WareProtected = false;
    Game.WareName = PString("Old Ware I");
    Game.WarePrice = 77;
    SetSlot(3, "Dark Mutants VII", 300, false);
    scripted::PressKey(Key3);
    VisitShop();

    EXPECT_TRUE(Game.Stock[2].Sold);
    EXPECT_TRUE(Game.HaveWare);
    EXPECT_EQ(std::string(Game.WareName.View()), "Dark Mutants VII");
    EXPECT_EQ(Game.WareHours, 0);
    EXPECT_EQ(Game.WareMinutes, 0);
    EXPECT_TRUE(Game.WareProtected);
    EXPECT_EQ(Game.WarePrice, 300);
    EXPECT_EQ(Game.Money, 700);
    EXPECT_FALSE(Game.UploadPaid);
    // Unchanged.
    EXPECT_EQ(Game.Bugs, 17);
    EXPECT_TRUE(Game.UploadFresh);
    EXPECT_EQ(Game.WareQuality, 2.5);
    EXPECT_EQ(Game.WareTime, 99.0);
    EXPECT_EQ(Game.Fame, 33);
    EXPECT_EQ(Game.Skill, 4);
    EXPECT_EQ(Game.PoliceDistance, 1234);
    EXPECT_EQ(Game.RestockCount, 7);
    EXPECT_FALSE(Game.GameOver);
    for (std::size_t s : {0u, 1u, 3u, 4u}) EXPECT_FALSE(Game.Stock[s].Sold);
    // No line confirms the purchase: only the farewell is left.
    for (int r = 19; r <= 22; ++r) EXPECT_EQ(RowTrimmed(r), "") << "row " << r;
    EXPECT_EQ(RowTrimmed(23), Farewell());
}

using ShopSaturated = ShopMoney;

// The largest price there is: the restock, the stock line and the purchase all see 32767.
TEST_P(ShopSaturated, PriceAgreesEverywhere) {
    Game.RestockCount = 132;
    ForceSlot(18, 7, 5); // base 250
    for (int s = 2; s <= 5; ++s) ForceSlot(20, 1, 1);
    RestockShop();
    ASSERT_EQ(Game.Stock[0].Price, 32767);
    TryToBuySlotOne();
    EXPECT_EQ(RowTrimmed(12), " [ 1 ] 32767 mk : Dark Mutants VII");
    ExpectBoughtOrRefused(32767);
}

INSTANTIATE_TEST_SUITE_P(Shop, ShopSaturated,
                         testing::Values(MoneyCase{"OneMarkkaShort", 32766, false},
                                         MoneyCase{"ExactlyThePrice", 32767, true}),
                         CaseName);

TEST_F(ShopTest, KeyTypedAheadIsHandledByTheFirstPass) {
    scripted::PressKey(Key2);
    VisitShop();
    EXPECT_TRUE(Game.HaveWare);
    EXPECT_EQ(std::string(Game.WareName.View()), "Sick Gay I");
    EXPECT_EQ(Game.Money, 450);
    EXPECT_EQ(scripted::Now(), 0u); // it never waited
}

// ---- leaving and the farewell -----------------------------------------------------------------

TEST_F(ShopTest, EscAtOnceChangesNothingButTheLastKey) {
    Game.Money = 321;
    Game.Fame = 12;
    Game.Bugs = 3;
    Game.WareHours = 2;
    Game.WareMinutes = 9;
    Game.WarePrice = 50;
    Game.WareName = PString("Sick Gay I");
    Game.UploadPaid = true;
    Game.Stock[3].Sold = true;
    const GameState before = Game;
    InstallTickHandler();
    ForceZeros(13); // opening line, ten scrolls, farewell, one scroll
    scripted::PressKey(KeyEsc);
    VisitShop();
    EXPECT_TRUE(UsedExactlyTheForcedDraws());
    EXPECT_EQ(LastKey, KeyEsc);
    EXPECT_EQ(Game.Money, before.Money);
    EXPECT_EQ(Game.Fame, before.Fame);
    EXPECT_EQ(Game.Skill, before.Skill);
    EXPECT_EQ(Game.PoliceDistance, before.PoliceDistance);
    EXPECT_EQ(Game.RestockCount, before.RestockCount);
    EXPECT_EQ(Game.Bugs, before.Bugs);
    EXPECT_EQ(Game.WareHours, before.WareHours);
    EXPECT_EQ(Game.WareMinutes, before.WareMinutes);
    EXPECT_EQ(Game.WarePrice, before.WarePrice);
    EXPECT_EQ(Game.WareName, before.WareName);
    EXPECT_EQ(Game.HaveWare, before.HaveWare);
    EXPECT_EQ(Game.WareProtected, before.WareProtected);
    EXPECT_EQ(Game.UploadPaid, before.UploadPaid);
    EXPECT_EQ(Game.GameOver, before.GameOver);
    for (std::size_t s = 0; s < 5; ++s) {
        EXPECT_EQ(Game.Stock[s].Sold, before.Stock[s].Sold);
        EXPECT_EQ(Game.Stock[s].Price, before.Stock[s].Price);
        EXPECT_EQ(Game.Stock[s].Name, before.Stock[s].Name);
    }
}

TEST_F(ShopTest, FarewellWipesTheBottomAreaAndStandsAboveABlankRow) {
    for (int i = 0; i < 6; ++i) BottomMessage("old line");
    // Opening line colour, ten scrolls, the farewell's colour, the last scroll.
    ForceDraws({0, 1, 2, 3, 4, 5, 6, 0, 1, 2, 3, 4, 6});
    scripted::PressKey(KeyEsc);
    VisitShop();
    ASSERT_EQ(Seen.size(), 1u);
    EXPECT_EQ(Seen[0][5], Opening());
    EXPECT_EQ(Seen[0][4], "old line");
    for (int r = 19; r <= 22; ++r) EXPECT_EQ(RowTrimmed(r), "") << "row " << r;
    EXPECT_EQ(RowText(23), Farewell() + std::string(80 - Farewell().size(), ' '));
    EXPECT_EQ(RowTrimmed(24), "");
    // Rows 19 to 22 are the last four of the ten scrolls, then the farewell's row and the last one.
    const std::array<int, 6> attrs{1, 2, 3, 4, 5, 7};
    for (int r = 19; r <= 24; ++r) {
        EXPECT_EQ(AttrAt(0, r), attrs[static_cast<std::size_t>(r - 19)]) << "row " << r;
        EXPECT_EQ(AttrAt(79, r), attrs[static_cast<std::size_t>(r - 19)]) << "row " << r;
    }
}

// ---- the seller's chatter ---------------------------------------------------------------------

static_assert(SellerQuotes.size() == 21);

TEST_F(ShopTest, SellerQuotesAreTheSellersLines) {
    constexpr std::string_view first = "Hyvää Päivää Ja Mitähän Saisi Olla?"_cp;
    constexpr std::string_view longest =
        "Tuolla Naapuriliikkeessä Nämäkin Pelit Maksaa Ainakin 50 Markkaa Enemmän!"_cp;
    EXPECT_EQ(SellerQuotes[0], first);
    EXPECT_EQ(SellerQuotes[3], "DOS?");
    EXPECT_EQ(SellerQuotes[4], Quote5);
    EXPECT_EQ(SellerQuotes[9], Quote10);
    EXPECT_EQ(SellerQuotes[15], longest);
    EXPECT_EQ(SellerQuotes[20], "Hurmo Vimpula On Suuri Sankari.");
    // Each fits one row behind the seller's prefix, and the longest, number 16, fills it exactly.
    std::size_t most = 0;
    for (std::size_t i = 0; i < SellerQuotes.size(); ++i) {
        SCOPED_TRACE("quote " + std::to_string(i + 1));
        EXPECT_FALSE(SellerQuotes[i].empty());
        EXPECT_LE(Quote(static_cast<int>(i + 1)).size(), 80u);
        for (std::size_t j = 0; j < i; ++j) EXPECT_NE(SellerQuotes[i], SellerQuotes[j]) << "quote " << j + 1;
        most = std::max(most, SellerQuotes[i].size());
    }
    EXPECT_EQ(most, longest.size());
    EXPECT_EQ(Quote(16).size(), 80u);
}

// Draw k gives quote k + 1: with the draws 0 to 20 in turn the seller says every quote, in their
// order. The first chatter of a visit has no last quote, so even quote 1 stands at once.
TEST_F(ShopTest, EveryQuoteIsDrawnInItsOrder) {
    InstallTickHandler();
    // The opening's colour; then for each quote its draw and colour, and the colour of the
    // answer to a key halfway to the next quote; then the farewell's twelve.
    ForceDraws({0});
    for (std::int32_t q = 0; q < 21; ++q) {
        ForceDraws({q, 0, 0});
        scripted::PressKeyAt(KeyA, static_cast<std::uint64_t>(11 * q + 16));
    }
    ForceZeros(12);
    scripted::PressKeyAt(KeyEsc, 11 * 21 + 8);
    VisitShop();
    EXPECT_TRUE(UsedExactlyTheForcedDraws());
    ASSERT_EQ(Seen.size(), 22u);
    EXPECT_EQ(Seen[0][4], Opening());
    for (std::size_t q = 0; q < 21; ++q) EXPECT_EQ(Seen[q][5], Said(SellerQuotes[q])) << "draw " << q;
    constexpr std::string_view first = "Myyjä: Hyvää Päivää Ja Mitähän Saisi Olla?"_cp;
    EXPECT_EQ(Seen[0][5], first);
    EXPECT_EQ(Seen[3][5], Said("DOS?"));
    EXPECT_EQ(Seen[20][5], Said("Hurmo Vimpula On Suuri Sankari."));
}

struct LastPassCase {
    const char *Name;
    std::uint64_t EscAt;
    bool QuoteSaid;
};

class ShopLastPass : public ShopTest, public testing::WithParamInterface<LastPassCase> {};

TEST_P(ShopLastPass, QuoteComesOnTheEleventhTickEvenInTheLastPass) {
    const LastPassCase &c = GetParam();
    InstallTickHandler();
    TickCount = 150; // the visit starts its own count
    ForceZeros(c.QuoteSaid ? 15 : 13);
    scripted::PressKeyAt(KeyEsc, c.EscAt);
    VisitShop();
    EXPECT_TRUE(UsedExactlyTheForcedDraws());
    // A quote sets the count to 0 again; the visit leaves it as it is.
    EXPECT_EQ(TickCount, c.QuoteSaid ? 0 : 10);
}

INSTANTIATE_TEST_SUITE_P(Shop, ShopLastPass,
                         testing::Values(LastPassCase{"EscOnTheTenthTick", 10, false},
                                         LastPassCase{"EscOnTheEleventhTick", 11, true}),
                         CaseName);

TEST_F(ShopTest, QuoteDueInThePassOfAPurchaseIsStillSaid) {
    InstallTickHandler();
    scripted::PressKeyAt(Key1, 11);
    VisitShop();
    EXPECT_TRUE(Game.HaveWare);
    EXPECT_EQ(TickCount, 0);
}

TEST_F(ShopTest, KeysDoNotPutOffTheQuote) {
    InstallTickHandler();
    ForceDraws({0, 0, 0, 4, 0}); // opening, two answers, quote 5
    scripted::PressKeyAt(KeyA, 5);
    scripted::PressKeyAt(KeyA, 11);
    scripted::PressKeyAt(KeyEsc, 12);
    VisitShop();
    ASSERT_EQ(Seen.size(), 3u);
    // The key of tick 11 is answered first, then the quote of that pass.
    EXPECT_EQ(Seen[2][2], Opening());
    EXPECT_EQ(Seen[2][3], Pardon());
    EXPECT_EQ(Seen[2][4], Pardon());
    EXPECT_EQ(Seen[2][5], Said(Quote5));
}

TEST_F(ShopTest, SameQuoteIsDrawnAgain) {
    InstallTickHandler();
    // Opening; quote 5 at tick 11; at tick 22 two more 5s before 10.
    ForceDraws({0, 4, 0, 4, 4, 9, 0});
    scripted::PressKeyAt(KeyEsc, 32);
    VisitShop();
    ASSERT_EQ(Seen.size(), 1u);
    EXPECT_EQ(Seen[0][3], Opening());
    EXPECT_EQ(Seen[0][4], Said(Quote5));
    EXPECT_EQ(Seen[0][5], Said(Quote10));
}

TEST_F(ShopTest, OneQuoteEveryElevenTicksNeverTwiceInARow) {
    InstallTickHandler();
    constexpr int Rounds = 80;
    // A key halfway between two quotes each time: the area then shows the last two quotes around
    // the answer to the previous key.
    for (int i = 1; i <= Rounds; ++i) scripted::PressKeyAt(KeyA, static_cast<std::uint64_t>(11 * i + 5));
    scripted::PressKeyAt(KeyEsc, 11 * Rounds + 10);
    VisitShop();
    ASSERT_EQ(Seen.size(), static_cast<std::size_t>(Rounds + 1));
    auto isQuote = [](const std::string &row) {
        for (int q = 1; q <= 21; ++q)
            if (row == Quote(q)) return true;
        return false;
    };
    EXPECT_EQ(Seen[0][4], Opening());
    EXPECT_TRUE(isQuote(Seen[0][5])) << Seen[0][5];
    for (int i = 1; i < Rounds; ++i) {
        const auto &rows = Seen[static_cast<std::size_t>(i)];
        ASSERT_TRUE(isQuote(rows[3])) << "round " << i << ": " << rows[3];
        ASSERT_EQ(rows[4], Pardon()) << "round " << i;
        ASSERT_TRUE(isQuote(rows[5])) << "round " << i << ": " << rows[5];
        EXPECT_NE(rows[3], rows[5]) << "round " << i;
    }
    EXPECT_TRUE(isQuote(Seen.back()[4]));
    EXPECT_EQ(Seen.back()[5], Pardon());
}

} // namespace
