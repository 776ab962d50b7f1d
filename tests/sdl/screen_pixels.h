// Reading the VGA screen back out of a window's pixels: the screen's own dots read out of the
// picture scaled by area, compared cell by cell with what the shared VGA drawing makes of the
// cells, and text read back by matching the font's glyphs.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/pc_types.h"
#include "platform/vga/vga_font.h"
#include "platform/vga/vga_palette.h"
#include "platform/vga/vga_screen.h"

namespace screenpx {

// A picture as 0xRRGGBB pixels, row by row.
struct Image {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels;
    std::uint32_t At(int x, int y) const {
        return Pixels[static_cast<std::size_t>(y * Width + x)] & 0xFFFFFFu;
    }
};

struct Box {
    int X = 0, Y = 0, W = 0, H = 0;
};

// The picture that scaling by area makes of these dots in a w x h box, worked out here on its own
// in doubles: each pixel the mean of the dots under it, weighted by the area of each it covers.
inline Image ScaledByArea(const Image &dots, int w, int h) {
    Image out{w, h, std::vector<std::uint32_t>(static_cast<std::size_t>(w) * static_cast<std::size_t>(h))};
    const double sx = static_cast<double>(dots.Width) / w, sy = static_cast<double>(dots.Height) / h;
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px) {
            double sum[3] = {0, 0, 0};
            const double x0 = px * sx, x1 = (px + 1) * sx, y0 = py * sy, y1 = (py + 1) * sy;
            for (int dy = static_cast<int>(y0); dy < dots.Height && dy < y1; ++dy)
                for (int dx = static_cast<int>(x0); dx < dots.Width && dx < x1; ++dx) {
                    const double share = (std::min(x1, dx + 1.0) - std::max(x0, double(dx))) *
                                         (std::min(y1, dy + 1.0) - std::max(y0, double(dy))) / (sx * sy);
                    const std::uint32_t c = dots.At(dx, dy);
                    sum[0] += share * (c >> 16 & 0xFF);
                    sum[1] += share * (c >> 8 & 0xFF);
                    sum[2] += share * (c & 0xFF);
                }
            auto channel = [](double v) {
                return static_cast<std::uint32_t>(std::clamp(v + 0.5, 0.0, 255.0));
            };
            out.Pixels[static_cast<std::size_t>(py * w + px)] =
                channel(sum[0]) << 16 | channel(sum[1]) << 8 | channel(sum[2]);
        }
    return out;
}

// The largest difference of one colour channel between two pictures of one size (256 for sizes
// that differ).
inline int MaxDifference(const Image &a, const Image &b) {
    if (a.Width != b.Width || a.Height != b.Height) return 256;
    int worst = 0;
    for (std::size_t i = 0; i < a.Pixels.size(); ++i)
        for (int shift : {0, 8, 16})
            worst = std::max(worst, std::abs(static_cast<int>(a.Pixels[i] >> shift & 0xFF) -
                                             static_cast<int>(b.Pixels[i] >> shift & 0xFF)));
    return worst;
}

namespace detail {

inline int Distance(std::uint32_t a, std::uint32_t b) {
    int d = 0;
    for (int shift : {0, 8, 16}) {
        int c = static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF);
        d += c * c;
    }
    return d;
}

inline std::uint32_t NearestColour(double r, double g, double b) {
    std::uint32_t best = 0;
    double bestD = 1e30;
    for (std::uint32_t c : vga::Palette) {
        double d = (r - (c >> 16 & 0xFF)) * (r - (c >> 16 & 0xFF)) +
                   (g - (c >> 8 & 0xFF)) * (g - (c >> 8 & 0xFF)) + (b - (c & 0xFF)) * (b - (c & 0xFF));
        if (d < bestD) bestD = d, best = c;
    }
    return best;
}

// A cell's dots, 1 where its foreground shows: each glyph as the VGA draws it, and each with the
// cursor's lines, for the top-left cell that the window's cursor stays on.
inline const std::vector<std::vector<std::uint8_t>> &Masks(int cellWidth) {
    static std::vector<std::vector<std::uint8_t>> masks[2];
    auto &m = masks[cellWidth == 9 ? 1 : 0];
    if (!m.empty()) return m;
    std::vector<Cell> cells(ScreenCells, MakeCell(' ', 0x00));
    for (int g = 0; g < 256; ++g)
        cells[static_cast<std::size_t>(g)] = MakeCell(static_cast<std::uint8_t>(g), 0x0F);
    vga::Options options{cellWidth == 9, vga::PixelFormat::Argb8888};
    int width = vga::ScreenWidth(options);
    std::vector<std::uint32_t> px(static_cast<std::size_t>(width * vga::ScreenHeight));
    vga::DrawScreen(cells.data(), vga::Cursor{}, px.data(), width, options, {true, false});
    for (int cursor = 0; cursor < 2; ++cursor)
        for (int g = 0; g < 256; ++g) {
            std::vector<std::uint8_t> mask(static_cast<std::size_t>(cellWidth * vga::CellHeight));
            int x0 = g % MaxScreenCols * cellWidth, y0 = g / MaxScreenCols * vga::CellHeight;
            for (int y = 0; y < vga::CellHeight; ++y)
                for (int x = 0; x < cellWidth; ++x)
                    mask[static_cast<std::size_t>(y * cellWidth + x)] =
                        (px[static_cast<std::size_t>((y0 + y) * width + x0 + x)] & 0xFFFFFF) != 0 ||
                        (cursor == 1 && y >= vga::CursorFirstLine && y <= vga::CursorLastLine);
            m.push_back(std::move(mask));
        }
    return m;
}

} // namespace detail

// The screen's screenWidth x 400 dots read back out of the picture at `box`, scaled by area. A first
// guess takes each dot from the pixel under its middle and puts each cell's dots to the nearer of
// the cell's two colours; in a picture smaller than the screen, a cell whose guess, scaled again,
// is not what its pixels show is read as the glyph (and its two colours) whose scaled dots match
// its pixels best, of all 256.
inline Image SampleScreen(const Image &window, Box box, int screenWidth) {
    Image out{screenWidth, vga::ScreenHeight, {}};
    out.Pixels.resize(static_cast<std::size_t>(screenWidth * vga::ScreenHeight));
    if (box.W <= 0 || box.H <= 0) return out;
    for (int y = 0; y < vga::ScreenHeight; ++y)
        for (int x = 0; x < screenWidth; ++x) {
            int wx = box.X + static_cast<int>((2LL * x + 1) * box.W / (2LL * screenWidth));
            int wy = box.Y + static_cast<int>((2LL * y + 1) * box.H / (2LL * vga::ScreenHeight));
            out.Pixels[static_cast<std::size_t>(y * screenWidth + x)] = window.At(wx, wy);
        }
    const int cw = screenWidth / MaxScreenCols;
    for (int cell = 0; cell < ScreenCells; ++cell) {
        int x0 = cell % MaxScreenCols * cw, y0 = cell / MaxScreenCols * vga::CellHeight;
        std::vector<std::uint32_t> seen;
        for (int y = y0; y < y0 + vga::CellHeight; ++y)
            for (int x = x0; x < x0 + cw; ++x) seen.push_back(out.At(x, y));
        std::sort(seen.begin(), seen.end());
        std::uint32_t mode = seen.front(), far = mode;
        std::size_t run = 0, best = 0;
        for (std::size_t i = 0; i < seen.size(); ++i) {
            run = i > 0 && seen[i] == seen[i - 1] ? run + 1 : 1;
            if (run > best) best = run, mode = seen[i];
        }
        for (std::uint32_t c : seen)
            if (detail::Distance(c, mode) > detail::Distance(far, mode)) far = c;
        auto snap = [](std::uint32_t c) {
            return detail::NearestColour(c >> 16 & 0xFF, c >> 8 & 0xFF, c & 0xFF);
        };
        std::uint32_t back = snap(mode), fore = snap(far);
        for (int y = y0; y < y0 + vga::CellHeight; ++y)
            for (int x = x0; x < x0 + cw; ++x) {
                std::uint32_t &dot = out.Pixels[static_cast<std::size_t>(y * screenWidth + x)];
                dot = detail::Distance(dot, far) < detail::Distance(dot, mode) ? fore : back;
            }
    }
    // Each cell's guess held against every pixel over its dots, its neighbours' dots as guessed;
    // twice, since a neighbour read again changes the pixels the two share.
    const int cellsWide = MaxScreenCols;
    const bool shrunk = box.W < screenWidth || box.H < vga::ScreenHeight;
    const double sx = static_cast<double>(screenWidth) / box.W, sy = double(vga::ScreenHeight) / box.H;
    // Along each axis, the dots under each pixel of the box and how much of the pixel each covers:
    // the same for every cell, so worked out once.
    struct Span {
        int Dot;
        double Part;
    };
    struct Spans {
        std::vector<int> First; // per pixel and one past: where its spans start in All
        std::vector<Span> All;
    };
    auto spans = [](int pixels, double scale, int limit) {
        Spans s;
        for (int p = 0; p < pixels; ++p) {
            s.First.push_back(static_cast<int>(s.All.size()));
            const double from = p * scale, to = (p + 1) * scale;
            for (int d = static_cast<int>(from); d < to && d < limit; ++d) {
                double part = (std::min(to, d + 1.0) - std::max(from, double(d))) / scale;
                if (part > 0) s.All.push_back({d, part});
            }
        }
        s.First.push_back(static_cast<int>(s.All.size()));
        return s;
    };
    const Spans acrossAll = spans(box.W, sx, screenWidth), downAll = spans(box.H, sy, vga::ScreenHeight);
    // Raw pointers in the loops below: they run for every pixel of the window, and through a debug
    // build's uninlined accessors took seconds a picture.
    const Span *across0 = acrossAll.All.data(), *down0 = downAll.All.data();
    const int *acrossFirst = acrossAll.First.data(), *downFirst = downAll.First.data();
    const std::uint32_t *dots = out.Pixels.data();
    int searched = 0;
    for (int pass = 0; pass < (shrunk ? 2 : 1); ++pass)
        for (int cell = 0; cell < ScreenCells; ++cell) {
            int col = cell % cellsWide, row = cell / cellsWide;
            int px0 = static_cast<int>(col * cw / sx),
                px1 = std::min(box.W, static_cast<int>((col + 1) * cw / sx) + 1);
            int py0 = static_cast<int>(row * vga::CellHeight / sy),
                py1 = std::min(box.H, static_cast<int>((row + 1) * vga::CellHeight / sy) + 1);
            // Where the picture is the screen's size or larger, the guess is right or the cell shows
            // something else; only smaller cells, where dots share pixels, need a search. The
            // guess holds when every pixel over the cell's dots is, within rounding, what the
            // dots under it as read so far make.
            auto guessHolds = [&] {
                for (int py = py0; py < py1; ++py)
                    for (int px = px0; px < px1; ++px) {
                        bool over = false;
                        double made[3] = {0, 0, 0};
                        for (const Span *v = down0 + downFirst[py]; v != down0 + downFirst[py + 1]; ++v)
                            for (const Span *h = across0 + acrossFirst[px];
                                 h != across0 + acrossFirst[px + 1]; ++h) {
                                over = over || (h->Dot / cw == col && v->Dot / vga::CellHeight == row);
                                const std::uint32_t c =
                                    dots[static_cast<std::ptrdiff_t>(v->Dot) * screenWidth + h->Dot];
                                const double part = v->Part * h->Part;
                                for (int k = 0; k < 3; ++k) made[k] += part * (c >> (16 - 8 * k) & 0xFF);
                            }
                        if (!over) continue;
                        const std::uint32_t c =
                            window.Pixels[static_cast<std::size_t>((box.Y + py) * window.Width + box.X + px)];
                        for (int k = 0; k < 3; ++k)
                            if (std::abs(static_cast<double>(c >> (16 - 8 * k) & 0xFF) - made[k]) > 2.5)
                                return false;
                    }
                return true;
            };
            if (guessHolds()) continue;
            // A large picture where many guesses fail is not a settled screen (one half redrawn, say):
            // searching its big cells would take seconds.
            if (!shrunk && ++searched > 100) continue;
            // The search's pixels: each one's shares of the cell's dots, one after another in
            // `shares`, and what it shows beyond what the neighbours' dots give it.
            struct Share {
                int Dot; // in the cell
                double Part;
            };
            struct Pixel {
                int First, Last; // its shares
                double U;        // its share of the cell
                double Seen[3];
            };
            std::vector<Share> shares;
            std::vector<Pixel> pixels;
            for (int py = py0; py < py1; ++py)
                for (int px = px0; px < px1; ++px) {
                    Pixel p{static_cast<int>(shares.size()), 0, 0, {0, 0, 0}};
                    double outside[3] = {0, 0, 0};
                    for (const Span *v = down0 + downFirst[py]; v != down0 + downFirst[py + 1]; ++v)
                        for (const Span *h = across0 + acrossFirst[px]; h != across0 + acrossFirst[px + 1];
                             ++h) {
                            const double part = v->Part * h->Part;
                            if (h->Dot / cw == col && v->Dot / vga::CellHeight == row) {
                                shares.push_back(
                                    {(v->Dot - row * vga::CellHeight) * cw + h->Dot - col * cw, part});
                                p.U += part;
                            } else {
                                std::uint32_t c = out.At(h->Dot, v->Dot);
                                for (int k = 0; k < 3; ++k) outside[k] += part * (c >> (16 - 8 * k) & 0xFF);
                            }
                        }
                    p.Last = static_cast<int>(shares.size());
                    if (p.First == p.Last) continue;
                    std::uint32_t c = window.At(box.X + px, box.Y + py);
                    for (int k = 0; k < 3; ++k) p.Seen[k] = (c >> (16 - 8 * k) & 0xFF) - outside[k];
                    pixels.push_back(p);
                }
            std::vector<std::uint32_t> guess(static_cast<std::size_t>(cw * vga::CellHeight));
            for (int y = 0; y < vga::CellHeight; ++y)
                for (int x = 0; x < cw; ++x)
                    guess[static_cast<std::size_t>(y * cw + x)] =
                        out.At(col * cw + x, row * vga::CellHeight + y);
            // Seen = back u + (fore - back) t, by least squares for each glyph's dots: u the
            // pixel's share of the cell, t its share of the glyph's dots.
            const auto &masks = detail::Masks(cw);
            double bestResidual = 1e30;
            std::vector<std::uint32_t> best = guess;
            const Share *share0 = shares.data();
            const Pixel *pixel0 = pixels.data(), *pixelEnd = pixel0 + pixels.size();
            for (std::size_t g = 0; g < (cell == 0 ? masks.size() : 256); ++g) {
                const std::uint8_t *mask = masks[g].data();
                double uu = 0, ut = 0, tt = 0, uo[3] = {0, 0, 0}, to[3] = {0, 0, 0}, oo = 0;
                for (const Pixel *p = pixel0; p != pixelEnd; ++p) {
                    double u = p->U, t = 0;
                    for (const Share *s = share0 + p->First; s != share0 + p->Last; ++s)
                        if (mask[s->Dot] != 0) t += s->Part;
                    uu += u * u, ut += u * t, tt += t * t;
                    for (int k = 0; k < 3; ++k)
                        uo[k] += u * p->Seen[k], to[k] += t * p->Seen[k], oo += p->Seen[k] * p->Seen[k];
                }
                double det = uu * tt - ut * ut, residual = oo, back[3], step[3];
                for (int k = 0; k < 3; ++k) {
                    if (std::abs(det) > 1e-9) {
                        back[k] = (tt * uo[k] - ut * to[k]) / det;
                        step[k] = (uu * to[k] - ut * uo[k]) / det;
                    } else {
                        back[k] = uu > 0 ? uo[k] / uu : 0;
                        step[k] = 0;
                    }
                    residual -= back[k] * uo[k] + step[k] * to[k];
                }
                if (residual >= bestResidual - 1e-6) continue;
                bestResidual = residual;
                std::uint32_t b = detail::NearestColour(back[0], back[1], back[2]);
                std::uint32_t f =
                    detail::NearestColour(back[0] + step[0], back[1] + step[1], back[2] + step[2]);
                for (std::size_t d = 0; d < best.size(); ++d) best[d] = mask[d] != 0 ? f : b;
            }
            for (int y = 0; y < vga::CellHeight; ++y)
                for (int x = 0; x < cw; ++x)
                    out.Pixels[static_cast<std::size_t>((row * vga::CellHeight + y) * screenWidth + col * cw +
                                                        x)] = best[static_cast<std::size_t>(y * cw + x)];
        }
    return out;
}

// What the shared drawing shows for these cells, with the cursor on the top-left cell.
inline Image Expected(const Cell *cells, bool nineDot, vga::Phases phases) {
    vga::Options options{nineDot, vga::PixelFormat::Argb8888};
    Image out{vga::ScreenWidth(options), vga::ScreenHeight, {}};
    out.Pixels.resize(static_cast<std::size_t>(out.Width * out.Height));
    vga::DrawScreen(cells, vga::Cursor{true, 0, 0}, out.Pixels.data(), out.Width, options, phases);
    return out;
}

// The cells (row * 80 + col) whose pixels differ.
inline std::vector<int> BadCells(const Image &shown, const Image &expected) {
    std::vector<int> bad;
    if (shown.Width != expected.Width) return {-1};
    int cw = shown.Width / MaxScreenCols;
    for (int cell = 0; cell < ScreenCells; ++cell) {
        int x0 = cell % MaxScreenCols * cw, y0 = cell / MaxScreenCols * vga::CellHeight;
        bool same = true;
        for (int y = y0; y < y0 + vga::CellHeight && same; ++y)
            for (int x = x0; x < x0 + cw && same; ++x) same = shown.At(x, y) == expected.At(x, y);
        if (!same) bad.push_back(cell);
    }
    return bad;
}

// The characters of a row, read by the font: a cell's dots in the colour that is not its
// background must be a glyph's. '?' for a cell that matches none; blanks for one colour.
inline std::string RowText(const Image &shown, int row) {
    int cw = shown.Width / MaxScreenCols;
    std::string text;
    for (int col = 0; col < MaxScreenCols; ++col) {
        int x0 = col * cw, y0 = row * vga::CellHeight;
        std::uint32_t back = shown.At(x0 + 7, y0); // the top row of a glyph is blank in this font
        vga::Glyph dots{};
        for (int y = 0; y < vga::GlyphRows; ++y)
            for (int x = 0; x < vga::GlyphWidth; ++x)
                if (shown.At(x0 + x, y0 + y) != back)
                    dots[static_cast<std::size_t>(y)] |= static_cast<std::uint8_t>(0x80 >> x);
        char found = '?';
        if (dots == vga::Glyph{}) found = ' ';
        for (int g = 0x21; g < 0x100 && found == '?'; ++g)
            if (vga::Font[static_cast<std::size_t>(g)] == dots) found = static_cast<char>(g);
        text += found;
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

} // namespace screenpx
