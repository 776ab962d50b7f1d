// What the web page must show: the game on the scripted platform with a seed and keys at ticks,
// and its last screen as cells and as the shared VGA drawing's pixels. The browser tests compare
// the canvas against it.
//
//   zoltari_web_expect SEED [KEY@TICK ...] [--until TICK] [--rgba FILE] [--lang CODE]
//
// KEY is a KeyCode in hex. Prints the 2000 cells of the last screen shown, in hex, one row a
// line; --rgba writes that screen drawn in 9-dot cells, 720 x 400 pixels of R, G, B, A bytes,
// blinking characters shown and no cursor. The game stops at --until's tick (the screen is then
// the one shown at that tick) or when it waits for a key the script never gives.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "game/lifecycle.h"
#include "platform/scripted/scripted_platform.h"
#include "platform/vga/vga_screen.h"

namespace {

template <class T> bool Parse(std::string_view s, T &out, int base) {
    auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), out, base);
    return !s.empty() && error == std::errc{} && end == s.data() + s.size();
}

int Usage() {
    std::fputs("usage: zoltari_web_expect SEED [KEY@TICK ...] [--until TICK] [--rgba FILE] [--lang CODE]\n",
               stderr);
    return 2;
}

// The keys handed to the game so far, and how many are the game's: the one after them stands
// for --until, and the game stops when it would get it.
int KeysHanded = 0;
int GameKeys = 0;

void StopAtUntil() {
    if (KeysHanded++ == GameKeys) throw scripted::ScriptEnded{};
}

bool WriteRgba(const char *path, const Cell *cells) {
    const vga::Options look{true, vga::PixelFormat::Abgr8888};
    const int width = vga::ScreenWidth(look);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * vga::ScreenHeight);
    vga::DrawScreen(cells, vga::Cursor{}, pixels.data(), width, look, vga::Phases{true, false});
    std::FILE *f = std::fopen(path, "wb");
    if (f == nullptr) return false;
    // Abgr8888 on this little-endian machine is R, G, B, A in memory, as the canvas has it.
    bool ok = std::fwrite(pixels.data(), sizeof pixels[0], pixels.size(), f) == pixels.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2) return Usage();
    std::uint64_t seed = 0;
    if (!Parse(argv[1], seed, 10)) return Usage();
    scripted::Reset(seed);
    const char *rgba = nullptr;
    bool until = false;
    std::uint64_t untilTick = 0;
    for (int i = 2; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--rgba" && i + 1 < argc) {
            rgba = argv[++i];
            continue;
        }
        if (arg == "--lang" && i + 1 < argc) {
            scripted::SetLanguage(argv[++i]);
            continue;
        }
        if (arg == "--until" && i + 1 < argc) {
            if (!Parse(std::string_view(argv[++i]), untilTick, 10)) return Usage();
            until = true;
            continue;
        }
        std::size_t at = arg.find('@');
        std::uint16_t key = 0;
        std::uint64_t tick = 0;
        if (at == std::string_view::npos || !Parse(arg.substr(0, at), key, 16) ||
            !Parse(arg.substr(at + 1), tick, 10))
            return Usage();
        scripted::PressKeyAt(key, tick);
        ++GameKeys;
    }
    if (until) {
        // Ticks given in order put this key last.
        scripted::PressKeyAt(0xFFFF, untilTick);
        scripted::SetKeyObserver(StopAtUntil);
    }
    try {
        RunGame();
    } catch (const scripted::ScriptEnded &) {
    }
    const Cell *cells = scripted::ShownCells();
    for (int row = 0; row < MaxScreenRows; ++row) {
        for (int col = 0; col < MaxScreenCols; ++col)
            std::printf("%04X%c", cells[row * MaxScreenCols + col], col + 1 < MaxScreenCols ? ' ' : '\n');
    }
    if (rgba != nullptr && !WriteRgba(rgba, cells)) {
        std::perror(rgba);
        return 1;
    }
    return 0;
}
