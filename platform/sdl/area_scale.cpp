/*
 * Turns dots into pixels in two stages. MakeAxis works out once per size, for each direction,
 * which dots a pixel covers and their integer weights; Scale then blends any rectangle of pixels
 * from two such tables. PixelsOver gives the pixel range that a changed span of dots touches, so a
 * caller can redraw just that part.
 */
#include "platform/sdl/area_scale.h"

#include <algorithm>
#include <cstddef>

namespace areascale {

Axis MakeAxis(int dots, int pixels) {
    Axis axis;
    axis.Dots = dots;
    axis.Pixels = pixels;
    if (dots <= 0 || pixels <= 0) return axis;
    // In units of 1/pixels of a dot, pixel i covers [i * dots, (i + 1) * dots) and dot d covers
    // [d * pixels, (d + 1) * pixels): whole numbers, so the shares are exact before rounding.
    const long long d = dots, n = pixels;
    axis.First.resize(static_cast<std::size_t>(pixels));
    axis.Offset.resize(static_cast<std::size_t>(pixels) + 1);
    for (long long i = 0; i < n; ++i) {
        const long long from = i * d, to = from + d;
        // The end is exclusive, hence to - 1: a pixel that stops exactly at a dot's edge must not
        // list the next dot with weight 0.
        const long long first = from / n, last = (to - 1) / n;
        axis.First[static_cast<std::size_t>(i)] = static_cast<int>(first);
        axis.Offset[static_cast<std::size_t>(i)] = static_cast<int>(axis.Weights.size());
        // Rounded by the running sum, so that a pixel's weights add up to exactly WeightOne.
        long long covered = 0;
        int given = 0;
        for (long long dot = first; dot <= last; ++dot) {
            covered += std::min(to, (dot + 1) * n) - std::max(from, dot * n);
            // Three dots in one pixel give running sums 85, 171 and 256, so weights 85, 86 and 85;
            // rounding each third alone would total 255.
            const int upTo = static_cast<int>((covered * WeightOne + d / 2) / d);
            axis.Weights.push_back(static_cast<std::uint16_t>(upTo - given));
            given = upTo;
        }
    }
    // The extra entry lets Scale get the last pixel's dot count by subtraction too.
    axis.Offset[static_cast<std::size_t>(pixels)] = static_cast<int>(axis.Weights.size());
    return axis;
}

std::pair<int, int> PixelsOver(const Axis &axis, int fromDot, int toDot) {
    if (axis.Dots <= 0 || fromDot >= toDot) return {0, 0};
    const long long d = axis.Dots, n = axis.Pixels;
    // Rounded down here and up below, so shared pixels count. With 2 dots over 3 pixels, dot 0
    // gives [0, 2) and dot 1 gives [1, 3): both include the blended pixel 1.
    const long long first = fromDot * n / d;
    const long long last = (toDot * n + d - 1) / d;
    return {static_cast<int>(std::clamp(first, 0LL, n)), static_cast<int>(std::clamp(last, 0LL, n))};
}

// The ranges must lie within the axes' Pixels, since the tables are indexed unchecked.
void Scale(const Axis &across, const Axis &down, const std::uint32_t *src, int srcPitch, std::uint32_t *dst,
           int dstPitch, int x0, int x1, int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
        const auto yi = static_cast<std::size_t>(y);
        const int rows = down.Offset[yi + 1] - down.Offset[yi];
        const std::uint16_t *wy = down.Weights.data() + down.Offset[yi];
        const std::uint32_t *top = src + static_cast<std::ptrdiff_t>(down.First[yi]) * srcPitch;
        std::uint32_t *out = dst + static_cast<std::ptrdiff_t>(y) * dstPitch;
        for (int x = x0; x < x1; ++x) {
            const auto xi = static_cast<std::size_t>(x);
            const int cols = across.Offset[xi + 1] - across.Offset[xi];
            const std::uint16_t *wx = across.Weights.data() + across.Offset[xi];
            const std::uint32_t *at = top + across.First[xi];
            if (rows == 1 && cols == 1) { // inside one dot, as most pixels are
                out[x] = *at;
                continue;
            }
            std::uint32_t r = 0, g = 0, b = 0;
            for (int j = 0; j < rows; ++j) {
                const std::uint32_t *line = at + static_cast<std::ptrdiff_t>(j) * srcPitch;
                for (int k = 0; k < cols; ++k) {
                    const std::uint32_t w = static_cast<std::uint32_t>(wy[j]) * wx[k], c = line[k];
                    r += (c >> 16 & 0xFFu) * w;
                    g += (c >> 8 & 0xFFu) * w;
                    b += (c & 0xFFu) * w;
                }
            }
            // The weight products of a pixel sum to 65536, so a channel reaches at most 255 *
            // 65536 plus this half, which fits 32 bits.
            constexpr std::uint32_t Half = WeightOne * WeightOne / 2;
            out[x] = 0xFF000000u | ((r + Half) >> 16) << 16 | ((g + Half) >> 16) << 8 | ((b + Half) >> 16);
        }
    }
}

} // namespace areascale
