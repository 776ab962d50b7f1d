// The tick counter and the waits built on it. The handler advances only the low 16 bits of the
// count, so limits of 65535 and more are never passed and only a key ends such a wait.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>

#include "screen/keyboard.h"
#include "tests/support.h"
#include "timer/tick_timer.h"

namespace {

constexpr KeyCode KeyA = 0x611E;

class TimerTest : public GameTest {};

TEST_F(TimerTest, HandlerAdvancesOnlyTheLowHalf) {
    struct Case {
        std::uint32_t Before;
        std::uint32_t After;
    };
    for (Case c :
         {Case{0, 1}, Case{200, 201}, Case{0xFFFE, 0xFFFF}, Case{0xFFFF, 0}, Case{0x0001FFFF, 0x00010000},
          Case{0x00012345, 0x00012346}, Case{0xFFFFFFFF, 0xFFFF0000}}) {
        SCOPED_TRACE(testing::Message() << std::hex << c.Before);
        TickCount = static_cast<std::int32_t>(c.Before);
        TickHandler();
        EXPECT_EQ(static_cast<std::uint32_t>(TickCount), c.After);
    }
}

TEST_F(TimerTest, InstalledHandlerCountsEveryTickUntilRemoved) {
    EXPECT_FALSE(TickHandlerInstalled());
    InstallTickHandler();
    EXPECT_TRUE(TickHandlerInstalled());
    WaitForTicksAbove(17);
    EXPECT_EQ(scripted::Now(), 18u); // about one second
    EXPECT_EQ(TickCount, 18);
    TickCount = 0;
    WaitForTicksAbove(0);
    EXPECT_EQ(TickCount, 1);
    RemoveTickHandler();
    EXPECT_FALSE(TickHandlerInstalled());
    EXPECT_TRUE(scripted::StdoutLines().empty()); // the clock was restored
}

// Both waits, with no key: a count that starts exactly at its limit still needs one more tick.
struct AboveCase {
    std::int32_t Start;
    std::int32_t Limit;
    std::uint64_t Ticks; // how long the wait lasts with no key
};

std::string NameOf(const AboveCase &c) {
    const auto number = [](std::int32_t n) {
        return n < 0 ? "Minus" + std::to_string(-n) : std::to_string(n);
    };
    return "From" + number(c.Start) + "Above" + number(c.Limit);
}

// With true, WaitForTicksAbove; with false, WaitForKeyOrTicksAbove.
class TimerWait : public TimerTest, public testing::WithParamInterface<std::tuple<bool, AboveCase>> {};

TEST_P(TimerWait, LastsUntilTheCountIsAboveTheLimit) {
    const auto [ticksOnly, c] = GetParam();
    InstallTickHandler();
    TickCount = c.Start;
    (ticksOnly ? WaitForTicksAbove : WaitForKeyOrTicksAbove)(c.Limit);
    EXPECT_EQ(scripted::Now(), c.Ticks);
    EXPECT_EQ(TickCount, c.Ticks == 0 ? c.Start : c.Limit + 1);
}

std::string WaitName(const testing::TestParamInfo<std::tuple<bool, AboveCase>> &info) {
    return (std::get<0>(info.param) ? "TicksOnly" : "KeyOrTicks") + NameOf(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Timer, TimerWait,
                         testing::Combine(testing::Bool(),
                                          testing::Values(AboveCase{0, 10, 11}, AboveCase{5, 10, 6},
                                                          AboveCase{10, 10, 1}, AboveCase{0, 200, 201},
                                                          AboveCase{200, 200, 1}, AboveCase{0, 65534, 65535},
                                                          AboveCase{65534, 65534, 1}, AboveCase{11, 10, 0},
                                                          AboveCase{0, -1, 0})),
                         WaitName);

// Readers compare the whole 32-bit count: with the high half set, a limit just above it is
// passed like any other once the low half has counted far enough.
TEST_F(TimerTest, WaitForKeyOrTicksAboveComparesTheWholeCount) {
    InstallTickHandler();
    TickCount = 0x00010000;
    try {
        WaitForKeyOrTicksAbove(0x00010005);
    } catch (const scripted::ScriptEnded &) {
        ADD_FAILURE() << "waited for a key although the count passes the limit after six ticks";
    }
    EXPECT_EQ(scripted::Now(), 6u);
    EXPECT_EQ(TickCount, 0x00010006);
}

TEST_F(TimerTest, WaitForKeyOrTicksAboveEndsOnAKeyAndLeavesIt) {
    InstallTickHandler();
    scripted::PressKey(KeyA);
    WaitForKeyOrTicksAbove(200);
    EXPECT_EQ(scripted::Now(), 0u);

    ZeroProgramState();
    scripted::Reset();
    InstallTickHandler();
    scripted::PressKeyAt(KeyA, 50);
    WaitForKeyOrTicksAbove(200);
    EXPECT_EQ(scripted::Now(), 50u);
    EXPECT_TRUE(KeyWaiting());

    // A limit the 16-bit count never passes: the count wraps and the wait goes on until the key.
    ZeroProgramState();
    scripted::Reset();
    InstallTickHandler();
    TickCount = 0;
    scripted::PressKeyAt(KeyA, 70000);
    WaitForKeyOrTicksAbove(65535);
    EXPECT_EQ(scripted::Now(), 70000u);
    EXPECT_EQ(TickCount, 70000 - 65536);
    EXPECT_EQ(ReadKeyWord(), KeyA);
    EXPECT_THROW(WaitForKeyOrTicksAbove(65535), scripted::ScriptEnded);
}

// A tick that falls due while the game reads the keyboard, right after the count was tested:
// the wait's deadline was taken from that count, so the wait ends at once instead of waiting
// for a key (the police step never came while no key was pressed), and the count passes its
// limit by exactly one, not two.
class TimerTickDuringRead : public TimerTest, public testing::WithParamInterface<std::int32_t> {};

TEST_P(TimerTickDuringRead, NeitherStallsNorDoublesTheWait) {
    scripted::SetTicksPerPoll(1);
    InstallTickHandler();
    TickCount = GetParam();
    try {
        WaitForKeyOrTicksAbove(200);
    } catch (const scripted::ScriptEnded &) {
        ADD_FAILURE() << "the wait waited for a key that never comes";
    }
    EXPECT_EQ(TickCount, 201);
}

INSTANTIATE_TEST_SUITE_P(Timer, TimerTickDuringRead, testing::Values(0, 199, 200),
                         [](const testing::TestParamInfo<std::int32_t> &p) {
                             return "From" + std::to_string(p.param);
                         });

TEST_F(TimerTest, WaitForTicksAboveIgnoresKeys) {
    InstallTickHandler();
    scripted::PressKey(KeyA);
    WaitForTicksAbove(3);
    EXPECT_EQ(scripted::Now(), 4u);
    EXPECT_EQ(ReadKeyWord(), KeyA);
}

} // namespace
