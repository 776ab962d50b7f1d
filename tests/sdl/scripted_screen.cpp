// The final screen of a game on the scripted platform, for the window's tests to hold the
// window's against: zoltari_sdl_scripted_screen SEED KEY@TICK... (hex keys, decimal ticks)
// prints the 25 rows of 80 cells as hex words.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/lifecycle.h"
#include "platform/scripted/scripted_platform.h"

int main(int argc, char **argv) {
    if (argc < 2) return 2;
    scripted::Reset(std::strtoull(argv[1], nullptr, 10));
    for (int i = 2; i < argc; ++i) {
        char *at = nullptr;
        auto key = static_cast<std::uint16_t>(std::strtoul(argv[i], &at, 16));
        if (*at != '@') return 2;
        scripted::PressKeyAt(key, std::strtoull(at + 1, nullptr, 10));
    }
    try {
        RunGame();
    } catch (const scripted::ScriptEnded &) {
        std::fputs("the game waited for a key the script did not have\n", stderr);
        return 1;
    }
    const Cell *cells = scripted::ShownCells();
    for (int row = 0; row < MaxScreenRows; ++row) {
        for (int col = 0; col < MaxScreenCols; ++col) std::printf("%04X ", cells[row * MaxScreenCols + col]);
        std::printf("\n");
    }
    return 0;
}
