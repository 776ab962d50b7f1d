// iconc: draws the window build's icon from the title picture at build time: the figure in the
// hat, from the title's cells through the shared VGA drawing, shown at 4:3 as the window shows
// it, on a transparent square. libpng writes the PNG; the Windows build's .ico holds one PNG a size.
//
//   iconc SIZE OUT.png
//   iconc --ico OUT.ico SIZE...
#include <png.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/vga/vga_screen.h"
#include "tools/converter.h"
#include "ui/pictures.h"

namespace {

// The figure's cells in the title: columns 5 to 19, rows 1 to 10. The scroller's letters around
// it are left out.
constexpr int FirstCol = 5, Cols = 15, FirstRow = 1, Rows = 10;

// The icon's pixels, R G B A row by row.
std::vector<std::uint8_t> DrawIcon(int size) {
    vga::Options options;
    const int width = vga::ScreenWidth(options);
    std::vector<std::uint32_t> screen(static_cast<std::size_t>(width * vga::ScreenHeight));
    std::array<Cell, ScreenCells> cells = TitlePicture;
    for (Cell &cell : cells)
        if (CellChar(cell) > 0x20 && CellChar(cell) < 0x7F) cell = MakeCell(' ', 0);
    vga::DrawScreen(cells.data(), vga::Cursor{}, screen.data(), width, options, vga::Phases{});

    // The figure at the window's 4:3: a dot is 1067 / 720 as wide as it is tall, at 400 rows.
    const int cw = vga::CellWidth(options);
    const double dotWidth = 4.0 / 3.0 * vga::ScreenHeight / width;
    const double w = Cols * cw * dotWidth, h = Rows * vga::CellHeight;
    const double scale = size / std::max(w, h);
    const double left = (size - w * scale) / 2, top = (size - h * scale) / 2;

    std::vector<std::uint8_t> rgba;
    rgba.reserve(static_cast<std::size_t>(size * size * 4));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const int sx = static_cast<int>((x + 0.5 - left) / scale / dotWidth);
            const int sy = static_cast<int>((y + 0.5 - top) / scale);
            std::uint32_t argb = 0;
            if (x + 0.5 >= left && y + 0.5 >= top && sx < Cols * cw && sy < h)
                argb = screen[static_cast<std::size_t>((FirstRow * vga::CellHeight + sy) * width +
                                                       FirstCol * cw + sx)];
            const bool clear = (argb & 0xFFFFFF) == 0; // the title's black is the icon's background
            rgba.push_back(static_cast<std::uint8_t>(argb >> 16));
            rgba.push_back(static_cast<std::uint8_t>(argb >> 8));
            rgba.push_back(static_cast<std::uint8_t>(argb));
            rgba.push_back(clear ? 0 : 0xFF);
        }
    }
    return rgba;
}

// The PNG file of the pixels; empty, with libpng's reason in `problem`, when it could not be made.
std::string Png(int size, const std::vector<std::uint8_t> &rgba, std::string &problem) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(size);
    image.height = static_cast<png_uint_32>(size);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t bytes = 0;
    std::string png;
    // Once for the size, once to write.
    if (png_image_write_to_memory(&image, nullptr, &bytes, 0, rgba.data(), 0, nullptr) != 0) {
        png.resize(bytes);
        if (png_image_write_to_memory(&image, png.data(), &bytes, 0, rgba.data(), 0, nullptr) != 0) {
            png.resize(bytes);
            return png;
        }
    }
    problem = image.message;
    return {};
}

// The little-endian bytes of an .ico field.
void Put(std::string &out, unsigned value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// An icon directory of PNG images (Windows Vista and later read them), the sizes in order.
std::string Ico(const std::vector<int> &sizes, const std::vector<std::string> &pngs) {
    std::string out;
    Put(out, 0, 2);
    Put(out, 1, 2); // an icon, not a cursor
    Put(out, static_cast<unsigned>(sizes.size()), 2);
    std::size_t offset = 6 + 16 * sizes.size();
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const auto side = static_cast<unsigned>(sizes[i] >= 256 ? 0 : sizes[i]); // 0 stands for 256
        Put(out, side, 1);
        Put(out, side, 1);
        Put(out, 0, 2); // no palette, reserved
        Put(out, 1, 2); // planes
        Put(out, 32, 2);
        Put(out, static_cast<unsigned>(pngs[i].size()), 4);
        Put(out, static_cast<unsigned>(offset), 4);
        offset += pngs[i].size();
    }
    for (const std::string &png : pngs) out += png;
    return out;
}

bool ParseSize(const char *text, int &size, int most) {
    size = std::atoi(text);
    if (size >= 16 && size <= most) return true;
    std::fprintf(stderr, "iconc: the size %s is not 16 to %d\n", text, most);
    return false;
}

} // namespace

int main(int argc, char **argv) {
    const bool ico = argc >= 4 && std::string(argv[1]) == "--ico";
    if (!ico && argc != 3) {
        std::fputs("usage: iconc SIZE OUT.png | iconc --ico OUT.ico SIZE...\n", stderr);
        return 2;
    }
    std::vector<int> sizes;
    for (int i = ico ? 3 : 1; i < (ico ? argc : 2); ++i) {
        int size = 0;
        if (!ParseSize(argv[i], size, ico ? 256 : 1024)) return 2;
        sizes.push_back(size);
    }
    std::vector<std::string> pngs;
    for (int size : sizes) {
        std::string problem;
        pngs.push_back(Png(size, DrawIcon(size), problem));
        if (pngs.back().empty()) {
            std::fprintf(stderr, "iconc: libpng: %s\n", problem.c_str());
            return converter::Finish("iconc", 1, argv[2], "");
        }
    }
    return converter::Finish("iconc", 0, argv[2], ico ? Ico(sizes, pngs) : pngs.front());
}
