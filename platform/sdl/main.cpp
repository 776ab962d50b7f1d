// zoltari-sdl: the game in a window showing the VGA text screen. Checks its arguments, opens the
// window, runs the game, keeps the finished game in the hall of fame and shows the final screen
// until a key or the window's close.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>

#include "game/game_state.h"
#include "game/lifecycle.h"
#include "platform/common/ended_game.h"
#include "platform/common/score_file.h"
#include "platform/common/seed.h"
#include "platform/sdl/sdl_window.h"

namespace {

constexpr char Usage[] =
    "usage: zoltari-sdl [--help | --version | --scores] [--seed=N] [--8dot] [--accelerated]\n";

// Options and keys word for word as in the manual page (doc/zoltari-sdl.6); a test holds them together.
constexpr char Help[] =
    "usage: zoltari-sdl [--help | --version | --scores] [--seed=N] [--8dot] [--accelerated]\n"
    "\n"
    "A satirical warez-dealing strategy game on the 80 x 25 VGA text screen, in Finnish,\n"
    "in a window.\n"
    "\n"
    "Options:\n"
    "  --help         show this help and exit\n"
    "  --version      show the version and exit\n"
    "  --scores       list the ten best games kept and exit\n"
    "  --seed=N       draw the game's chance from the number N, to replay a game\n"
    "  --8dot         draw 8-dot wide cells (640 x 400) instead of 9-dot ones (720 x 400)\n"
    "  --accelerated  draw with the graphics card instead of the processor\n"
    "\n"
    "Keys in the main menu (the digits of the main row, not the keypad):\n"
    "  1          visit VivuDiri's shop (when you hold no ware)\n"
    "  2          crack the ware's copy protection\n"
    "  3          fix the bugs the crack left\n"
    "  4          sell the ware\n"
    "  5          upload the ware to a distribution site\n"
    "  6          dump the ware\n"
    "  7          sell your fame (when you hold no ware)\n"
    "  8          buy a hint on the police (600 mk)\n"
    "  9          move house, the police lose your trail (2000 mk)\n"
    "  Esc        quit the game\n"
    "\n"
    "Keys in the shop:\n"
    "  1-5        buy the ware in that slot\n"
    "  Esc        leave the shop\n"
    "\n"
    "At any time:\n"
    "  Alt-Enter  toggle full screen\n"
    "\n"
    "See zoltari-sdl(6) for the window, the exit status and the environment.\n";

int BadArguments(const char *what, const char *arg) {
    std::fprintf(stderr, "zoltari-sdl: %s '%s'\n%s", what, arg, Usage);
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    sdlwin::WindowOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::uint64_t seed = 0;
        if (arg == "--help" || arg == "--version" || arg == "--scores") {
            if (argc > 2) {
                std::fprintf(stderr, "zoltari-sdl: %s goes alone\n%s", argv[i], Usage);
                return 2;
            }
            if (arg == "--help") std::fputs(Help, stdout);
            if (arg == "--version") std::puts("zoltari-sdl 1.00");
            if (arg == "--scores") return scores::PrintScores("zoltari-sdl");
            return 0;
        }
        if (arg == "--8dot") {
            options.NineDot = false;
        } else if (arg == "--accelerated") {
            options.Accelerated = true;
        } else if (arg == "--seed" && i + 1 < argc) {
            if (!ParseSeed(argv[i + 1], seed)) return BadArguments("not a seed:", argv[i + 1]);
            sdlwin::SetSeed(seed);
            ++i;
        } else if (arg.starts_with("--seed=")) {
            if (!ParseSeed(arg.substr(7), seed)) return BadArguments("not a seed:", argv[i]);
            sdlwin::SetSeed(seed);
        } else {
            return BadArguments("unknown argument", argv[i]);
        }
    }
    if (std::string problem = sdlwin::Open(options); !problem.empty()) {
        std::fprintf(stderr, "zoltari-sdl: %s\n", problem.c_str());
        sdlwin::Close();
        return 2;
    }
    int status = RunGame();
    scores::KeepEndedGame("zoltari-sdl");
    sdlwin::WaitForKeyOrClose();
    sdlwin::Close();
    return status;
}
