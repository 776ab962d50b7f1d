// The PC timer's rate, 1193182 / 65536 ticks a second, on a monotonic clock in nanoseconds, with
// pauses (a suspended game, a screen too small to show it) left out. Every front end that runs
// on real time uses it; tick n falls n * 65536 / 1193182 s after the start, computed afresh for
// every tick so that no rounding error adds up.
#pragma once

#include <cstdint>

namespace tickclock {

// Nanoseconds from the start to tick n, rounded down; exact for any n a game can reach
// (the result overflows only after some 290 years).
constexpr std::int64_t TickOffsetNs(std::uint64_t n) {
    // 65536e9 / 1193182 ns reduced; the products are split so that none passes 64 bits.
    constexpr std::uint64_t Num = 32768, Den = 596591, Giga = 1'000'000'000;
    std::uint64_t whole = n / Den, rest = n % Den;
    std::uint64_t a = rest * Num; // below 2^35
    return static_cast<std::int64_t>(whole * Num * Giga + a / Den * Giga + a % Den * Giga / Den);
}

// The number of ticks that have fallen due `elapsedNs` after the start: the largest n with
// TickOffsetNs(n) <= elapsedNs.
constexpr std::uint64_t TicksAt(std::int64_t elapsedNs) {
    if (elapsedNs <= 0) return 0;
    // elapsed * 1193182 / 65536e9, then corrected by the exact offsets either way.
    auto e = static_cast<std::uint64_t>(elapsedNs);
    constexpr std::uint64_t Giga = 1'000'000'000;
    std::uint64_t n = e / Giga * 596591 / 32768 + e % Giga * 596591 / 32768 / Giga;
    while (TickOffsetNs(n + 1) <= elapsedNs) ++n;
    while (n > 0 && TickOffsetNs(n) > elapsedNs) --n;
    return n;
}

// A tick clock that can be paused: the time paused is no game time, so no tick is lost and none
// comes in a rush when it runs again.
struct Clock {
    std::int64_t StartNs = 0;    // when tick 0 fell, moved on by every pause
    std::int64_t PausedAtNs = 0; // when the running pause began
    bool Paused = false;

    void Start(std::int64_t nowNs) {
        StartNs = nowNs;
        if (Paused) PausedAtNs = nowNs;
    }

    void Pause(std::int64_t nowNs) {
        if (Paused) return;
        Paused = true;
        PausedAtNs = nowNs;
    }

    void Resume(std::int64_t nowNs) {
        if (!Paused) return;
        Paused = false;
        StartNs += nowNs - PausedAtNs;
    }

    std::uint64_t Ticks(std::int64_t nowNs) const { return TicksAt((Paused ? PausedAtNs : nowNs) - StartNs); }

    // When tick n falls, on the same clock as nowNs; -1 while paused (it falls at no known time).
    std::int64_t DeadlineNs(std::uint64_t n) const { return Paused ? -1 : StartNs + TickOffsetNs(n); }
};

} // namespace tickclock
