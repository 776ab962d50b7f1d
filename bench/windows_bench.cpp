// zoltari_windows_bench: the Windows build's figures in one run, each side in a pseudo-terminal
// of its own, one after the other: zoltari.exe under Wine, a console program under the same Wine
// that only waits on its input (Wine's floor), and the Linux terminal build. For each: the
// executable's size, the start to the complete title, and the CPU time and wakeups while idle on
// the main menu and in the shop. Under Wine every process of the bench's prefix counts (the
// program, its conhost, wineserver and Wine's services); the program's own share is given apart.
//
//   zoltari_windows_bench [--quick]      (bench/windows.sh builds everything and runs it)
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/process_usage.h"
#include "tools/pty/pty_harness.h"

namespace {

using namespace std::chrono_literals;

struct Side {
    std::string Name;
    std::vector<std::string> Argv;
    std::string Exe;
    bool Wine = false;
    bool Game = true; // the floor has no title, menu or shop
};

struct Idle {
    double CpuPercent = 0, WakeupsPerSecond = 0;       // every process of the side
    double OwnCpuPercent = 0, OwnWakeupsPerSecond = 0; // the program's process alone
};

struct Figures {
    long long Bytes = 0;
    double TitleMs = -1;
    Idle Menu, Shop;
};

// The processes of the bench's Wine prefix: those whose environment names it.
std::vector<pid_t> WinePids(const std::string &prefix) {
    std::vector<pid_t> pids;
    const std::string want = "WINEPREFIX=" + prefix;
    std::error_code ec;
    for (const auto &entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream env(entry.path() / "environ", std::ios::binary);
        std::string var;
        while (std::getline(env, var, '\0'))
            if (var == want) {
                pids.push_back(static_cast<pid_t>(std::stol(name)));
                break;
            }
    }
    return pids;
}

struct Sample {
    procusage::Usage All, Own;
};

Sample Take(const Side &side, const pty::Session &s, const std::string &prefix) {
    Sample out;
    out.Own = procusage::UsageOf(s.Pid);
    if (!side.Wine) {
        out.All = out.Own;
        return out;
    }
    for (pid_t pid : WinePids(prefix)) {
        const procusage::Usage u = procusage::UsageOf(pid);
        out.All.CpuSeconds += u.CpuSeconds;
        out.All.Voluntary += u.Voluntary;
        out.All.Involuntary += u.Involuntary;
    }
    return out;
}

Idle MeasureIdle(const Side &side, pty::Session &s, const std::string &prefix, double seconds) {
    pty::WaitUntil(
        s, [] { return false; }, 1s); // what a change just drew settles first
    const Sample before = Take(side, s, prefix);
    const auto start = std::chrono::steady_clock::now();
    // Only the terminal is read meanwhile; an idle program writes nothing.
    while (std::chrono::steady_clock::now() - start < std::chrono::duration<double>(seconds))
        pty::Pump(s, 200ms);
    const Sample after = Take(side, s, prefix);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    Idle idle;
    idle.CpuPercent = 100 * (after.All.CpuSeconds - before.All.CpuSeconds) / wall;
    idle.WakeupsPerSecond = static_cast<double>(after.All.Voluntary - before.All.Voluntary) / wall;
    idle.OwnCpuPercent = 100 * (after.Own.CpuSeconds - before.Own.CpuSeconds) / wall;
    idle.OwnWakeupsPerSecond = static_cast<double>(after.Own.Voluntary - before.Own.Voluntary) / wall;
    return idle;
}

bool Run(const Side &side, const std::string &prefix, double idleSeconds, Figures &f) {
    struct stat st {};
    if (stat(side.Exe.c_str(), &st) == 0) f.Bytes = st.st_size;
    pty::Session s;
    pty::Options o;
    o.Argv = side.Argv;
    o.Env = {"TERM=xterm-256color",
             "LANG=C.UTF-8",
             "HOME=/tmp",
             "WINEPREFIX=" + prefix,
             "WINEDEBUG=-all",
             "WINEDLLOVERRIDES=mscoree,mshtml=",
             "DISPLAY="};
    std::string error;
    const auto started = std::chrono::steady_clock::now();
    if (!pty::Start(s, o, error)) {
        std::fprintf(stderr, "%s: %s\n", side.Name.c_str(), error.c_str());
        return false;
    }
    const bool shown =
        side.Game ? pty::WaitFor(s, "kAiKKi 0iKeUdEt vArAsTeTtU", 60s, 24) : pty::WaitFor(s, "READY", 60s);
    if (!shown) {
        std::fprintf(stderr, "%s: no title\n%s", side.Name.c_str(), pty::Dump(pty::ScreenOf(s)).c_str());
        pty::Close(s);
        return false;
    }
    f.TitleMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    if (side.Game) {
        pty::Type(s, " ");
        pty::WaitFor(s, "[ESC] ∙∙∙ Lopeta peli", 10s, 15);
    }
    f.Menu = MeasureIdle(side, s, prefix, idleSeconds);
    if (side.Game) {
        pty::Type(s, "1");
        pty::WaitFor(s, " [ESC] Poistuu.", 10s, 17);
    }
    f.Shop = MeasureIdle(side, s, prefix, idleSeconds);
    pty::Close(s);
    return true;
}

std::string Cell(double v, const char *format) {
    char buf[32];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

} // namespace

int main(int argc, char **argv) {
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    const double idleSeconds = quick ? 5 : 30;
    const std::string prefix = BENCH_WINEPREFIX;
    const std::vector<Side> sides = {
        {"zoltari.exe under Wine", {BENCH_WINE, BENCH_EXE}, BENCH_EXE, true, true},
        {"a console program that only waits, under Wine",
         {BENCH_WINE, BENCH_FLOOR},
         BENCH_FLOOR,
         true,
         false},
        {"zoltari, the terminal build", {BENCH_TERMINAL}, BENCH_TERMINAL, false, true},
    };
    std::vector<Figures> figures(sides.size());
    for (std::size_t i = 0; i < sides.size(); ++i)
        if (!Run(sides[i], prefix, idleSeconds, figures[i])) return 1;

    std::printf(
        "Idle over %.0f s each; CPU as %% of one core, wakeups as voluntary context switches a second. "
        "Under Wine: every process of the prefix (the program's own in brackets).\n\n",
        idleSeconds);
    std::printf(
        "| | size | start to the whole title | main menu: CPU | wakeups/s | shop: CPU | wakeups/s |\n");
    std::printf("|---|---:|---:|---:|---:|---:|---:|\n");
    for (std::size_t i = 0; i < sides.size(); ++i) {
        const Figures &f = figures[i];
        auto idle = [&](const Idle &d, bool cpu) {
            const double all = cpu ? d.CpuPercent : d.WakeupsPerSecond;
            const double own = cpu ? d.OwnCpuPercent : d.OwnWakeupsPerSecond;
            const char *format = cpu ? "%.3f %%" : "%.1f";
            return sides[i].Wine ? Cell(all, format) + " (" + Cell(own, format) + ")" : Cell(all, format);
        };
        std::printf("| %s | %lld KB | %.0f ms | %s | %s | %s | %s |\n", sides[i].Name.c_str(), f.Bytes / 1024,
                    f.TitleMs, idle(f.Menu, true).c_str(), idle(f.Menu, false).c_str(),
                    idle(f.Shop, true).c_str(), idle(f.Shop, false).c_str());
    }
    // Wine's share: what its floor costs of what zoltari.exe costs in all.
    const Figures &game = figures[0], &floor = figures[1];
    std::printf(
        "\nWine's share on the main menu: %.0f %% of the CPU and %.0f %% of the wakeups; in the shop %.0f %% "
        "and %.0f %%.\n",
        game.Menu.CpuPercent > 0
            ? 100 * (game.Menu.CpuPercent - game.Menu.OwnCpuPercent) / game.Menu.CpuPercent
            : 0,
        game.Menu.WakeupsPerSecond > 0
            ? 100 * (game.Menu.WakeupsPerSecond - game.Menu.OwnWakeupsPerSecond) / game.Menu.WakeupsPerSecond
            : 0,
        game.Shop.CpuPercent > 0
            ? 100 * (game.Shop.CpuPercent - game.Shop.OwnCpuPercent) / game.Shop.CpuPercent
            : 0,
        game.Shop.WakeupsPerSecond > 0
            ? 100 * (game.Shop.WakeupsPerSecond - game.Shop.OwnWakeupsPerSecond) / game.Shop.WakeupsPerSecond
            : 0);
    std::printf("Wine's floor (a program that only waits) idles at %.3f %% CPU and %.1f wakeups/s.\n",
                floor.Menu.CpuPercent, floor.Menu.WakeupsPerSecond);
    return 0;
}
