// zoltari-sdl: the game in a window showing the VGA text screen. The shell takes the command
// line; the window opens, the game runs in it, the ended game goes to the hall of fame, and the
// final screen stays until a key or the window's close.
#include "game/lifecycle.h" // RunGame and its result, nothing else of the game
#include "platform/common/frontend.h"
#include "platform/sdl/sdl_window.h"

namespace {

bool EightDot = false;
bool Accelerated = false;

constexpr frontend::Flag Flags[] = {
    {"--8dot", "draw 8-dot wide cells (640 x 400) instead of 9-dot ones (720 x 400)", &EightDot},
    {"--accelerated", "draw with the graphics card instead of the processor", &Accelerated},
};

constexpr frontend::KeyHelp AnyTime[] = {
    {"Alt-Enter", "toggle full screen"},
};

// The help's texts, word for word as in the manual page (doc/zoltari-sdl.6); a test holds them together.
constexpr frontend::Build Window{
    "zoltari-sdl",
    "A satirical warez-dealing strategy game on the 80 x 25 VGA text screen, in Finnish,\nin a window.\n",
    Flags,
    AnyTime,
    "See zoltari-sdl(6) for the window, the exit status and the environment.",
    RunGameAfresh,
};

} // namespace

int main(int argc, char **argv) {
    if (auto status = frontend::ParseArguments(Window, argc, argv)) return *status;
    sdlwin::WindowOptions options;
    options.NineDot = !EightDot;
    options.Accelerated = Accelerated;
    if (std::string problem = sdlwin::Open(options); !problem.empty()) {
        sdlwin::Close();
        return frontend::Refuse(Window, problem);
    }
    const int status = frontend::RunSession(Window);
    sdlwin::WaitForKeyOrClose(frontend::PlaceLine());
    sdlwin::Close();
    return status;
}
