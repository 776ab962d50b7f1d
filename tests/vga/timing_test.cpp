// The blink and cursor rhythm: 70.086 frames a second, the cursor turning every 8 frames and the
// blink every 16, and the next turn exact to the nanosecond so a front end can sleep until it.
#include "platform/vga/vga_timing.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

constexpr std::int64_t Second = 1'000'000'000;
constexpr std::int64_t Day = 86'400 * Second;

TEST(VgaTiming, FramesRunAt70Point086Hertz) {
    EXPECT_EQ(vga::FrameAt(0), 0);
    EXPECT_EQ(vga::FrameAt(Second), 70);
    EXPECT_EQ(vga::FrameAt(1000 * Second), 70086);
    EXPECT_EQ(vga::FrameAt(vga::PeriodNs), vga::FramesPerPeriod);
    EXPECT_EQ(vga::FrameStart(1), 14'268'061); // 1 / 70.0866 s, rounded up
    EXPECT_EQ(vga::FrameAt(-5 * Second), 0) << "a time before the clock's start is its start";
    // The clock's end neither overflows nor wraps round.
    const std::int64_t last = vga::FrameAt(INT64_MAX);
    EXPECT_GT(last, 0);
    EXPECT_LT(vga::FrameStart(last), INT64_MAX);
    EXPECT_EQ(vga::FrameStart(last + 1000), INT64_MAX);
    EXPECT_EQ(vga::FrameStart(INT64_MAX), INT64_MAX);
}

TEST(VgaTiming, FrameStartIsTheFirstNanosecondOfItsFrame) {
    for (const std::int64_t base :
         {std::int64_t{0}, vga::FramesPerPeriod * 3 - 40, std::int64_t{70} * 86'400 * 365 * 20})
        for (std::int64_t f = base; f < base + 100; ++f) {
            const std::int64_t t = vga::FrameStart(f);
            ASSERT_EQ(vga::FrameAt(t), f) << f;
            if (f > 0) {
                ASSERT_EQ(vga::FrameAt(t - 1), f - 1) << f;
            }
        }
}

TEST(VgaTiming, PhasesFollowTheFrames) {
    const struct {
        std::int64_t Frame;
        bool Blink, Cursor;
    } cases[] = {{0, true, true},   {7, true, true},    {8, true, false},   {15, true, false},
                 {16, false, true}, {24, false, false}, {31, false, false}, {32, true, true},
                 {40, true, false}, {48, false, true}};
    for (const auto &c : cases) {
        const vga::Phases at = vga::PhasesAt(vga::FrameStart(c.Frame));
        EXPECT_EQ(at.BlinkOn, c.Blink) << "frame " << c.Frame;
        EXPECT_EQ(at.CursorOn, c.Cursor) << "frame " << c.Frame;
    }
}

TEST(VgaTiming, NextToggleIsTheFirstChange) {
    const auto same = [](vga::Phases a, vga::Phases b) {
        return a.BlinkOn == b.BlinkOn && a.CursorOn == b.CursorOn;
    };
    for (const std::int64_t base : {std::int64_t{0}, 30 * Day, 20 * 365 * Day}) {
        for (std::int64_t t = base; t < base + 2 * Second; t += 3'456'789) {
            const std::int64_t next = vga::NextToggleAfter(t);
            ASSERT_GT(next, t);
            ASSERT_TRUE(same(vga::PhasesAt(next - 1), vga::PhasesAt(t))) << t;
            ASSERT_FALSE(same(vga::PhasesAt(next), vga::PhasesAt(t))) << t;
            ASSERT_EQ(vga::FrameAt(next) % vga::CursorFrames, 0) << t;
        }
    }
    // From a toggle, the next one is 8 frames on: about 114 ms.
    const std::int64_t toggle = vga::FrameStart(16);
    EXPECT_EQ(vga::NextToggleAfter(toggle), vga::FrameStart(24));
    EXPECT_EQ(vga::NextToggleAfter(toggle - 1), toggle);
    // A frame is 900 x 449 dots at 28.322 MHz.
    EXPECT_NEAR(static_cast<double>(vga::FrameStart(24) - toggle), 8 * 900 * 449 / 28.322e6 * 1e9, 1.0);
}

} // namespace
