// Fame up and down, and the police pursuit with its chance feelings.
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "game/commands.h"
#include "game/random.h"
#include "platform/platform.h"
#include "tests/support.h"

namespace {

// The ceiling for both fame and police distance: the tests below start close to it to show that a
// sum stops there and does not wrap.
constexpr std::int32_t MaxLong = std::numeric_limits<std::int32_t>::max();

std::string Relief() { return Cp("Sinulle tuli yhtäkkiä oudon helpottunut olo..."_cp); }
std::string Pressure() { return "Kummallinen painostava tunne masentaa sinua..."; }

// The rows of the BottomArea that hold text, oldest first.
std::vector<std::string> Messages() {
    // Blank rows are skipped, so comparing the result with a one-element vector proves that
    // exactly one row of text was printed, but not on which row it stands.
    std::vector<std::string> rows;
    for (int r = 19; r <= 24; ++r)
        if (!RowTrimmed(r).empty()) rows.push_back(RowTrimmed(r));
    return rows;
}

class FamePoliceTest : public GameTest {
  protected:
    void SetUp() override {
        // The base set-up runs first and the start values go on top; each test then overwrites
        // just the fields it depends on.
        GameTest::SetUp();
        SetStartValues();
    }
};

TEST_F(FamePoliceTest, FameUpRaisesWithItsMessage) {
    Game.Fame = 7;
    FameUp(30);
    EXPECT_EQ(Game.Fame, 37);
    EXPECT_EQ(Messages(), std::vector<std::string>{Cp("Famesi NOUSI 30 pistettä!"_cp)});
    // No upper limit but the largest value.
    Game.Fame = MaxLong - 20;
    // The sum would pass the largest value by 60, so the fame stops at the limit while the message
    // still names the full 80.
    FameUp(80);
    EXPECT_EQ(Game.Fame, MaxLong);
    // The first message is still on the screen, so only the newest row is compared here.
    EXPECT_EQ(RowTrimmed(24), Cp("Famesi NOUSI 80 pistettä!"_cp));
}

struct FameDownCase {
    std::int32_t Fame;
    std::int16_t Amount;
    std::int32_t After;
    std::string Message;
};

// The message depends on the fame before and after: 41 - 40 leaves 1 and reports the loss, 40 - 40
// and 1 - 50 both end at 0 with the lamer text, and a fame already 0 stays there and earns the
// mocking text.
const std::vector<FameDownCase> FameDownCases{
    {41, 40, 1, Cp("Famesi VÄHENI 40 pistettä!"_cp)},
    {40, 40, 0, Cp("Tunnet itsesi jälleen lameriksi."_cp)},
    {1, 50, 0, Cp("Tunnet itsesi jälleen lameriksi."_cp)},
    {0, 40, 0, Cp("lllAmer! kUinKa aLaS sInÄ vOiTKaaN mEnnÄ?"_cp)},
    {MaxLong, 50, MaxLong - 50, Cp("Famesi VÄHENI 50 pistettä!"_cp)},
};

std::string NameOf(const FameDownCase &c) {
    return "Fame" + std::to_string(c.Fame) + "Less" + std::to_string(c.Amount);
}

class FameDownTest : public FamePoliceTest, public testing::WithParamInterface<FameDownCase> {};

TEST_P(FameDownTest, NeverGoesBelowZero) {
    const FameDownCase &c = GetParam();
    Game.Fame = c.Fame;
    FameDown(c.Amount);
    EXPECT_EQ(Game.Fame, c.After) << c.Fame << " - " << c.Amount;
    EXPECT_EQ(Messages(), std::vector<std::string>{c.Message}) << c.Fame << " - " << c.Amount;
}

INSTANTIATE_TEST_SUITE_P(FamePolice, FameDownTest, testing::ValuesIn(FameDownCases), CaseName);

struct CloserCase {
    std::int32_t Distance;
    std::int16_t Amount;
    std::int32_t After;
    bool Caught;
};

// The pursuit ends when the amount reaches the distance: 101 - 100 leaves 1 and play goes on, 100
// - 100 is a catch, and 20 - 25 is stored as 0, not -5.
const std::vector<CloserCase> CloserCases{{100, 100, 0, true}, {101, 100, 1, false},    {1, 1, 0, true},
                                          {2, 1, 1, false},    {3000, 25, 2975, false}, {20, 25, 0, true}};

std::string NameOf(const CloserCase &c) {
    return "Distance" + std::to_string(c.Distance) + "Less" + std::to_string(c.Amount);
}

class PoliceCloserTest : public FamePoliceTest, public testing::WithParamInterface<CloserCase> {};

TEST_P(PoliceCloserTest, CatchesAtTheAmount) {
    const CloserCase &c = GetParam();
    Game.PoliceDistance = c.Distance;
    // A draw of 9 brings no feeling. Several rows start below 100, where a low draw would print
    // the pressure text and break the check for an empty message area.
    ForceDraws({9});
    PoliceCloser(c.Amount);
    EXPECT_EQ(Game.PoliceDistance, c.After) << c.Distance << " - " << c.Amount;
    EXPECT_EQ(Game.GameOver, c.Caught) << c.Distance << " - " << c.Amount;
    EXPECT_TRUE(Messages().empty());
}

INSTANTIATE_TEST_SUITE_P(FamePolice, PoliceCloserTest, testing::ValuesIn(CloserCases), CaseName);

TEST_F(FamePoliceTest, PoliceAwayAddsUpToTheLargestValue) {
    Game.PoliceDistance = 50;
    PoliceAway(100);
    EXPECT_EQ(Game.PoliceDistance, 150);
    Game.PoliceDistance = MaxLong - 10;
    PoliceAway(25);
    // Adding 25 to a distance 10 short of the limit stops at the limit.
    EXPECT_EQ(Game.PoliceDistance, MaxLong);
    EXPECT_FALSE(Game.GameOver);
}

struct FeelingCase {
    bool Away; // PoliceAway, else PoliceCloser
    std::int32_t Distance;
    std::int16_t Amount;
    std::int32_t Draw;
    bool Felt;
};

// Both conditions are tested at their edges. Draws up to 4 bring the feeling and 5 does not;
// moving away needs a distance above 100, coming closer one below 100, so exactly 100 is silent
// both ways. The distance that counts is the one before the move.
const std::vector<FeelingCase> FeelingCases{
    {true, 101, 50, 4, true},   {true, 101, 50, 5, false},  {true, 100, 50, 0, false},
    {true, 3000, 25, 0, true},  {true, 3000, 25, 9, false}, {true, 80, 50, 0, false}, // 130 after
    {false, 99, 1, 4, true},    {false, 99, 1, 5, false},   {false, 100, 1, 0, false},
    {false, 120, 30, 0, false}, // 90 after, but it looks before
    {false, 50, 100, 0, true},  // caught, and the feeling still comes
    {false, 99, 100, 4, true},
};

std::string NameOf(const FeelingCase &c) {
    // Direction and draw belong in the name because rows can share the same distance and amount.
    return (c.Away ? "Away" : "Closer") + std::to_string(c.Distance) + "By" + std::to_string(c.Amount) +
           "Draw" + std::to_string(c.Draw);
}

class PoliceFeelingTest : public FamePoliceTest, public testing::WithParamInterface<FeelingCase> {};

TEST_P(PoliceFeelingTest, NeedsTheDrawAndADistanceBeyondOneHundred) {
    const FeelingCase &c = GetParam();
    Game.PoliceDistance = c.Distance;
    ForceDraws({c.Draw});
    if (c.Away) {
        PoliceAway(c.Amount);
    } else {
        PoliceCloser(c.Amount);
    }
    if (c.Felt) {
        EXPECT_EQ(Messages(), std::vector<std::string>{c.Away ? Relief() : Pressure()});
    } else {
        EXPECT_TRUE(Messages().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(FamePolice, PoliceFeelingTest, testing::ValuesIn(FeelingCases), CaseName);

TEST_F(FamePoliceTest, DrawIsMadeOnEveryCall) {
    // Far away, near and caught: each call takes its draw even when no feeling can come, so the
    // second value is the one the next call sees.
    Game.PoliceDistance = 3000;
    // At 3000 the pressure cannot come, so the 2 must be used up silently and the call at 50 gets
    // the 8. Were the first draw skipped, the second call would see the 2 and print the text.
    ForceDraws({2, 8});
    PoliceCloser(1);
    Game.PoliceDistance = 50;
    PoliceCloser(1);
    EXPECT_TRUE(Messages().empty());

    Game.PoliceDistance = 50;
    // The same check mirrored: for moving away, 50 is the silent distance and 3000 the one where a
    // leftover 2 would show.
    ForceDraws({2, 8});
    PoliceAway(1);
    Game.PoliceDistance = 3000;
    PoliceAway(1);
    EXPECT_TRUE(Messages().empty());

    Game.PoliceDistance = 100;
    // At exactly 100 the catching call has no feeling to give but still takes the 1, leaving the 7
    // for the call after it.
    ForceDraws({1, 7});
    PoliceCloser(100);
    ASSERT_TRUE(Game.GameOver);
    Game.PoliceDistance = 50;
    PoliceCloser(1);
    EXPECT_TRUE(Messages().empty());
    // The distance keeps falling even after the game is over.
    EXPECT_EQ(Game.PoliceDistance, 49);
}

TEST_F(FamePoliceTest, FameProceduresDrawNothingOfTheirOwn) {
    // Only the message's colour is drawn: with the fame at 41, 40 and 0, and after a rise.
    Game.Fame = 41;
    // One 6 for each of the four messages, then a 3 as the marker that must be left over.
    ForceDraws({6, 6, 6, 6, 3});
    // The three calls go through the three outcomes in turn: 41 to 1, 1 to 0, and 0 staying at 0.
    FameDown(40);
    FameDown(40);
    FameDown(40);
    FameUp(10);
    // An extra draw in any call would have used up the 3, and a missing one would leave a 6 here.
    EXPECT_EQ(Random(1000000), 3);
    EXPECT_EQ(Game.Fame, 10);
}

} // namespace
