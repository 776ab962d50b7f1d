// The 16 colours of the VGA text mode as the BIOS programs the DAC, as 0xRRGGBB.
#pragma once

#include <array>
#include <cstdint>

namespace vga {

// Sized by its initialiser, so a colour left out fails the count below instead of turning black.
inline constexpr auto Palette = std::to_array<std::uint32_t>({
    0x000000,
    0x0000AA,
    0x00AA00,
    0x00AAAA,
    0xAA0000,
    0xAA00AA,
    0xAA5500,
    0xAAAAAA,
    0x555555,
    0x5555FF,
    0x55FF55,
    0x55FFFF,
    0xFF5555,
    0xFF55FF,
    0xFFFF55,
    0xFFFFFF,
});
static_assert(Palette.size() == 16);

} // namespace vga
