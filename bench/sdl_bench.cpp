// The window build beside the terminal build, in one run: idle CPU and wakeups on the main menu,
// in the shop and during the lamer ending's blinking picture, the time from start to the first
// frame (the title shown) and the peak RSS. The window's X server's CPU is counted beside the
// game's own. On the main menu a minimal SDL program that toggles one cell at the cursor's pace
// (bench/sdl_minimal.cpp) idles at the same time, and with --before=PATH another build of the
// window (the one before a change) too, each under an Xvfb of its own. The window runs under an
// Xvfb of the bench's own and gets its keys from xdotool; the terminal runs in the pty harness.
//   zoltari_sdl_bench [--quick] [--accelerated] [--before=PATH]
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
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

// A window side: its own X server, the program, its window.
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

    void Stop() {
        if (Game > 0) {
            kill(Game, SIGKILL);
            waitpid(Game, nullptr, 0);
        }
        x11::Disconnect(X);
        if (Server > 0) {
            kill(Server, SIGTERM);
            waitpid(Server, nullptr, 0);
        }
    }
};

void StartServer(Window &w) {
    if (!x11::StartServer(w.Server, w.Display)) Fail("Xvfb did not start (tools/deps.sh installs it)");
    for (int i = 0; i < 50 && w.X == nullptr; ++i, std::this_thread::sleep_for(100ms))
        w.X = x11::Connect(w.Display.c_str());
    if (w.X == nullptr) Fail("cannot connect to Xvfb");
}

// Starts a window program on its own server; the seconds until its first frame is on the screen.
// Its first present is seen by one row of the window turning from black, a grab too small to
// delay it (a whole window's grab takes 10 to 20 ms of the server's).
double StartProgram(Window &w, const std::vector<std::string> &argv, const char *title,
                    const std::string &home, bool offBus = false) {
    StartServer(w);
    auto start = Clock::now();
    w.Game = fork();
    if (w.Game == 0) {
        setenv("DISPLAY", w.Display.c_str(), 1);
        if (offBus && std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr)
            setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
        setenv("XDG_DATA_HOME", home.c_str(), 1);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        std::vector<char *> args;
        for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    for (auto end = start + 10s; w.Id == 0 && Clock::now() < end; std::this_thread::sleep_for(1ms))
        w.Id = x11::FindWindow(w.X, title);
    if (w.Id == 0) Fail(std::string(title) + " shows no window");
    for (auto end = start + 10s; Clock::now() < end; std::this_thread::sleep_for(1ms))
        if (x11::MiddleRowLit(w.X, w.Id)) return std::chrono::duration<double>(Clock::now() - start).count();
    Fail(std::string(title) + " draws nothing");
}

// A game's first frame must be its title.
void ExpectTitle(const Window &w, const char *which) {
    if (!w.Shows("VERSIO 1.00", 5s)) Fail(std::string(which) + " shows no title");
}

// Ends whatever the programs left behind that came to this process.
void EndOrphans() {
    for (const auto &entry : std::filesystem::directory_iterator("/proc")) {
        pid_t pid = std::atoi(entry.path().filename().c_str());
        if (pid <= 0) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        std::size_t close = text.rfind(')');
        int parent = 0;
        char state = 0;
        if (close == std::string::npos ||
            std::sscanf(text.c_str() + close + 1, " %c %d", &state, &parent) != 2 || parent != getpid())
            continue;
        std::fprintf(stderr, "zoltari_sdl_bench: ended pid %d, left behind\n", pid);
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

struct Watched {
    pid_t Pid;
    Figure Result;
};

// Every watched process idle for `seconds`; the pty is read all the while, as a terminal would.
void Measure(std::vector<Watched> &watched, pty::Session &terminal, double seconds) {
    std::vector<Usage> before;
    for (const Watched &w : watched) before.push_back(UsageOf(w.Pid));
    auto start = Clock::now();
    auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (Clock::now() < end) pty::Pump(terminal, std::chrono::ceil<pty::Millis>(end - Clock::now()));
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    for (std::size_t i = 0; i < watched.size(); ++i) {
        Usage after = UsageOf(watched[i].Pid);
        watched[i].Result = {(after.CpuSeconds - before[i].CpuSeconds) / elapsed * 100,
                             static_cast<double>(after.Voluntary - before[i].Voluntary) / elapsed};
    }
}

} // namespace

int main(int argc, char **argv) {
    bool quick = false, accelerated = false;
    std::string before;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0)
            quick = true;
        else if (std::strcmp(argv[i], "--accelerated") == 0)
            accelerated = true;
        else if (std::strncmp(argv[i], "--before=", 9) == 0)
            before = argv[i] + 9;
        else
            Fail(std::string("unknown argument ") + argv[i]);
    }
    const double idle = quick ? 3 : 20;
    // What a build before leaves behind (dbus-launch's daemon) comes here to be ended.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    std::string home =
        (std::filesystem::temp_directory_path() / ("zoltari-sdl-bench-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(home);

    std::vector<std::string> game{BENCH_SDL};
    if (accelerated) game.push_back("--accelerated");
    Window w;
    double windowFirst = StartProgram(w, game, "zoltari-sdl", home);
    ExpectTitle(w, "the window build");
    Window old;
    double oldFirst = 0;
    if (!before.empty()) {
        oldFirst = StartProgram(old, {before}, "zoltari-sdl", home);
        ExpectTitle(old, "the build before");
    }
    x11::Placement size = x11::PlacementOf(w.X, w.Id);
    // Kept off D-Bus as the game keeps itself, so that both start alike.
    Window minimal;
    double minimalFirst =
        StartProgram(minimal, {BENCH_SDL_MINIMAL, std::to_string(size.Width), std::to_string(size.Height)},
                     "zoltari-sdl-minimal", home, true);
    w.Xdo("windowfocus --sync " + std::to_string(w.Id));
    if (old.Id != 0) old.Xdo("windowfocus --sync " + std::to_string(old.Id));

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
    if (old.Id != 0) old.Xdo("key space");
    pty::Type(t, " ");
    if (!w.Shows("Lopeta peli", 5s) || !pty::WaitFor(t, "Lopeta peli", 5s)) Fail("no main menu");
    pty::WaitUntil(
        t, [] { return false; }, 500ms);
    // The main menu, side by side: the window, its server, the terminal, the minimal program and
    // its server, and the build before and its server.
    std::vector<Watched> menu{
        {w.Game, {}}, {w.Server, {}}, {t.Pid, {}}, {minimal.Game, {}}, {minimal.Server, {}}};
    if (old.Id != 0) {
        menu.push_back({old.Game, {}});
        menu.push_back({old.Server, {}});
    }
    Measure(menu, t, idle);

    w.Xdo("key 1");
    pty::Type(t, "1");
    if (!w.Shows("Tervetuloa VivuDirin", 5s) || !pty::WaitFor(t, "Tervetuloa VivuDirin", 5s)) Fail("no shop");
    pty::WaitUntil(
        t, [] { return false; }, 500ms);
    std::vector<Watched> shop{{w.Game, {}}, {w.Server, {}}, {t.Pid, {}}};
    Measure(shop, t, idle);

    // The lamer ending: its picture blinks while its story is typed out and while it waits.
    w.Xdo("key Escape");
    pty::Send(t, "\x1b");
    if (!w.Shows("Lopeta peli", 5s) || !pty::WaitFor(t, "Lopeta peli", 5s)) Fail("the shop does not close");
    w.Xdo("key Escape");
    pty::Send(t, "\x1b");
    pty::WaitUntil(
        t, [] { return false; }, quick ? 3s : 15s);
    std::vector<Watched> story{{w.Game, {}}, {w.Server, {}}, {t.Pid, {}}};
    Measure(story, t, idle);

    double wRss = PeakRssMb(w.Game), tRss = PeakRssMb(t.Pid);
    int threads = UsageOf(w.Game).Threads;

    std::printf("| figure | zoltari-sdl%s | its X server | zoltari (terminal) |\n|---|---|---|---|\n",
                accelerated ? " --accelerated" : "");
    auto row = [](const char *name, const std::vector<Watched> &m) {
        std::printf("| %s: CPU | %.3f %% | %.3f %% | %.3f %% |\n", name, m[0].Result.CpuPercent,
                    m[1].Result.CpuPercent, m[2].Result.CpuPercent);
        std::printf("| %s: wakeups/s | %.2f | %.2f | %.2f |\n", name, m[0].Result.WakeupsPerSecond,
                    m[1].Result.WakeupsPerSecond, m[2].Result.WakeupsPerSecond);
    };
    row("main menu", menu);
    row("shop", shop);
    row("lamer ending, blinking", story);
    std::printf("| start to first frame | %.1f ms | | %.1f ms |\n", windowFirst * 1000, terminalFirst * 1000);
    std::printf("| peak RSS | %.1f MB | | %.1f MB |\n", wRss, tRss);
    std::printf("| threads | %d | | 1 |\n", threads);

    // The window's idle cost against the least SDL does, measured over the same seconds.
    std::printf(
        "\n| main menu, side by side | minimal SDL program | zoltari-sdl | ratio |%s\n|---|---|---|---|%s\n",
        old.Id != 0 ? " before |" : "", old.Id != 0 ? "---|" : "");
    auto side = [&](const char *name, double minimalValue, double gameValue, double oldValue,
                    const char *unit) {
        std::printf("| %s | %.3f%s | %.3f%s | %.2f |", name, minimalValue, unit, gameValue, unit,
                    minimalValue > 0 ? gameValue / minimalValue : 0.0);
        if (old.Id != 0) std::printf(" %.3f%s |", oldValue, unit);
        std::printf("\n");
    };
    const Figure none{};
    const Figure &oldGame = old.Id != 0 ? menu[5].Result : none,
                 &oldServer = old.Id != 0 ? menu[6].Result : none;
    side("program CPU", menu[3].Result.CpuPercent, menu[0].Result.CpuPercent, oldGame.CpuPercent, " %");
    side("X server CPU", menu[4].Result.CpuPercent, menu[1].Result.CpuPercent, oldServer.CpuPercent, " %");
    side("program + X server CPU", menu[3].Result.CpuPercent + menu[4].Result.CpuPercent,
         menu[0].Result.CpuPercent + menu[1].Result.CpuPercent, oldGame.CpuPercent + oldServer.CpuPercent,
         " %");
    side("program wakeups/s", menu[3].Result.WakeupsPerSecond, menu[0].Result.WakeupsPerSecond,
         oldGame.WakeupsPerSecond, "");
    side("start to first frame", minimalFirst * 1000, windowFirst * 1000, oldFirst * 1000, " ms");

    std::printf(
        "\n%.0f s per idle figure. The window's cursor blinks every 8 frames of 70.086 Hz: 8.76 "
        "toggles a second; the police's pressure step comes about every 11 s. D-Bus: %s.\n",
        idle, std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr ? "a session bus is set" : "no session bus");

    w.Stop();
    old.Stop();
    minimal.Stop();
    pty::Close(t);
    EndOrphans();
    std::filesystem::remove_all(home);
    return 0;
}
