// The seam's contract, run against every platform (each test binary links one platform and its
// rig): keys come in order and a look does not take them, a wait ends at its deadline tick or on
// a key, the game's count neither loses nor doubles a tick across waits, the pause stops the
// clock, and the seed is the one asked for.
#include <gtest/gtest.h>

#include <vector>

#include "game/random.h"
#include "platform/platform.h"
#include "screen/keyboard.h"
#include "tests/contract/seam_rig.h"
#include "timer/tick_timer.h"

namespace {

class Seam : public testing::Test {
  protected:
    static void SetUpTestSuite() { rig::Start(); }

    void SetUp() override {
        while (KeyWaiting()) ReadKeyWord(); // nothing left over from the test before
        ZeroTickState();
        InstallTickHandler();
    }
};

TEST_F(Seam, KeysComeInOrderAndALookTakesNothing) {
    rig::Type("abc");
    std::vector<KeyCode> got;
    EXPECT_TRUE(KeyWaiting());
    EXPECT_TRUE(KeyWaiting()); // the same answer, nothing taken
    while (got.size() < 3) got.push_back(ReadKeyWord());
    EXPECT_EQ(got, (std::vector<KeyCode>{rig::KeyOf('a'), rig::KeyOf('b'), rig::KeyOf('c')}));
    EXPECT_FALSE(KeyWaiting());
}

TEST_F(Seam, AWaitEndsAtItsDeadlineTick) {
    for (std::uint64_t ahead : {1u, 3u, 10u}) {
        std::uint64_t deadline = platform::ElapsedTicks() + ahead;
        platform::Wait(deadline, false);
        std::uint64_t now = platform::ElapsedTicks();
        EXPECT_GE(now, deadline) << ahead;
        EXPECT_LE(now, deadline + rig::Slack()) << ahead;
    }
}

TEST_F(Seam, AWaitForAKeyEndsOnTheKeyBeforeItsDeadline) {
    std::uint64_t deadline = platform::ElapsedTicks() + 60; // some three seconds
    rig::Type("1", 100);
    WaitForKeyOrTicksAbove(1000);
    EXPECT_LT(platform::ElapsedTicks(), deadline);
    ASSERT_TRUE(KeyWaiting());
    EXPECT_EQ(ReadKeyWord(), rig::KeyOf('1'));
}

TEST_F(Seam, AKeyDoesNotEndAWaitForTicks) {
    rig::Type("5", 20);
    WaitForTicksAbove(4);
    EXPECT_GE(TickCount, 5);
    EXPECT_LE(static_cast<std::uint64_t>(TickCount), 5 + rig::Slack());
    EXPECT_EQ(ReadKeyWord(), rig::KeyOf('5'));
}

// The game counts every tick of the platform's clock once: after waits of every kind, with the
// count set back to 0 as the game's readers do, the ticks counted add up to the clock's.
TEST_F(Seam, NoTickIsLostOrCountedTwiceAcrossWaits) {
    std::uint64_t counted = 0;
    for (std::int32_t limit : {0, 2, 5, 1, 7}) {
        WaitForTicksAbove(limit);
        // The wait ended on the tick that passed the limit, or as late as the clock allows.
        EXPECT_GE(TickCount, limit + 1) << limit;
        EXPECT_LE(static_cast<std::uint64_t>(TickCount), limit + 1 + rig::Slack()) << limit;
        counted += static_cast<std::uint64_t>(TickCount);
        TickCount = 0;
        WaitForKeyOrTicksAbove(limit);
        counted += static_cast<std::uint64_t>(TickCount);
        TickCount = 0;
    }
    // The last count is taken between these two looks at the clock (the same tick on a virtual one).
    const std::uint64_t before = platform::ElapsedTicks();
    SyncTicks();
    const std::uint64_t after = platform::ElapsedTicks();
    counted += static_cast<std::uint64_t>(TickCount);
    EXPECT_GE(counted, before);
    EXPECT_LE(counted, after);
}

TEST_F(Seam, ThePauseStopsTheClockAndDropsTheKeysTypedMeanwhile) {
    std::uint64_t before = platform::ElapsedTicks();
    if (!rig::Pause(true)) GTEST_SKIP() << "this platform has no pause";
    EXPECT_FALSE(KeyWaiting()); // the platform sees the pause here
    std::uint64_t paused = platform::ElapsedTicks();
    EXPECT_LE(paused, before + rig::Slack());
    rig::Type("a"); // where the player cannot see what it would do
    // Nothing may happen now: time for the key to come through and for ticks to fall due, were
    // the clock running.
    rig::LetTimePass(300);
    EXPECT_FALSE(KeyWaiting());
    EXPECT_EQ(platform::ElapsedTicks(), paused);
    rig::Pause(false);
    EXPECT_FALSE(KeyWaiting());
    std::uint64_t after = platform::ElapsedTicks();
    EXPECT_LE(after, paused + rig::Slack());
    platform::Wait(after + 2, false);
    EXPECT_GE(platform::ElapsedTicks(), after + 2);
}

TEST_F(Seam, TheSeedGivesTheSameDraws) {
    EXPECT_EQ(platform::RandomSeed(), 42u);
    Randomize(platform::RandomSeed());
    std::vector<std::int32_t> first;
    for (int i = 0; i < 8; ++i) first.push_back(Random(1000));
    // The same seed on any platform gives these numbers: the draws are the game's own.
    Randomize(42);
    std::vector<std::int32_t> again;
    for (int i = 0; i < 8; ++i) again.push_back(Random(1000));
    EXPECT_EQ(first, again);
}

} // namespace
