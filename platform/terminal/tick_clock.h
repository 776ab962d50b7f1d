// The PC timer's rate, 1193182 / 65536 ticks a second, on the monotonic clock: tick n falls
// n * 65536 / 1193182 s after the clock's start, computed afresh for every tick so that no
// rounding error adds up.
#pragma once

#include <cstdint>

namespace terminal {

// Nanoseconds from the start to tick n, rounded down; exact for any n a game can reach
// (the result overflows only after some 290 years).
constexpr std::int64_t TickOffsetNs(std::uint64_t n) {
    // 65536e9 / 1193182 ns reduced; the products are split so that none passes 64 bits.
    constexpr std::uint64_t Num = 32768, Den = 596591, Giga = 1'000'000'000;
    std::uint64_t whole = n / Den, rest = n % Den;
    std::uint64_t a = rest * Num; // below 2^35
    return static_cast<std::int64_t>(whole * Num * Giga + a / Den * Giga + a % Den * Giga / Den);
}

} // namespace terminal
