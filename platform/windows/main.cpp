// zoltari.exe: the game in the Windows console. The shell takes the command line; the console is
// checked, the game runs in it, recorded, and the ended game goes to the hall of fame.
#include "game/lifecycle.h" // RunGame and its result, nothing else of the game
#include "platform/common/frontend.h"
#include "platform/windows/console.h"

namespace {

constexpr frontend::KeyHelp AnyTime[] = {
    {"Ctrl-C", "quit at once"},
    {"Ctrl-Break", "quit at once"},
};

constexpr frontend::Build Windows{
    "zoltari",
    "A satirical warez-dealing strategy game in the Windows console, in Finnish.\n",
    {},
    AnyTime,
    "See README.txt for the rules; the games kept are in %LOCALAPPDATA%\\zoltari\\scores.",
    RunGameAfresh,
};

} // namespace

int main(int argc, char **argv) {
    wincon::UseUtf8();
    if (auto status = frontend::ParseArguments(Windows, argc, argv)) return *status;
    if (std::string problem = wincon::CheckConsole(); !problem.empty())
        return frontend::Refuse(Windows, problem);
    return frontend::RunSession(Windows); // recorded, and kept in the hall of fame when it ends
}
