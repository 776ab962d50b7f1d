// zoltari: checks its arguments and the terminal, then runs the game on it.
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
#include "platform/terminal/terminal.h"

namespace {

constexpr char Usage[] = "usage: zoltari [--help | --version | --scores | --seed=N]\n";

// Options and keys word for word as in the manual page (doc/zoltari.6); a test holds them together.
constexpr char Help[] = "usage: zoltari [--help | --version | --scores | --seed=N]\n"
                        "\n"
                        "A satirical warez-dealing strategy game on an 80 x 25 terminal, in Finnish.\n"
                        "\n"
                        "Options:\n"
                        "  --help     show this help and exit\n"
                        "  --version  show the version and exit\n"
                        "  --scores   list the ten best games kept and exit\n"
                        "  --seed=N   draw the game's chance from the number N, to replay a game\n"
                        "\n"
                        "Keys in the main menu (the digits of the main row, not the keypad):\n"
                        "  1       visit VivuDiri's shop (when you hold no ware)\n"
                        "  2       crack the ware's copy protection\n"
                        "  3       fix the bugs the crack left\n"
                        "  4       sell the ware\n"
                        "  5       upload the ware to a distribution site\n"
                        "  6       dump the ware\n"
                        "  7       sell your fame (when you hold no ware)\n"
                        "  8       buy a hint on the police (600 mk)\n"
                        "  9       move house, the police lose your trail (2000 mk)\n"
                        "  Esc     quit the game\n"
                        "\n"
                        "Keys in the shop:\n"
                        "  1-5     buy the ware in that slot\n"
                        "  Esc     leave the shop\n"
                        "\n"
                        "At any time:\n"
                        "  Ctrl-C  quit at once\n"
                        "  Ctrl-Z  suspend the game\n"
                        "\n"
                        "See zoltari(6) for the rules, the exit status and the environment.\n";

int BadArguments(const char *what, const char *arg) {
    std::fprintf(stderr, "zoltari: %s '%s'\n%s", what, arg, Usage);
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    std::string_view first = argc > 1 ? argv[1] : "";
    bool seedGiven = false;
    std::uint64_t seed = 0;
    if (first == "--seed" && argc == 3) {
        if (!ParseSeed(argv[2], seed)) return BadArguments("not a seed:", argv[2]);
        seedGiven = true;
    } else if (first.starts_with("--seed=") && argc == 2) {
        if (!ParseSeed(first.substr(7), seed)) return BadArguments("not a seed:", argv[1]);
        seedGiven = true;
    } else if (argc > 2) {
        std::fprintf(stderr, "zoltari: too many arguments\n%s", Usage);
        return 2;
    } else if (argc == 2) {
        if (first == "--help") {
            std::fputs(Help, stdout);
            return 0;
        }
        if (first == "--scores") return scores::PrintScores("zoltari");
        if (first == "--version") {
            std::puts("zoltari 1.00");
            return 0;
        }
        return BadArguments("unknown argument", argv[1]);
    }
    if (seedGiven) terminal::SetSeed(seed);
    if (std::string problem = terminal::CheckTerminal(); !problem.empty()) {
        std::fprintf(stderr, "zoltari: %s\n", problem.c_str());
        return 2;
    }
    int status = RunGame();
    terminal::CloseTerminal();
    scores::KeepEndedGame("zoltari"); // it ended through its story and score screen
    return status;
}
