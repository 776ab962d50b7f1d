// The real zoltari-sdl where no window can be seen: with no display, a display with no server or
// a name that is none, it says so on one line and ends with status 2 rather than play in SDL's
// offscreen window that nobody sees; the offscreen driver still runs when asked for by name.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Variable {
    const char *Name;
    const char *Value; // nullptr: unset
};

struct Launched {
    pid_t Pid = -1;
    int Out = -1;
    int Err = -1;
};

// The window binary with these variables changed from a display-less base, in a home of its own.
Launched Launch(const std::vector<Variable> &variables, const fs::path &home) {
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR"})
            unsetenv(name);
        setenv("XDG_DATA_HOME", home.c_str(), 1);
        for (const Variable &v : variables)
            if (v.Value != nullptr) setenv(v.Name, v.Value, 1);
        int null = open("/dev/null", O_RDONLY);
        dup2(null, 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        execl(ZOLTARI_SDL, ZOLTARI_SDL, "--seed=1", nullptr);
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    return {pid, out[0], err[0]};
}

// What comes on fd until it ends, `until` is in it, or the deadline passes.
std::string ReadUntil(int fd, Clock::time_point deadline, const std::string &until = "") {
    std::string got;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) return got;
        char buffer[256];
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) return got;
        got.append(buffer, static_cast<std::size_t>(n));
        if (!until.empty() && got.find(until) != std::string::npos) return got;
    }
}

// The exit status within `wait`, or -1 for a program still running then (and killed).
int Finish(Launched &run, std::chrono::milliseconds wait) {
    int exited = static_cast<int>(syscall(SYS_pidfd_open, run.Pid, 0));
    pollfd p{exited, POLLIN, 0};
    bool ended = exited >= 0 && poll(&p, 1, static_cast<int>(wait.count())) == 1;
    if (exited >= 0) close(exited);
    if (!ended) kill(run.Pid, SIGKILL);
    int status = 0;
    waitpid(run.Pid, &status, 0);
    close(run.Out);
    close(run.Err);
    return !ended ? -1 : WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class NoDisplay : public ::testing::Test {
  protected:
    void SetUp() override {
        Home = fs::temp_directory_path() / ("zoltari-sdl-nodisplay-" + std::to_string(getpid()));
        fs::remove_all(Home);
        fs::create_directories(Home / "runtime");
    }
    void TearDown() override { fs::remove_all(Home); }
    fs::path Home;
};

struct DisplayCase {
    const char *what;
    std::vector<Variable> variables;
    const char *named; // what the line must name, or ""
};

TEST_F(NoDisplay, NoDisplayToShowTheWindowOnEndsWithOneLineAndStatus2) {
    if (fs::exists("/tmp/.X11-unix/X9999")) GTEST_SKIP() << "an X server runs at :9999";
    const std::string runtime = (Home / "runtime").string();
    const DisplayCase cases[] = {
        {"DISPLAY unset", {}, "DISPLAY is not set"},
        {"DISPLAY unset, a runtime dir with no Wayland", {{"XDG_RUNTIME_DIR", runtime.c_str()}}, "DISPLAY"},
        {"no server at :9999", {{"DISPLAY", ":9999"}}, "DISPLAY=:9999"},
        {"a name that is no display", {{"DISPLAY", "garbage"}}, "DISPLAY=garbage"},
        {"neither X nor Wayland there",
         {{"DISPLAY", ":9999"}, {"WAYLAND_DISPLAY", "wayland-9999"}, {"XDG_RUNTIME_DIR", runtime.c_str()}},
         "WAYLAND_DISPLAY=wayland-9999"},
        {"an escape in DISPLAY", {{"DISPLAY", "\x1b]0;x\a"}}, "DISPLAY=\\x1B]0;x\\x07"},
    };
    for (const DisplayCase &c : cases) {
        SCOPED_TRACE(c.what);
        Launched run = Launch(c.variables, Home);
        ASSERT_GT(run.Pid, 0);
        std::string err = ReadUntil(run.Err, Clock::now() + std::chrono::seconds(5));
        EXPECT_EQ(Finish(run, std::chrono::seconds(2)), 2);
        EXPECT_EQ(err.rfind("zoltari-sdl: cannot open a window: ", 0), 0u) << err;
        EXPECT_NE(err.find(c.named), std::string::npos) << err;
        EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
    }
}

TEST_F(NoDisplay, TheOffscreenDriverStillRunsWhenNamed) {
    Launched run = Launch({{"SDL_VIDEODRIVER", "offscreen"}}, Home);
    ASSERT_GT(run.Pid, 0);
    std::string out = ReadUntil(run.Out, Clock::now() + std::chrono::seconds(5), "Game initialization");
    EXPECT_NE(out.find("Game initialization"), std::string::npos) << out;
    EXPECT_EQ(ReadUntil(run.Err, Clock::now() + std::chrono::milliseconds(200)), "");
    EXPECT_EQ(Finish(run, std::chrono::milliseconds(0)), -1) << "the game should still be playing";
}

} // namespace
