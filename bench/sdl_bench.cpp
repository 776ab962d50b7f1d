// The window build beside the terminal build, in one run: idle CPU and wakeups on the main menu,
// in the shop and during the lamer ending's blinking picture, the time from start to the first
// frame (the title shown) and the peak RSS. The window runs under an Xvfb of the bench's own and
// gets its keys from xdotool; the terminal runs in the pty harness.
//   zoltari_sdl_bench [--quick] [--accelerated]
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench/process_usage.h"
#include "platform/sdl/sdl_window.h"
#include "tests/sdl/screen_pixels.h"
#include "tests/sdl/x11_window.h"
#include "tools/pty/pty_harness.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

[[noreturn]] void Fail(const std::string &why) {
    std::fprintf(stderr, "zoltari_sdl_bench: %s\n", why.c_str());
    std::exit(1);
}

using procusage::Usage;
using procusage::UsageOf;

double PeakRssMb(pid_t pid) { return static_cast<double>(procusage::PeakRssKib(pid)) / 1024; }

struct Figure {
    double CpuPercent = 0;
    double WakeupsPerSecond = 0;
};

// The window side: its own X server, the game, its window.
struct Window {
    pid_t Server = -1, Game = -1;
    std::string Display;
    x11::Connection *X = nullptr;
    unsigned long Id = 0;

    void Xdo(const std::string &args) const {
        if (std::system(("DISPLAY=" + Display + " xdotool " + args + " >/dev/null 2>&1").c_str()) != 0)
            std::fprintf(stderr, "zoltari_sdl_bench: xdotool %s failed\n", args.c_str());
    }

    screenpx::Image Screen() const {
        x11::Pixels p = x11::Grab(X, Id);
        if (p.Width == 0) return {};
        screenpx::Image window{p.Width, p.Height, std::move(p.Rgb)};
        SDL_Rect r = sdlwin::ScreenRect(window.Width, window.Height, 720, 400);
        return screenpx::SampleScreen(window, {r.x, r.y, r.w, r.h}, 720);
    }

    bool Shows(const std::string &text, std::chrono::milliseconds timeout) const {
        for (auto end = Clock::now() + timeout; Clock::now() < end; std::this_thread::sleep_for(20ms)) {
            screenpx::Image s = Screen();
            if (s.Width == 0) continue;
            for (int row = 0; row < MaxScreenRows; ++row)
                if (screenpx::RowText(s, row).find(text) != std::string::npos) return true;
        }
        return false;
    }
};

void StartServer(Window &w) {
    if (!x11::StartServer(w.Server, w.Display)) Fail("Xvfb did not start (tools/deps.sh installs it)");
    for (int i = 0; i < 50 && w.X == nullptr; ++i, std::this_thread::sleep_for(100ms))
        w.X = x11::Connect(w.Display.c_str());
    if (w.X == nullptr) Fail("cannot connect to Xvfb");
}

// Starts the window build and returns the seconds until its title is on the screen.
double StartGame(Window &w, const std::string &home, bool accelerated) {
    auto start = Clock::now();
    w.Game = fork();
    if (w.Game == 0) {
        setenv("DISPLAY", w.Display.c_str(), 1);
        setenv("XDG_DATA_HOME", home.c_str(), 1);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        if (accelerated)
            execl(BENCH_SDL, BENCH_SDL, "--accelerated", nullptr);
        else
            execl(BENCH_SDL, BENCH_SDL, nullptr);
        _exit(127);
    }
    for (auto end = start + 10s; w.Id == 0 && Clock::now() < end; std::this_thread::sleep_for(1ms))
        w.Id = x11::FindWindow(w.X, "zoltari-sdl");
    if (w.Id == 0) Fail("the window build shows no window");
    // The first frame: the title's text where the window shows the screen.
    for (auto end = start + 10s; Clock::now() < end; std::this_thread::sleep_for(1ms)) {
        screenpx::Image s = w.Screen();
        if (s.Width != 0 && screenpx::RowText(s, 21).find("VERSIO 1.00") != std::string::npos)
            return std::chrono::duration<double>(Clock::now() - start).count();
    }
    Fail("the window build shows no title");
}

// Both sides idle for `seconds`; the pty is read all the while, as a terminal would.
std::pair<Figure, Figure> Measure(pid_t window, pty::Session &terminal, double seconds) {
    Usage w0 = UsageOf(window), t0 = UsageOf(terminal.Pid);
    auto start = Clock::now();
    auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (Clock::now() < end) pty::Pump(terminal, std::chrono::ceil<pty::Millis>(end - Clock::now()));
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    Usage w1 = UsageOf(window), t1 = UsageOf(terminal.Pid);
    auto figure = [&](const Usage &a, const Usage &b) {
        return Figure{(b.CpuSeconds - a.CpuSeconds) / elapsed * 100,
                      static_cast<double>(b.Voluntary - a.Voluntary) / elapsed};
    };
    return {figure(w0, w1), figure(t0, t1)};
}

} // namespace

int main(int argc, char **argv) {
    bool quick = false, accelerated = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0)
            quick = true;
        else if (std::strcmp(argv[i], "--accelerated") == 0)
            accelerated = true;
        else
            Fail(std::string("unknown argument ") + argv[i]);
    }
    const double idle = quick ? 3 : 20;
    std::string home =
        (std::filesystem::temp_directory_path() / ("zoltari-sdl-bench-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(home);

    Window w;
    StartServer(w);
    double windowFirst = StartGame(w, home, accelerated);
    w.Xdo("windowfocus --sync " + std::to_string(w.Id));

    pty::Session t;
    pty::Options o;
    o.Argv = {BENCH_TERMINAL};
    o.Env = {"TERM=xterm-256color", "LANG=C.UTF-8", "HOME=" + home, "XDG_DATA_HOME=" + home};
    o.Cwd = home;
    std::string error;
    auto tStart = Clock::now();
    if (!pty::Start(t, o, error)) Fail("cannot start the terminal build: " + error);
    if (!pty::WaitFor(t, "VERSIO 1.00", 10s)) Fail("the terminal build shows no title");
    double terminalFirst = std::chrono::duration<double>(Clock::now() - tStart).count();

    w.Xdo("key space");
    pty::Type(t, " ");
    if (!w.Shows("Lopeta peli", 5s) || !pty::WaitFor(t, "Lopeta peli", 5s)) Fail("no main menu");
    pty::WaitUntil(
        t, [] { return false; }, 500ms);
    auto [wMenu, tMenu] = Measure(w.Game, t, idle);

    w.Xdo("key 1");
    pty::Type(t, "1");
    if (!w.Shows("Tervetuloa VivuDirin", 5s) || !pty::WaitFor(t, "Tervetuloa VivuDirin", 5s)) Fail("no shop");
    pty::WaitUntil(
        t, [] { return false; }, 500ms);
    auto [wShop, tShop] = Measure(w.Game, t, idle);

    // The lamer ending: its picture blinks while its story is typed out and while it waits.
    w.Xdo("key Escape");
    pty::Send(t, "\x1b");
    if (!w.Shows("Lopeta peli", 5s) || !pty::WaitFor(t, "Lopeta peli", 5s)) Fail("the shop does not close");
    w.Xdo("key Escape");
    pty::Send(t, "\x1b");
    pty::WaitUntil(
        t, [] { return false; }, quick ? 3s : 15s);
    auto [wStory, tStory] = Measure(w.Game, t, idle);

    double wRss = PeakRssMb(w.Game), tRss = PeakRssMb(t.Pid);
    int threads = UsageOf(w.Game).Threads;

    std::printf("| figure | zoltari-sdl%s | zoltari (terminal) |\n|---|---|---|\n",
                accelerated ? " --accelerated" : "");
    auto row = [](const char *name, const Figure &a, const Figure &b) {
        std::printf("| %s: CPU | %.3f %% | %.3f %% |\n", name, a.CpuPercent, b.CpuPercent);
        std::printf("| %s: wakeups/s | %.2f | %.2f |\n", name, a.WakeupsPerSecond, b.WakeupsPerSecond);
    };
    row("main menu", wMenu, tMenu);
    row("shop", wShop, tShop);
    row("lamer ending, blinking", wStory, tStory);
    std::printf("| start to first frame | %.1f ms | %.1f ms |\n", windowFirst * 1000, terminalFirst * 1000);
    std::printf("| peak RSS | %.1f MB | %.1f MB |\n", wRss, tRss);
    std::printf("| threads | %d | 1 |\n", threads);
    std::printf("\n%.0f s per idle figure. The window's cursor blinks every 8 frames of 70.086 Hz: 8.76 "
                "toggles a second; the police's pressure step comes about every 11 s.\n",
                idle);

    kill(w.Game, SIGKILL);
    waitpid(w.Game, nullptr, 0);
    pty::Close(t);
    x11::Disconnect(w.X);
    kill(w.Server, SIGTERM);
    waitpid(w.Server, nullptr, 0);
    std::filesystem::remove_all(home);
    return 0;
}
