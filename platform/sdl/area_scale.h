// Scaling the VGA screen's dots to the window's pixels by area: each window pixel is the mean of
// the dots it covers, weighted by how much of each it covers. At a whole multiple every pixel is
// one dot's colour; between multiples a dot's edge gets at most one blended pixel, so the dots stay
// even and crisp, as "sharp bilinear" scaling gives; below the screen's own size no dot is dropped,
// it only shares its pixel.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace areascale {

// One axis: `Pixels` window pixels over `Dots` screen dots.
struct Axis {
    int Dots = 0;
    int Pixels = 0;
    std::vector<int> First;             // per pixel: the first dot it covers
    std::vector<int> Offset;            // per pixel and one past: where its weights start
    std::vector<std::uint16_t> Weights; // out of WeightOne, the dots from First on
};

inline constexpr int WeightOne = 256;

Axis MakeAxis(int dots, int pixels);

// The pixels [first, last) that cover any of the dots [fromDot, toDot).
std::pair<int, int> PixelsOver(const Axis &axis, int fromDot, int toDot);

// Scales into the picture's pixels [x0, x1) x [y0, y1) (pitches in pixels; the picture's origin at
// dst) from the dots of src, both 0xAARRGGBB.
void Scale(const Axis &across, const Axis &down, const std::uint32_t *src, int srcPitch, std::uint32_t *dst,
           int dstPitch, int x0, int x1, int y0, int y1);

} // namespace areascale
