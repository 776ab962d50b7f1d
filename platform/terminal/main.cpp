// zoltari: the game in a terminal. The shell takes the command line; the terminal is checked,
// the game runs on it, recorded, and the ended game goes to the hall of fame.
#include "game/lifecycle.h" // RunGame and its result, nothing else of the game
#include "platform/common/frontend.h"
#include "platform/terminal/terminal.h"

namespace {

constexpr frontend::KeyHelp AnyTime[] = {
    {"Ctrl-C", "quit at once"},
    {"Ctrl-Z", "suspend the game"},
};

// The help's texts, word for word as in the manual page (doc/zoltari.6); a test holds them together.
constexpr frontend::Build Terminal{
    "zoltari",
    "A satirical warez-dealing strategy game on an 80 x 25 terminal, in Finnish.\n",
    {},
    AnyTime,
    "See zoltari(6) for the rules, the exit status and the environment.",
    RunGameAfresh,
};

} // namespace

int main(int argc, char **argv) {
    if (auto status = frontend::ParseArguments(Terminal, argc, argv)) return *status;
    if (std::string problem = terminal::CheckTerminal(); !problem.empty())
        return frontend::Refuse(Terminal, problem);
    return frontend::RunSession(Terminal);
}
