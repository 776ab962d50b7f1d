// The PC's colour numbers beside the ANSI ones that terminals use: the PC counts blue, green,
// red (1, 2, 4), ANSI red, green, blue (1, 2, 4). The same swap either way.
#pragma once

#include <array>

namespace pccolour {

inline constexpr std::array<int, 8> AnsiOfPc{0, 4, 2, 6, 1, 5, 3, 7};

// The mapping is its own inverse.
constexpr int PcOfAnsi(int ansi) { return AnsiOfPc[static_cast<std::size_t>(ansi & 7)]; }
constexpr int AnsiOf(int pc) { return AnsiOfPc[static_cast<std::size_t>(pc & 7)]; }

static_assert([] {
    for (int c = 0; c < 8; ++c)
        if (PcOfAnsi(AnsiOf(c)) != c) return false;
    return true;
}());

} // namespace pccolour
