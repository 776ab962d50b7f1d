// Cracking, bug fixing, selling and uploading, and one whole game played through to the master.
#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/commands.h"
#include "game/lifecycle.h"
#include "game/random.h"
#include "game/rules.h"
#include "platform/platform.h"
#include "screen/keyboard.h"
#include "shop/shop_visit.h"
#include "tests/support.h"
#include "ui/messages.h"

namespace {

// The tests drive the game's commands directly: each sets the shared Game state, queues forced
// random draws, runs a command, and then reads back both the state and the bottom rows of the
// screen. Tables of cases cover cracking, fixing, rating, selling and uploading at the edges where
// a verdict or a rounding changes. The last test instead plays a scripted game through RunGame,
// with a key observer feeding in each command's draws as its key is reached. Order matters
// throughout: draws and keys have to be queued before the call that uses them.
constexpr std::int32_t MaxLong = std::numeric_limits<std::int32_t>::max();

// Every later draw gives this value: no feeling message (5 is not below 5), no donation for a
// trade that is not fresh, and any colour.
void ForceUnlucky() {
    // Forced draws are used up one by one, so 64 is a supply rather than a lasting setting. A test
    // that runs more commands after one call has to stay within it, or later draws are no longer
    // fixed.
    for (int i = 0; i < 64; ++i) ForceDraws({5});
}
// Every later draw gives 0: a donation even for a poor upload.
void ForceLucky() {
    for (int i = 0; i < 64; ++i) ForceDraws({0});
}

constexpr std::string_view Selling = "Myydään warezia..."_cp;

// Puts a ware in the player's hands without a shop visit. Skill, money, fame, WareTime and
// UploadPaid are left as they were, so a test that uploads twice for money must clear UploadPaid
// itself.
void Hold(std::int32_t price, std::int32_t bugs, std::int32_t hours, std::int32_t minutes,
          bool protectedWare) {
    Game.HaveWare = true;
    Game.WareName = PString("Dark Mutants VII");
    Game.WarePrice = price;
    Game.Bugs = bugs;
    Game.WareHours = hours;
    Game.WareMinutes = minutes;
    Game.WareProtected = protectedWare;
}

class EconomyTest : public GameTest {
  protected:
    // Runs after the base set-up, so a test that leaves a field alone starts from the game's own
    // values, such as 500 markkaa and a police distance of 3000.
    void SetUp() override {
        GameTest::SetUp();
        SetStartValues();
    }
};

// ---- work time --------------------------------------------------------------------------------

TEST_F(EconomyTest, WorkTimeAddsWholeHoursAndRoundedMinutes) {
    struct Case {
        std::int32_t Hours, Minutes;
        double Add;
        std::int32_t HoursAfter, MinutesAfter;
    };
    // The fraction of an hour becomes minutes, rounded to the nearest with halves going up: 0.26
    // is 15.6 minutes, so 16 are added to 54 and give 70. Likewise 0.125 is 7.5 minutes and gives
    // 8.
    const std::vector<Case> cases{
        {0, 0, 1.0, 1, 0},   {0, 0, 2.0, 2, 0},    {0, 0, 0.375, 0, 23}, // 22.5 minutes round up
        {0, 0, 4.4, 4, 24},  {0, 54, 0.26, 0, 70}, // minutes are never carried into hours
        {3, 59, 0.5, 3, 89}, {5, 5, 0.0, 5, 5},    {0, 0, 1.98, 1, 59},  {0, 0, 0.125, 0, 8},
    };
    for (const Case &c : cases) {
        Game.WareHours = c.Hours;
        Game.WareMinutes = c.Minutes;
        AddWorkTime(c.Add);
        EXPECT_EQ(Game.WareHours, c.HoursAfter) << c.Add;
        EXPECT_EQ(Game.WareMinutes, c.MinutesAfter) << c.Add;
    }
}

// ---- cracking ---------------------------------------------------------------------------------

struct CrackCase {
    std::int32_t Skill, Price;
    std::int32_t Draw; // of the bug spread
    double Time;       // in hours
    std::string Hours; // as the message shows them
    std::int32_t WareHours, WareMinutes, Bugs, SkillAfter;
    bool Over;
};

// The rows fit time = price / (50 x skill) and bugs = 41 - 2 x skill + draw. Skill 8 at price 150
// takes 150 / 400 = 0.375 hours and leaves 41 - 16 + 3 = 28 bugs. A crack of two hours or more
// teaches a level; at level 10 it ends the game instead, which is why 999 and 1000 stand side by
// side.
const std::vector<CrackCase> CrackCases{
    {1, 50, 0, 1.0, "1.00", 1, 0, 39, 1, false},
    {1, 50, 5, 1.0, "1.00", 1, 0, 44, 1, false},
    {1, 99, 2, 1.98, "1.98", 1, 59, 41, 1, false},
    {1, 100, 0, 2.0, "2.00", 2, 0, 39, 2, false}, // the bugs come from the level before the rise
    {8, 150, 3, 0.375, "", 0, 23, 28, 8, false},
    {9, 900, 1, 2.0, "2.00", 2, 0, 24, 10, false},
    {10, 50, 0, 0.1, "0.10", 0, 6, 21, 10, false},
    {10, 450, 5, 0.9, "0.90", 0, 54, 26, 10, false},
    {10, 999, 5, 1.998, "2.00", 1, 60, 26, 10, false}, // shown as 2.00 but under two
    {10, 1000, 4, 2.0, "2.00", 2, 0, 25, 10, true},
};

// Googletest needs a different name for each case of a suite, so a new row must differ from the
// others in skill, price or draw.
std::string NameOf(const CrackCase &c) {
    return "Skill" + std::to_string(c.Skill) + "Price" + std::to_string(c.Price) + "Draw" +
           std::to_string(c.Draw);
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second testing::Test
// base beside the one the game fixture already has.
class EconomyCrack : public EconomyTest, public testing::WithParamInterface<CrackCase> {};

TEST_P(EconomyCrack, TimeBugsAndSkill) {
    const CrackCase &c = GetParam();
    Game.Skill = c.Skill;
    // The three old bugs must be replaced, not added to: the expected counts come from skill and
    // draw alone.
    Hold(c.Price, 3, 0, 0, true);
    // The bug spread has to be the first draw the crack makes, so it is queued right before the
    // call. The colour draws that follow are left free.
    ForceDraws({c.Draw});
    CrackWare();
    EXPECT_FALSE(Game.WareProtected);
    EXPECT_DOUBLE_EQ(Game.WareTime, c.Time);
    EXPECT_EQ(Game.WareHours, c.WareHours);
    EXPECT_EQ(Game.WareMinutes, c.WareMinutes);
    EXPECT_EQ(Game.Bugs, c.Bugs);
    EXPECT_EQ(Game.Skill, c.SkillAfter);
    EXPECT_EQ(Game.GameOver, c.Over);
    EXPECT_TRUE(Game.HaveWare);
    // The crack's line, the teaching line if any, then one empty row.
    std::vector<std::string> lines;
    // An empty Hours marks the case whose time, 0.375, lies exactly between 0.37 and 0.38. Only
    // the text before the number is checked there, so the test does not depend on how the tie is
    // printed.
    if (!c.Hours.empty()) {
        lines.push_back(Cp("Ohjelma kräkätty. Aikaa kului "_cp) + c.Hours + " tuntia.");
        if (c.SkillAfter != c.Skill)
            lines.push_back("vOiCE: Welcome to experience level " + std::to_string(c.SkillAfter) + "!!");
        lines.push_back("");
        EXPECT_EQ(BottomRows(), Shown(lines));
    } else {
        EXPECT_EQ(RowTrimmed(24), "");
        // The prefix is 30 characters long, counting its last space and one byte for each accented
        // letter in the game's code page.
        EXPECT_EQ(RowTrimmed(23).substr(0, 30), Cp("Ohjelma kräkätty. Aikaa kului "_cp));
        EXPECT_EQ(RowTrimmed(22), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Economy, EconomyCrack, testing::ValuesIn(CrackCases), CaseName);

TEST_F(EconomyTest, CrackRefusedOnceTheProtectionIsGone) {
    Game.Skill = 3;
    Hold(500, 12, 4, 5, false);
    Game.WareTime = 1.5;
    CrackWare();
    EXPECT_EQ(BottomRows(), Shown({Cp("Tätä ei tarvi enää kräkätä!"_cp)}));
    EXPECT_EQ(Game.Bugs, 12);
    EXPECT_EQ(Game.WareHours, 4);
    EXPECT_EQ(Game.WareMinutes, 5);
    EXPECT_EQ(Game.Skill, 3);
    EXPECT_EQ(Game.WareTime, 1.5);
    EXPECT_FALSE(Game.GameOver);
}

// At level 10 a price of 2500 takes 2500 / 500 = 5 hours, well over the two that end the game. The
// skill stays at 10, and no teaching line is printed between the crack's line and the empty row.
TEST_F(EconomyTest, MasterCrackStillShowsItsLinesAndTheGameGoesOn) {
    Game.Skill = 10;
    Hold(2500, 0, 0, 0, true);
    ForceDraws({1});
    CrackWare();
    EXPECT_TRUE(Game.GameOver);
    EXPECT_EQ(Game.Skill, 10);
    EXPECT_EQ(Game.Bugs, 22);
    EXPECT_EQ(Game.WareHours, 5);
    EXPECT_EQ(BottomRows(), Shown({Cp("Ohjelma kräkätty. Aikaa kului 5.00 tuntia."_cp), ""}));
}

// ---- bug fixing -------------------------------------------------------------------------------

struct FixCase {
    std::int32_t Skill, Bugs, Hours, Minutes;
    double Time; // in hours
    std::string Shown;
    std::int32_t HoursAfter, MinutesAfter;
};

const std::vector<FixCase> FixCases{
    {1, 44, 0, 0, 4.4, "4.40", 4, 24}, // longer than two hours and still no rise in skill
    {1, 39, 1, 0, 3.9, "3.90", 4, 54},
    {10, 26, 0, 54, 0.26, "0.26", 0, 70}, // 15.6 minutes, rounded, not carried
    {6, 31, 2, 0, 1.55, "1.55", 3, 33},
    {10, 21, 0, 0, 0.21, "0.21", 0, 13},
};

// Skill and bugs together must be unique in the table, since the ware's age is not part of the
// name.
std::string NameOf(const FixCase &c) {
    return "Skill" + std::to_string(c.Skill) + "Bugs" + std::to_string(c.Bugs);
}

class EconomyFix : public EconomyTest, public testing::WithParamInterface<FixCase> {};

TEST_P(EconomyFix, TimeShrinksWithSkill) {
    const FixCase &c = GetParam();
    Game.Skill = c.Skill;
    Hold(200, c.Bugs, c.Hours, c.Minutes, false);
    FixBugs();
    EXPECT_DOUBLE_EQ(Game.WareTime, c.Time);
    EXPECT_EQ(Game.WareHours, c.HoursAfter);
    EXPECT_EQ(Game.WareMinutes, c.MinutesAfter);
    EXPECT_EQ(Game.Bugs, 0);
    // Unlike a crack, a fix of two hours or more teaches nothing, so the skill is compared with
    // the one set above, not with a separate column.
    EXPECT_EQ(Game.Skill, c.Skill);
    EXPECT_FALSE(Game.GameOver);
    EXPECT_EQ(BottomRows(), Shown({std::to_string(c.Bugs) + Cp(" bugia löydetty ja poistettu ajassa "_cp) +
                                       c.Shown + " tuntia.",
                                   ""}));
}

INSTANTIATE_TEST_SUITE_P(Economy, EconomyFix, testing::ValuesIn(FixCases), CaseName);

// The crack takes 450 / 500 = 0.9 hours, or 54 minutes, and leaves 21 + 5 = 26 bugs. Fixing them
// takes 0.26 hours, rounded to 16 minutes, and the sum stays at 0:70. Later ratings use hours x 60
// + minutes, so the uncarried form does not change the age.
TEST_F(EconomyTest, CrackThenFixAtTheTopLevelLeavesSeventyMinutes) {
    Game.Skill = 10;
    Hold(450, 0, 0, 0, true);
    ForceDraws({5});
    CrackWare();
    ASSERT_EQ(Game.Bugs, 26);
    FixBugs();
    EXPECT_EQ(Game.WareHours, 0);
    EXPECT_EQ(Game.WareMinutes, 70);
    EXPECT_EQ(Game.Bugs, 0);
    EXPECT_EQ(BottomRows(), Shown({Cp("Ohjelma kräkätty. Aikaa kului 0.90 tuntia."_cp), "",
                                   Cp("26 bugia löydetty ja poistettu ajassa 0.26 tuntia."_cp), ""}));
}

// At the starting skill of 1, thirty bugs would add three hours. Zero hours and an untouched bug
// count show that the refusal comes before the work.
TEST_F(EconomyTest, FixRefusedWhileProtected) {
    // Bugs left over from the previous ware.
    Hold(200, 30, 0, 0, true);
    FixBugs();
    EXPECT_EQ(BottomRows(), Shown({"Murra ensin suojaus!"}));
    EXPECT_EQ(Game.Bugs, 30);
    EXPECT_EQ(Game.WareHours, 0);
    EXPECT_EQ(Game.WareMinutes, 0);
    EXPECT_TRUE(Game.WareProtected);
}

// ---- the rating -------------------------------------------------------------------------------

struct RatingCase {
    std::int32_t Price, Bugs, Hours, Minutes;
    double Quality, WareTime;
    std::string Line;
};

// Quality fits price / (10 + 2 x bugs): 150 / 50 = 3.00 and 52 / 16 = 3.25. The time is printed as
// hours and minutes just as stored, so 3:70 appears as it is while WareTime becomes 250 minutes.
const std::vector<RatingCase> RatingCases{
    {250, 0, 3, 70, 25.0, 250.0, "WareQuality: 25.00pts, WareTime: 3:70 h:min"},
    {150, 20, 1, 0, 3.0, 60.0, "WareQuality: 3.00pts, WareTime: 1:0 h:min"},
    {52, 3, 0, 5, 3.25, 5.0, "WareQuality: 3.25pts, WareTime: 0:5 h:min"},
    {13, 0, 16, 40, 1.3, 1000.0, "WareQuality: 1.30pts, WareTime: 16:40 h:min"},
};

std::string NameOf(const RatingCase &c) {
    return "Price" + std::to_string(c.Price) + "Bugs" + std::to_string(c.Bugs);
}

class EconomyRating : public EconomyTest, public testing::WithParamInterface<RatingCase> {};

TEST_P(EconomyRating, LineShowsQualityAndTimeAsTheyStand) {
    const RatingCase &c = GetParam();
    Hold(c.Price, c.Bugs, c.Hours, c.Minutes, false);
    ComputeWareQuality();
    EXPECT_DOUBLE_EQ(Game.WareQuality, c.Quality);
    // WareTime changes its unit with the command that wrote it last: hours after a crack or a fix,
    // minutes after a rating. Code that reads it must know which one ran.
    EXPECT_EQ(Game.WareTime, c.WareTime);
    EXPECT_EQ(BottomRows(), Shown({c.Line}));
    // The rating changes nothing else.
    EXPECT_EQ(Game.WareHours, c.Hours);
    EXPECT_EQ(Game.Bugs, c.Bugs);
}

INSTANTIATE_TEST_SUITE_P(Economy, EconomyRating, testing::ValuesIn(RatingCases), CaseName);

// ---- selling ----------------------------------------------------------------------------------

struct SaleCase {
    const char *Name;
    std::int32_t Price, Bugs, Hours, Minutes;
    std::string Quality; // as the rating line shows it
    double Rating;       // the quality points
    std::string Verdict;
    std::int32_t FameAfter;   // from 100
    std::int32_t PoliceAfter; // from 3000
    std::string Paid;         // the payout as shown, empty when the ware stays
    std::int32_t MoneyGain;
};

// The buyer's verdicts.
const std::string SoldLame = "yOu sEll LAMEWaREz! pHuk!";
const std::string SoldGiga = "hEY! yAr daH GiGA tRAdER!";
const std::string SoldFresh = "hEY! yA sEll fRESH wAREz!";
const std::string SoldOld = "yAr wAReZ iS fUKKin aNziENTZ!";

// Quality below 3 is lame at any age. From 3 up, the age decides: under 60 minutes pays quality x
// 300, 60 to 220 pays quality x 150, and from 221 the buyer refuses. So 3.25 at 60 minutes pays
// 487.5, and 488 is added to the money. The verdict strings must stay defined above this table,
// because namespace-scope objects of one file are initialised in order.
const std::vector<SaleCase> SaleCases{
    {"just lame", 149, 20, 1, 0, "2.98", 2.98, SoldLame, 60, 2900, "", 0},
    {"quality exactly 3", 150, 20, 1, 0, "3.00", 3.00, SoldFresh, 130, 3050, "450.0", 450},
    {"59 minutes", 150, 20, 0, 59, "3.00", 3.00, SoldGiga, 180, 3100, "900.0", 900},
    {"60 minutes", 250, 0, 1, 0, "25.00", 25.00, SoldFresh, 130, 3050, "3750.0", 3750},
    {"220 minutes", 250, 0, 3, 40, "25.00", 25.00, SoldFresh, 130, 3050, "3750.0", 3750},
    {"220 minutes, uncarried", 250, 0, 2, 100, "25.00", 25.00, SoldFresh, 130, 3050, "3750.0", 3750},
    {"221 minutes", 250, 0, 3, 41, "25.00", 25.00, SoldOld, 60, 3000, "", 0},
    {"very fresh", 250, 0, 0, 0, "25.00", 25.00, SoldGiga, 180, 3100, "7500.0", 7500},
    {"lame even when fresh", 100, 40, 0, 0, "1.11", 1.1111111111111112, SoldLame, 60, 2900, "", 0},
    {"half rounds up", 52, 3, 1, 0, "3.25", 3.25, SoldFresh, 130, 3050, "487.5", 488},
};

class EconomySale : public EconomyTest, public testing::WithParamInterface<SaleCase> {};

TEST_P(EconomySale, PaysAndRatesAsTheWareStands) {
    const SaleCase &c = GetParam();
    Game.Money = 1000;
    Game.Fame = 100;
    Hold(c.Price, c.Bugs, c.Hours, c.Minutes, false);
    ForceUnlucky();
    SellWare();
    // An empty Paid stands for a refused sale, and the ware then stays with the player.
    const bool sold = !c.Paid.empty();
    EXPECT_EQ(Game.HaveWare, !sold);
    EXPECT_EQ(Game.Fame, c.FameAfter);
    EXPECT_EQ(Game.PoliceDistance, c.PoliceAfter);
    EXPECT_EQ(Game.Money, 1000 + c.MoneyGain);
    // The hour a sale costs is added whether or not the buyer pays, and after the rating: WareTime
    // below still holds the age before that hour.
    EXPECT_EQ(Game.WareHours, c.Hours + 1);
    EXPECT_EQ(Game.WareMinutes, c.Minutes);
    EXPECT_EQ(Game.WareTime, c.Hours * 60.0 + c.Minutes);
    EXPECT_FALSE(Game.GameOver);
    if (sold) {
        // After a paid sale WareQuality holds the payout, not the quality points. For the 3.00
        // ware sold at 60 minutes it reads 450. A refused sale leaves the rating in it.
        EXPECT_DOUBLE_EQ(Game.WareQuality, std::stod(c.Paid));
    } else {
        EXPECT_DOUBLE_EQ(Game.WareQuality, c.Rating);
    }
    // The expected rows follow the order of the sale: opening lines, rating, verdict, fame, payout
    // if any, and the closing empty row.
    std::vector<std::string> lines{"...", Cp(Selling),
                                   "WareQuality: " + c.Quality + "pts, WareTime: " + std::to_string(c.Hours) +
                                       ":" + std::to_string(c.Minutes) + " h:min",
                                   c.Verdict};
    // Starting from 100, a loss is 40 in each case of the table, so only the gain needs working
    // out: 30 for a fresh sale and 80 for a very fresh one.
    lines.push_back(c.FameAfter > 100
                        ? "Famesi NOUSI " + std::to_string(c.FameAfter - 100) + Cp(" pistettä!"_cp)
                        : Cp("Famesi VÄHENI 40 pistettä!"_cp));
    if (sold) lines.push_back("Sait rahaa " + c.Paid + " markkaa!");
    lines.push_back("");
    EXPECT_EQ(BottomRows(), Shown(lines));
}

INSTANTIATE_TEST_SUITE_P(Economy, EconomySale, testing::ValuesIn(SaleCases), CaseName);

// The rating runs before the protection is noticed: 150 / (10 + 40) = 3.00 is shown, then the sale
// is refused. The player loses 40 fame and an hour, but the police distance does not move.
TEST_F(EconomyTest, ProtectedSaleAgesTheWareWithoutTheEmptyRow) {
    Game.Fame = 100;
    Game.Money = 1000;
    // Bugs left over from the previous ware count in the rating.
    Hold(150, 20, 0, 0, true);
    ForceUnlucky();
    SellWare();
    EXPECT_EQ(BottomRows(), Shown({"...", Cp(Selling), "WareQuality: 3.00pts, WareTime: 0:0 h:min",
                                   "yA fuKKin LAMeR! yA aRe sElllin' somE pRotEcTED wARE!",
                                   Cp("Famesi VÄHENI 40 pistettä!"_cp)}));
    EXPECT_EQ(Game.WareHours, 1);
    EXPECT_TRUE(Game.HaveWare);
    EXPECT_TRUE(Game.WareProtected);
    EXPECT_EQ(Game.Fame, 60);
    EXPECT_EQ(Game.Money, 1000);
    EXPECT_EQ(Game.PoliceDistance, 3000);
}

// Buying replaces the ware but keeps the bug count, so the new ware rates 150 / (10 + 70) = 1.875,
// shown as 1.88. The money falls from 500 to 350 by the price alone, as the protected upload
// brings nothing.
TEST_F(EconomyTest, BugsOfThePreviousWareCountUntilTheCrack) {
    Game.Fame = 200;
    Game.Bugs = 35; // left by the last ware
    Game.Stock[0] = StockItem{PString("Dark Mutants VII"), 150, false};
    for (std::size_t s = 1; s < 5; ++s) Game.Stock[s] = StockItem{PString("Sick Gay I"), 50, false};
    // The slot key must be waiting before VisitShop asks for it.
    scripted::PressKey(Key1);
    VisitShop();
    ASSERT_TRUE(Game.HaveWare);
    ASSERT_EQ(Game.Bugs, 35);
    ForceUnlucky();
    UploadWare();
    EXPECT_EQ(BottomRows(),
              Shown({"...", "Lahjoitetaan warezia...", "WareQuality: 1.88pts, WareTime: 0:0 h:min",
                     "yA fuKKin LAMeR! yA aRe sElllin' somE pRotEcTED wARE!",
                     Cp("Famesi VÄHENI 50 pistettä!"_cp)}));
    EXPECT_EQ(Game.WareHours, 1);
    EXPECT_EQ(Game.Fame, 150);
    EXPECT_FALSE(Game.UploadPaid);
    EXPECT_EQ(Game.Money, 350);
}

// A lame sale takes 100 from the police distance, which here lands exactly on 0 and ends the game.
// Losing 40 from a fame of 10 stops at 0, and the line about being a lamer again replaces the one
// that gives the loss in points.
TEST_F(EconomyTest, LameSaleCanLetThePoliceCatchThePlayer) {
    Game.Fame = 10;
    Game.PoliceDistance = 100;
    Hold(100, 40, 0, 0, false);
    ForceLucky(); // at exactly 100 no feeling shows whatever the draw
    SellWare();
    EXPECT_EQ(Game.PoliceDistance, 0);
    EXPECT_TRUE(Game.GameOver);
    // The sale still ends as usual.
    EXPECT_EQ(Game.WareHours, 1);
    EXPECT_TRUE(Game.HaveWare);
    EXPECT_EQ(Game.Fame, 0);
    EXPECT_EQ(BottomRows(),
              Shown({"...", Cp(Selling), "WareQuality: 1.11pts, WareTime: 0:0 h:min",
                     "yOu sEll LAMEWaREz! pHuk!", Cp("Tunnet itsesi jälleen lameriksi."_cp), ""}));
}

// Each sum is clamped at the largest 32-bit value instead of wrapping to a negative one. The sale
// would add 7500 markkaa, 80 fame and 100 police distance, each more than the room left for it.
TEST_F(EconomyTest, PayoutsStopAtTheLargestMoney) {
    Game.Money = MaxLong - 100;
    Game.Fame = MaxLong - 10;
    Game.PoliceDistance = MaxLong - 50;
    Hold(250, 0, 0, 0, false);
    ForceUnlucky();
    SellWare();
    EXPECT_EQ(Game.Money, MaxLong);
    EXPECT_EQ(Game.Fame, MaxLong);
    EXPECT_EQ(Game.PoliceDistance, MaxLong);

    // The sale took the ware, so it is set up again. A 300 markkaa donation fits below the limit
    // here; the next one, starting from 299 below, would pass it by a single markka and is
    // clamped.
    Game.Money = MaxLong - 400;
    Hold(250, 0, 0, 0, false);
    Game.UploadPaid = false;
    UploadWare();
    EXPECT_EQ(Game.Money, MaxLong - 100);
    Game.Money = MaxLong - 299;
    Hold(250, 0, 0, 0, false);
    // The upload just made was paid, and a second one would be refused while this flag is set.
    Game.UploadPaid = false;
    UploadWare();
    EXPECT_EQ(Game.Money, MaxLong);
}

// ---- uploading --------------------------------------------------------------------------------

struct UploadCase {
    const char *Name;
    std::int32_t Price, Bugs, Hours, Minutes;
    bool Lucky;
    std::string Quality;
    std::string Verdict;
    std::int32_t FameAfter, PoliceAfter; // from 100 and 3000
    bool Fresh;
    std::string Paid; // empty: no donation
    std::int32_t MoneyGain;
};

// The site's verdicts.
const std::string TradeOld = "yOuR wAREZ is FUKkIn aNziENTZ!";
const std::string TradeLame = "yOu tRaDE LAMEWaREz! pHuk!";
const std::string TradeFresh = "hEY! yA tRaDE fRESH wAREz!";

// Age is judged first: from 1000 minutes the ware is old, whatever its quality. Below that,
// quality under 1.4 is lame and the rest is fresh. A donation is quality x 12, so 1.875 gives
// 22.5, and 23 is added to the money. Fresh uploads are paid on any draw; old and lame ones only
// when the donation draw is 0.
const std::vector<UploadCase> UploadCases{
    {"fresh pays on any draw", 250, 0, 1, 0, false, "25.00", TradeFresh, 150, 3025, true, "300.0", 300},
    {"999 minutes", 250, 0, 16, 39, false, "25.00", TradeFresh, 150, 3025, true, "300.0", 300},
    {"1000 minutes", 250, 0, 16, 40, false, "25.00", TradeOld, 50, 3000, false, "", 0},
    {"1000 minutes, lucky", 250, 0, 16, 40, true, "25.00", TradeOld, 50, 3000, false, "300.0", 300},
    {"1000 minutes, uncarried", 250, 0, 0, 1000, false, "25.00", TradeOld, 50, 3000, false, "", 0},
    {"half rounds up", 150, 35, 0, 0, false, "1.88", TradeFresh, 150, 3025, true, "22.5", 23},
    {"quality exactly 1.4", 14, 0, 0, 0, false, "1.40", TradeFresh, 150, 3025, true, "16.8", 17},
    {"quality 1.3", 13, 0, 0, 0, false, "1.30", TradeLame, 50, 2975, false, "", 0},
    {"quality 1.3, lucky", 13, 0, 0, 0, true, "1.30", TradeLame, 50, 2975, false, "15.6", 16},
    {"old before lame", 13, 0, 20, 0, false, "1.30", TradeOld, 50, 3000, false, "", 0},
    // A payout under 10 markkaa fills its three places without a pad.
    {"under 10 markkaa", 7, 0, 0, 0, true, "0.70", TradeLame, 50, 2975, false, "8.4", 8},
};

class EconomyUpload : public EconomyTest, public testing::WithParamInterface<UploadCase> {};

TEST_P(EconomyUpload, PaysAndRatesAsTheWareStands) {
    const UploadCase &c = GetParam();
    Game.Money = 1000;
    Game.Fame = 100;
    // Starting from the opposite value makes the test fail if the upload leaves the flag
    // untouched.
    Game.UploadFresh = !c.Fresh; // the upload sets it afresh
    Hold(c.Price, c.Bugs, c.Hours, c.Minutes, false);
    if (c.Lucky) {
        ForceLucky();
    } else {
        ForceUnlucky();
    }
    UploadWare();
    EXPECT_TRUE(Game.HaveWare);
    EXPECT_EQ(Game.UploadFresh, c.Fresh);
    // Payment and freshness are separate results: an old or lame upload with a lucky draw is paid
    // while UploadFresh stays false.
    EXPECT_EQ(Game.UploadPaid, !c.Paid.empty());
    EXPECT_EQ(Game.Fame, c.FameAfter);
    EXPECT_EQ(Game.PoliceDistance, c.PoliceAfter);
    EXPECT_EQ(Game.Money, 1000 + c.MoneyGain);
    EXPECT_EQ(Game.WareHours, c.Hours + 1);
    EXPECT_EQ(Game.WareTime, c.Hours * 60.0 + c.Minutes);
    std::vector<std::string> lines{"...", "Lahjoitetaan warezia...",
                                   "WareQuality: " + c.Quality + "pts, WareTime: " + std::to_string(c.Hours) +
                                       ":" + std::to_string(c.Minutes) + " h:min",
                                   c.Verdict};
    // The fame change follows freshness, not payment, so a lucky old upload still loses 50.
    lines.push_back(c.Fresh ? Cp("Famesi NOUSI 50 pistettä!"_cp) : Cp("Famesi VÄHENI 50 pistettä!"_cp));
    lines.push_back(c.Paid.empty() ? Cp("Kukaan ei ikävä kyllä lahjoittanut sinulle mitään."_cp)
                                   : "Sait rahaa " + c.Paid + " markkaa!");
    lines.push_back("");
    EXPECT_EQ(BottomRows(), Shown(lines));
}

INSTANTIATE_TEST_SUITE_P(Economy, EconomyUpload, testing::ValuesIn(UploadCases), CaseName);

struct UploadDrawCase {
    const char *Name;
    std::int32_t Minutes;
    std::vector<std::int32_t> Draws;
    bool Paid;
};

// Colours of "...", the upload line, the rating, the verdict and the fame message come first;
// a fresh upload then draws for the feeling (9: none). A value of 7 or more anywhere but at the
// donation draw would be refused as a colour.
const std::vector<UploadDrawCase> UploadDrawCases{
    {"old, draw 0 pays", 1000, {6, 6, 6, 6, 6, 0, 6, 6}, true},
    {"old, draw 1 does not", 1000, {6, 6, 6, 6, 6, 1, 6, 6}, false},
    {"old, draw 15 does not", 1000, {6, 6, 6, 6, 6, 15, 6, 6}, false},
    {"fresh pays whatever the draw, but it is made", 0, {6, 6, 6, 6, 6, 9, 15, 6, 6}, true},
};

class EconomyUploadDraw : public EconomyTest, public testing::WithParamInterface<UploadDrawCase> {};

// The place of each draw matters as much as its value: one draw added to or dropped from the
// upload shifts the rest, and a different one then decides the donation. An old ware has its
// donation draw sixth; a fresh one has it seventh, after the feeling draw.
TEST_P(EconomyUploadDraw, IsOneOfSixteenInEveryCase) {
    const UploadDrawCase &c = GetParam();
    Game.Fame = 100;
    Hold(250, 0, 0, c.Minutes, false);
    for (std::int32_t d : c.Draws) ForceDraws({d});
    // A marker after the case's own draws. If the upload made fewer draws, Random would return a
    // leftover one below; if it made more, the marker would already be gone.
    ForceDraws({123});
    UploadWare();
    EXPECT_EQ(Game.UploadPaid, c.Paid);
    EXPECT_EQ(Random(1000), 123); // every forced draw was used
}

INSTANTIATE_TEST_SUITE_P(Economy, EconomyUploadDraw, testing::ValuesIn(UploadDrawCases), CaseName);

// The first upload rates 16:40, exactly 1000 minutes, and adds an hour, so the second rates 17:40.
// Fame goes from 100 to 50 to 0, and reaching 0 prints its own line instead of the loss in points.
TEST_F(EconomyTest, UnpaidUploadCanBeRepeated) {
    Game.Fame = 100;
    Hold(250, 0, 16, 40, false);
    ForceUnlucky();
    UploadWare();
    UploadWare();
    EXPECT_FALSE(Game.UploadPaid);
    EXPECT_EQ(Game.WareHours, 18);
    EXPECT_EQ(Game.Fame, 0);
    EXPECT_EQ(BottomRows(),
              Shown({"Lahjoitetaan warezia...", "WareQuality: 25.00pts, WareTime: 17:40 h:min",
                     "yOuR wAREZ is FUKkIn aNziENTZ!", Cp("Tunnet itsesi jälleen lameriksi."_cp),
                     Cp("Kukaan ei ikävä kyllä lahjoittanut sinulle mitään."_cp), ""}));
}

// Follows one ware through a paid upload, a refused second upload and a sale, then buys another.
// UploadPaid outlives the sale and is cleared by the purchase.
TEST_F(EconomyTest, PaidUploadIsRefusedUntilTheNextPurchase) {
    Game.Fame = 120;
    Game.Money = 1000;
    Hold(250, 0, 0, 30, false);
    ForceUnlucky();
    UploadWare();
    ASSERT_TRUE(Game.UploadPaid);
    ASSERT_EQ(Game.Money, 1300);
    ASSERT_EQ(Game.Fame, 170);

    // Again: refused with a loss of fame, and the ware does not age.
    UploadWare();
    EXPECT_EQ(
        BottomRows(),
        Shown({"...", "Lahjoitetaan warezia...", "WareQuality: 25.00pts, WareTime: 0:30 h:min",
               "hEY! yA tRaDE fRESH wAREz!", Cp("Famesi NOUSI 50 pistettä!"_cp), "Sait rahaa 300.0 markkaa!",
               "", Cp("yA lAAAmeR! sÄÄ sAiT jo rAAHHaaa!"_cp), Cp("Famesi VÄHENI 50 pistettä!"_cp)}));
    EXPECT_EQ(Game.Fame, 120);
    EXPECT_EQ(Game.Money, 1300);
    // Still 1 after two uploads: the paid one added its hour, the refused one did not.
    EXPECT_EQ(Game.WareHours, 1);
    EXPECT_TRUE(Game.UploadPaid);
    EXPECT_EQ(Game.PoliceDistance, 3025);

    // The uploaded ware can still be sold, one hour older: 90 minutes is a fresh sale.
    SellWare();
    EXPECT_FALSE(Game.HaveWare);
    EXPECT_EQ(Game.Money, 1300 + 3750);
    EXPECT_TRUE(Game.UploadPaid);

    // A new ware may be uploaded for money again.
    Game.Stock[0] = StockItem{PString("Sick Gay I"), 50, false};
    scripted::PressKey(Key1);
    VisitShop();
    ASSERT_TRUE(Game.HaveWare);
    EXPECT_FALSE(Game.UploadPaid);
    // Clearing the protection by hand keeps the bug count at 0, where a crack would set a new one.
    // The quality is then 50 / 10 = 5, and the donation 5 x 12 = 60.
    Game.WareProtected = false;
    const std::int32_t money = Game.Money;
    UploadWare();
    EXPECT_TRUE(Game.UploadPaid);
    EXPECT_EQ(Game.Money, money + 60);
}

TEST_F(EconomyTest, ProtectedUploadAgesTheWareWithoutTheEmptyRow) {
    Game.Fame = 100;
    Hold(250, 0, 2, 0, true);
    // Even a draw of 0, which pays for an old or lame ware, brings nothing while the protection is
    // on.
    ForceLucky();
    UploadWare();
    EXPECT_EQ(BottomRows(),
              Shown({"...", "Lahjoitetaan warezia...", "WareQuality: 25.00pts, WareTime: 2:0 h:min",
                     "yA fuKKin LAMeR! yA aRe sElllin' somE pRotEcTED wARE!",
                     Cp("Famesi VÄHENI 50 pistettä!"_cp)}));
    EXPECT_EQ(Game.WareHours, 3);
    EXPECT_EQ(Game.Fame, 50);
    EXPECT_FALSE(Game.UploadPaid);
    EXPECT_FALSE(Game.UploadFresh);
    EXPECT_EQ(Game.Money, 500);
    EXPECT_EQ(Game.PoliceDistance, 3000);
}

// ---- a whole game -----------------------------------------------------------------------------

// One step of the script: the key and the draws its command starts with.
struct Step {
    KeyCode Key;
    std::vector<std::int32_t> Draws;
    bool Visit; // the main loop's key 1
};

// The script and its records live at namespace scope because the key observer is a plain function
// without arguments. They outlast a test, so the test clears them before it starts.
std::vector<Step> Script;
std::size_t NextStep = 0;
struct Snapshot {
    std::int32_t Money, Fame, Skill;
};
std::vector<Snapshot> Trace;         // the state at each main-loop key 1
std::vector<std::string> EndingRows; // the BottomArea when the ending waited for its key
bool EndingSeen = false;

// Called for each key the game reads. The draws are queued here, not all at once before the run,
// because messages draw colours in between and would use up values meant for a later command. The
// first read beyond the script is taken as the ending's wait.
void TakeStep() {
    if (NextStep < Script.size()) {
        const Step &step = Script[NextStep];
        for (std::int32_t d : step.Draws) ForceDraws({d});
        if (step.Visit) Trace.push_back({Game.Money, Game.Fame, Game.Skill});
    } else {
        EndingSeen = true;
        EndingRows = BottomRows();
    }
    // Counts past the end of the script too, so the test can tell that exactly one more key was
    // read.
    ++NextStep;
}

// The draws of a restock of five one-word titles at the given price bases (1 to 5).
std::vector<std::int32_t> StockDraws(std::array<int, 5> bases) {
    std::vector<std::int32_t> draws;
    for (int s = 0; s < 5; ++s) {
        for (std::int32_t d : {0, 17 + s, s, bases[static_cast<std::size_t>(s)] - 1}) draws.push_back(d);
    }
    return draws;
}

void Add(KeyCode key, std::vector<std::int32_t> draws = {}) {
    Script.push_back({key, std::move(draws), false});
}
// Queues two keys, the main loop's and the slot's. Only the first is marked as a visit, so Trace
// gets one entry for each purchase, taken before the price is paid. Restock draws go with that
// first key, as the shop refills during the visit.
void Buy(int slot, std::vector<std::int32_t> restock = {}) {
    Script.push_back({Key1, std::move(restock), true});
    // Each slot further adds one to both bytes of the key code, so slot 3 is Key1 + 0x0202.
    Add(static_cast<KeyCode>(Key1 + 0x0101 * (slot - 1)));
}
void Crack() { Add(Key2, {0}); } // the fewest bugs
// Crack, fix and sell in that order: a protected ware can be neither fixed nor sold. At skill 3 a
// ware at 50 takes 20 minutes to crack and 35 x 0.08 = 2.8 hours to fix, 188 minutes in all and
// still within the 220 of a fresh sale.
void SellFresh(int slot, std::vector<std::int32_t> restock = {}) {
    Buy(slot, std::move(restock));
    Crack();
    Add(Key3);
    Add(Key4);
}
// For wares bought only to learn from: the skill is raised by the crack, and the ware is then
// given up for no money.
void CrackAndDump(int slot, std::vector<std::int32_t> restock = {}) {
    Buy(slot, std::move(restock));
    Crack();
    Add(Key6);
}

// Plays 18 purchases chosen so that nearly each dear ware takes two hours or more to crack and
// teaches a level, while the cheap ones earn money and fame. Prices have to grow with the skill,
// since the crack time is price / (50 x skill).
TEST_F(EconomyTest, WholeGameToTheMaster) {
    Script.clear();
    NextStep = 0;
    Trace.clear();
    EndingRows.clear();
    EndingSeen = false;

    Add(0x3920); // the title's key
    // Level 1 (50 to 250): two cracks that teach, then three quick fresh sales.
    Buy(1);
    Crack();   // 2 hours: skill 2
    // 39 bugs at skill 2 cost 0.09 hours each. With the two hours of the crack the ware is 5:31
    // old, still fresh for an upload but past the limit for a sale.
    Add(Key3); // 3.51 hours
    Add(Key5); // a fresh upload: 120 markkaa
    Add(Key4); // too old to sell
    Add(Key6);
    // The upload gave 50 fame and the refused sale took 40. The remaining 10 become 30 markkaa,
    // which brings 520 to the 550 of the second visit.
    Add(Key7);       // the fame for money
    CrackAndDump(2); // skill 3
    SellFresh(3);
    SellFresh(4);
    SellFresh(5);
    // Level 2: cracks that teach up to skill 6, then sales.
    CrackAndDump(1, StockDraws({3, 4, 5, 1, 1})); // 300: skill 4
    CrackAndDump(2);                              // 400: skill 5
    SellFresh(3);                                 // 500: skill 6, 213 minutes
    SellFresh(4);
    SellFresh(5);
    // Level 3.
    SellFresh(1, StockDraws({4, 5, 1, 1, 1})); // 600: skill 7
    SellFresh(2);                              // 750: skill 8
    SellFresh(3);
    SellFresh(4);
    SellFresh(5);
    // Level 4: skill 9 and 10, then the crack that makes the master.
    SellFresh(1, StockDraws({4, 5, 5, 1, 1})); // 800
    SellFresh(2);                              // 1000
    Buy(3);
    Crack();

    scripted::SetKeyObserver(TakeStep);
    // The opening stock: 100, 200 and three at 50.
    for (std::int32_t d : StockDraws({2, 4, 1, 1, 1})) ForceDraws({d});
    for (const Step &step : Script) scripted::PressKey(step.Key);
    scripted::PressKeyAt(0x1C0D, 100000); // the ending's key, long after the story is typed
    const GameResult result = RunGame();
    // Removes the hook so that keys read by later tests do not advance this script.
    scripted::SetKeyObserver(nullptr);

    EXPECT_EQ(result.End, GameEnd::Master);
    EXPECT_EQ(NextStep, Script.size() + 1);
    // Money, fame and skill as each visit begins, before the price is taken. The ninth row, for
    // example, follows the sale of the 500 ware: 1750 - 500 + 50 x 150 = 8750, with fame up 30 and
    // the skill at 6.
    const std::vector<Snapshot> expected{
        {500, 0, 1},     {550, 0, 2},     {350, 0, 3},     {1050, 30, 3},   {1750, 60, 3},   {2450, 90, 3},
        {2150, 90, 4},   {1750, 90, 5},   {8750, 120, 6},  {10150, 150, 6}, {11550, 180, 6}, {19950, 210, 7},
        {30450, 240, 8}, {32550, 270, 8}, {34650, 300, 8}, {36750, 330, 8}, {47950, 360, 9}, {61950, 390, 10},
    };
    // Stops the test on a wrong length, as the loop below indexes both lists.
    ASSERT_EQ(Trace.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(Trace[i].Money, expected[i].Money) << "visit " << i + 1;
        EXPECT_EQ(Trace[i].Fame, expected[i].Fame) << "visit " << i + 1;
        EXPECT_EQ(Trace[i].Skill, expected[i].Skill) << "visit " << i + 1;
    }
    // The last visit began with 61950, and the final ware cost 1000. It was cracked but not sold,
    // so the fame is still 390.
    EXPECT_EQ(Game.Money, 60950);
    EXPECT_EQ(Game.Fame, 390);
    EXPECT_EQ(Game.Skill, 10);
    EXPECT_TRUE(Game.GameOver);
    // The game can also end by the police distance reaching 0; a positive one shows that the crack
    // alone ended it.
    EXPECT_GT(Game.PoliceDistance, 0);

    // The master's story was told and waited for its key.
    ASSERT_TRUE(EndingSeen);
    EXPECT_EQ(EndingRows, (std::vector<std::string>{
                              "vOiCE: Level Of Experience, That No Mortal Has Reached Before!", "",
                              Cp("Elät elämäsi onnellisena loppuun jumalaisena olentona, jolle minkään"_cp),
                              "suojauksen purkaminen ei ole mahdotonta, vaan napinpainallus.", "",
                              "vOiCE: Please press <aNY KeY> to continue."}));

    // The final score: 60950 x 390 / 10 / 10 x 0.54321.
    auto centred = [](int row) {
        std::string s = RowTrimmed(row);
        // A blank row has no such character and find_first_not_of returns npos, which substr would
        // reject with an exception. Taking the smaller of it and the size gives an empty string
        // instead.
        return s.substr(std::min(s.find_first_not_of(' '), s.size()));
    };
    EXPECT_EQ(centred(2), "Rahhaa...........: 60950 markkaa");
    EXPECT_EQ(centred(3), Cp("Kunnia & maine...: 390 pistettä"_cp));
    EXPECT_EQ(centred(4), "Taidot...........: 10 / 10");
    EXPECT_EQ(centred(5), "Yleinen arvosana : 129123.7");
    // RowTrimmed keeps the leading spaces, so the position of the letter in the string is also its
    // screen column.
    EXPECT_EQ(AttrAt(static_cast<int>(RowTrimmed(2).find('R')), 2), 14);
    EXPECT_EQ(centred(0), Banner);
    for (int r : {1, 6}) EXPECT_EQ(RowTrimmed(r), "") << "row " << r;
    EXPECT_EQ(CursorRow, 7);
}

} // namespace
