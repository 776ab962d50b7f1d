// iconc: draws the window build's icon from the title picture at build time: the figure in the
// hat, from the title's cells through the shared VGA drawing, shown at 4:3 as the window shows
// it, on a transparent square. Writes a PNG with stored (uncompressed) deflate blocks, so no
// zlib is needed.
//   iconc SIZE OUT.png
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/vga/vga_screen.h"
#include "ui/pictures.h"

namespace {

// The figure's cells in the title: columns 5 to 19, rows 1 to 10. The scroller's letters around
// it are left out.
constexpr int FirstCol = 5, Cols = 15, FirstRow = 1, Rows = 10;

std::uint32_t Crc(const std::string &bytes) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void Be32(std::string &out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(v >> shift & 0xFF);
}

void Chunk(std::string &png, const char *type, const std::string &data) {
    Be32(png, static_cast<std::uint32_t>(data.size()));
    std::string body = std::string(type) + data;
    png += body;
    Be32(png, Crc(body));
}

// A zlib stream of stored blocks: the PNG's pixels as they are.
std::string Stored(const std::string &raw) {
    std::string z = "\x78\x01";
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    for (std::size_t at = 0; at < raw.size() || at == 0; at += 65535) {
        std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
        bool last = at + n >= raw.size();
        z += static_cast<char>(last ? 1 : 0);
        z += static_cast<char>(n & 0xFF);
        z += static_cast<char>(n >> 8);
        z += static_cast<char>(~n & 0xFF);
        z += static_cast<char>(~n >> 8 & 0xFF);
        z += raw.substr(at, n);
        if (raw.empty()) break;
    }
    Be32(z, b << 16 | a);
    return z;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fputs("usage: iconc SIZE OUT.png\n", stderr);
        return 2;
    }
    int size = std::atoi(argv[1]);
    if (size < 16 || size > 1024) return 2;
    vga::Options options;
    std::vector<std::uint32_t> screen(
        static_cast<std::size_t>(vga::ScreenWidth(options) * vga::ScreenHeight));
    std::array<Cell, ScreenCells> cells = TitlePicture;
    for (Cell &cell : cells)
        if (CellChar(cell) > 0x20 && CellChar(cell) < 0x7F) cell = MakeCell(' ', 0);
    vga::DrawScreen(cells.data(), vga::Cursor{}, screen.data(), vga::ScreenWidth(options), options,
                    vga::Phases{});

    // The figure at the window's 4:3: a dot is 1067 / 720 as wide as it is tall, at 400 rows.
    int cw = vga::CellWidth(options);
    double dotWidth = 4.0 / 3.0 * vga::ScreenHeight / vga::ScreenWidth(options);
    double w = Cols * cw * dotWidth, h = Rows * vga::CellHeight;
    double scale = size / std::max(w, h);
    double left = (size - w * scale) / 2, top = (size - h * scale) / 2;

    std::string raw;
    for (int y = 0; y < size; ++y) {
        raw += '\0'; // no filter
        for (int x = 0; x < size; ++x) {
            int sx = static_cast<int>((x + 0.5 - left) / scale / dotWidth);
            int sy = static_cast<int>((y + 0.5 - top) / scale);
            std::uint32_t argb = 0;
            if (x + 0.5 >= left && y + 0.5 >= top && sx < Cols * cw && sy < h)
                argb = screen[static_cast<std::size_t>(
                    (FirstRow * vga::CellHeight + sy) * vga::ScreenWidth(options) + FirstCol * cw + sx)];
            bool clear = (argb & 0xFFFFFF) == 0; // the title's black is the icon's background
            raw += static_cast<char>(argb >> 16 & 0xFF);
            raw += static_cast<char>(argb >> 8 & 0xFF);
            raw += static_cast<char>(argb & 0xFF);
            raw += static_cast<char>(clear ? 0 : 0xFF);
        }
    }
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    Be32(header, static_cast<std::uint32_t>(size));
    Be32(header, static_cast<std::uint32_t>(size));
    header += std::string("\x08\x06\x00\x00\x00", 5); // 8 bits, RGBA
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", Stored(raw));
    Chunk(png, "IEND", "");
    FILE *out = std::fopen(argv[2], "wb");
    if (out == nullptr || std::fwrite(png.data(), 1, png.size(), out) != png.size() ||
        std::fclose(out) != 0) {
        std::perror(argv[2]);
        return 1;
    }
    return 0;
}
