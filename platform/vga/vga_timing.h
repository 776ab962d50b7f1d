// The VGA's blink and cursor rhythm as pure functions of a monotonic clock in nanoseconds, so a
// front end asks for the phases of "now" and sleeps until the next change.
#pragma once

#include <cstdint>

namespace vga {

// Mode 3 scans 900 x 449 dots a frame at 28.322 MHz, about 70.086 frames a second: exactly
// 14161 frames every 202.05 s, which keeps the arithmetic in integers.
inline constexpr std::int64_t FramesPerPeriod = 14161;
inline constexpr std::int64_t PeriodNs = 202'050'000'000;

inline constexpr std::int64_t BlinkFrames = 16; // blinking characters shown 16 frames, hidden 16
inline constexpr std::int64_t CursorFrames = 8; // the cursor shown 8 frames, hidden 8

// Whether blinking characters and the cursor are visible.
struct Phases {
    bool BlinkOn = true;
    bool CursorOn = true;
};

// The frame under way at ns (frame 0 starts at 0; a time before 0 counts as 0).
std::int64_t FrameAt(std::int64_t ns);
// The first nanosecond of a frame (INT64_MAX for frames beyond the clock's range).
std::int64_t FrameStart(std::int64_t frame);

Phases PhasesAt(std::int64_t ns);
// The first time after ns at which either phase changes.
std::int64_t NextToggleAfter(std::int64_t ns);

} // namespace vga
