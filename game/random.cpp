#include "game/random.h"

#include <array>
#include <cstdlib>
#include <random>
#include <stdexcept>

namespace {

std::mt19937 Generator;

// A short queue of forced values: tests never force more than a few dozen at once.
std::array<std::int32_t, 256> Forced{};
std::size_t ForcedHead = 0, ForcedCount = 0;

} // namespace

void Randomize(std::uint64_t seed) {
    std::seed_seq seq{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32)};
    Generator.seed(seq);
}

std::int32_t Random(std::int32_t n) {
    if (ForcedCount > 0) {
        std::int32_t v = Forced[ForcedHead];
        ForcedHead = (ForcedHead + 1) % Forced.size();
        --ForcedCount;
        if (v < 0 || v >= n) throw std::logic_error("forced draw out of range"); // a test's mistake
        return v;
    }
    if (n <= 1) return 0;
    // Draws from the top, incomplete bucket of 2^32 / n are thrown away: no modulo bias.
    auto range = static_cast<std::uint64_t>(n);
    constexpr std::uint64_t Span = std::uint64_t{1} << 32;
    std::uint64_t limit = Span - Span % range;
    for (;;) {
        std::uint64_t r = Generator();
        if (r < limit) return static_cast<std::int32_t>(r % range);
    }
}

void ForceDraws(std::initializer_list<std::int32_t> values) {
    for (std::int32_t v : values) {
        if (ForcedCount == Forced.size()) std::abort();
        Forced[(ForcedHead + ForcedCount) % Forced.size()] = v;
        ++ForcedCount;
    }
}

void ClearForcedDraws() { ForcedHead = ForcedCount = 0; }
