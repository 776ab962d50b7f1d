#include "platform/vga/vga_timing.h"

#include <cstdint>

namespace vga {

// Whole periods first, so neither product can overflow for any time a clock will show.
std::int64_t FrameAt(std::int64_t ns) {
    if (ns < 0) ns = 0;
    return ns / PeriodNs * FramesPerPeriod + ns % PeriodNs * FramesPerPeriod / PeriodNs;
}

std::int64_t FrameStart(std::int64_t frame) {
    if (frame < 0) frame = 0;
    const std::int64_t periods = frame / FramesPerPeriod;
    const std::int64_t rest = (frame % FramesPerPeriod * PeriodNs + FramesPerPeriod - 1) / FramesPerPeriod;
    // Frames past what the clock can count (some 292 years) start at its end.
    if (periods > (INT64_MAX - rest) / PeriodNs) return INT64_MAX;
    return periods * PeriodNs + rest;
}

Phases PhasesAt(std::int64_t ns) {
    const std::int64_t frame = FrameAt(ns);
    return {frame / BlinkFrames % 2 == 0, frame / CursorFrames % 2 == 0};
}

// The blink turns on a multiple of the cursor's turns, so the cursor's turns are all of them.
static_assert(BlinkFrames % CursorFrames == 0);
std::int64_t NextToggleAfter(std::int64_t ns) {
    return FrameStart((FrameAt(ns) / CursorFrames + 1) * CursorFrames);
}

} // namespace vga
