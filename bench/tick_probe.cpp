// The tick clock of the terminal platform against the monotonic clock. It waits as the main loop
// does (WaitForKeyOrTicksAbove, TickCount back to 0 at each step) and notes when each step
// comes; at the end it compares the ticks delivered with the ticks the clock says are due.
// Built twice, on our platform and on the busy-polling baseline.
//
//   zoltari_tick_probe [seconds (default 600)] [ticks per step (default 201, the pressure step)]
//
// Prints one line: TICKS key=value ... (times in microseconds).
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/common/frontend.h"
#include "platform/common/tick_clock.h"
#include "screen/keyboard.h"
#include "timer/tick_timer.h"

namespace {

std::uint64_t Delivered = 0; // ticks counted into TickCount, over all its resets

using frontend::NowNs;

// The ticks the clock says have fallen due `elapsed` ns after the start.
std::int64_t TicksDue(std::int64_t elapsed) { return static_cast<std::int64_t>(tickclock::TicksAt(elapsed)); }

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

} // namespace

int main(int argc, char **argv) {
    double seconds = argc > 1 ? std::atof(argv[1]) : 600;
    long step = argc > 2 ? std::atol(argv[2]) : 201;
    if (seconds <= 0 || step < 2 || step > 30000) {
        std::fputs("usage: zoltari_tick_probe [seconds] [ticks per step, 2..30000]\n", stderr);
        return 2;
    }
    auto limit = static_cast<std::int32_t>(step - 1);
    const auto duration = static_cast<std::int64_t>(seconds * 1e9);

    ZeroTickState();
    const std::int64_t epoch = NowNs();
    InstallTickHandler();

    std::vector<double> late;           // each step after its tick's moment, us
    double worstInterval = 0;           // the largest |interval - step's nominal length|, us
    std::int64_t worstDrift = 0;        // the largest |delivered - due| seen at a step
    std::uint64_t steps = 0, wrong = 0; // steps, and steps not on a multiple of `step` ticks
    std::int64_t previous = epoch;
    const double nominal = static_cast<double>(step) * 65536e6 / 1193182.0;
    for (;;) {
        if (TickCount > limit) {
            std::int64_t now = NowNs();
            ++steps;
            Delivered += static_cast<std::uint64_t>(TickCount);
            TickCount = 0;
            if (Delivered != steps * static_cast<std::uint64_t>(step)) ++wrong;
            std::int64_t due = epoch + tickclock::TickOffsetNs(steps * static_cast<std::uint64_t>(step));
            late.push_back(static_cast<double>(now - due) / 1e3);
            if (steps > 1)
                worstInterval =
                    std::max(worstInterval, std::abs(static_cast<double>(now - previous) / 1e3 - nominal));
            previous = now;
            std::int64_t drift = static_cast<std::int64_t>(Delivered) - TicksDue(now - epoch);
            worstDrift = std::max(worstDrift, std::abs(drift));
        }
        if (NowNs() - epoch >= duration) break;
        WaitForKeyOrTicksAbove(limit);
    }
    SyncTicks(); // counts what fell due since the last pass
    std::int64_t end = NowNs();
    Delivered += static_cast<std::uint64_t>(TickCount);
    std::int64_t due = TicksDue(end - epoch);
    RemoveTickHandler();
    std::printf("TICKS seconds=%.3f delivered=%" PRIu64 " due=%" PRId64 " drift=%" PRId64
                " worst_drift=%" PRId64 " steps=%" PRIu64 " step_ticks=%ld wrong_steps=%" PRIu64
                " late_p50=%.1f late_max=%.1f interval_err_max=%.1f\n",
                static_cast<double>(end - epoch) / 1e9, Delivered, due,
                static_cast<std::int64_t>(Delivered) - due,
                std::max(worstDrift, std::abs(static_cast<std::int64_t>(Delivered) - due)), steps, step,
                wrong, Percentile(late, 0.5),
                late.empty() ? 0.0 : *std::max_element(late.begin(), late.end()), worstInterval);
    std::fflush(stdout);
    return 0;
}
