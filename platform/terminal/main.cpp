// zoltari: checks its arguments and the terminal, then runs the game on it.
#include <cstdio>
#include <string>
#include <string_view>

#include "game/lifecycle.h"
#include "platform/terminal/terminal.h"

namespace {

constexpr char Usage[] = "usage: zoltari [--help | --version]\n";

constexpr char Help[] = "usage: zoltari [--help | --version]\n"
                        "\n"
                        "A satirical warez-dealing strategy game on an 80 x 25 terminal.\n"
                        "\n"
                        "Keys: 1-9 choose from the menu, Esc ends the game.\n"
                        "Ctrl-C quits at once, Ctrl-Z suspends.\n"
                        "\n"
                        "  --help     show this help and exit\n"
                        "  --version  show the version and exit\n";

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
    if (std::string problem = terminal::CheckTerminal(); !problem.empty()) {
        std::fprintf(stderr, "zoltari: %s\n", problem.c_str());
        return 2;
    }
    int status = RunGame();
    terminal::Finish();
    return status;
}
