// The player's seed for a replayable game, as every front end takes it: a whole number from 0 to
// 18446744073709551615, nothing else.
#pragma once

#include <charconv>
#include <cstdint>
#include <string_view>

// False (and `seed` untouched as far as it matters) when `text` is not such a number.
inline bool ParseSeed(std::string_view text, std::uint64_t &seed) {
    if (text.empty()) return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seed);
    return error == std::errc{} && end == text.data() + text.size();
}
