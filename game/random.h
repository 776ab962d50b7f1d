// The game's random draws: one generator, seeded once at start-up. The same seed gives the same
// game in every front end, so a game can be replayed.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <iterator>

void Randomize(std::uint64_t seed);

// A uniform integer from 0 to n - 1 (0 when n < 2).
std::int32_t Random(std::int32_t n);

// The size of a table, for a draw over it: a table of another length then draws over its own.
template <class Table> constexpr std::int32_t TableSize(const Table &table) {
    return static_cast<std::int32_t>(std::size(table));
}

// For tests: the next draws return these values instead (each must be below its n).
void ForceDraws(std::initializer_list<std::int32_t> values);
void ClearForcedDraws();
