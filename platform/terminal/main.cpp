// zoltari: checks its arguments and the terminal, then runs the game on it.
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/terminal/terminal.h"

namespace {

constexpr char Usage[] = "usage: zoltari [--help | --version]\n";

// Options and keys word for word as in the manual page (doc/zoltari.6); a test holds them together.
constexpr char Help[] = "usage: zoltari [--help | --version]\n"
                        "\n"
                        "A satirical warez-dealing strategy game on an 80 x 25 terminal, in Finnish.\n"
                        "\n"
                        "Options:\n"
                        "  --help     show this help and exit\n"
                        "  --version  show the version and exit\n"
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

} // namespace

int main(int argc, char **argv) {
    if (argc > 2) {
        std::fprintf(stderr, "zoltari: too many arguments\n%s", Usage);
        return 2;
    }
    if (argc == 2) {
        std::string_view arg = argv[1];
        if (arg == "--help") {
            std::fputs(Help, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::puts("zoltari 1.00");
            return 0;
        }
        std::fprintf(stderr, "zoltari: unknown argument '%s'\n%s", argv[1], Usage);
        return 2;
    }
    return terminal::PlayGame();
}
