// zoltari-sdl in a real X window (Xvfb), played with real key events (xdotool, through XTEST)
// under a Finnish keymap, its window's pixels read from the X server: the title, the main menu,
// the shop, the KeyCodes of the keys that matter as the main menu reports unknown ones, the
// ending, the hall of fame, and the window's close. Skipped where Xvfb or xdotool is missing.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdl/sdl_window.h"
#include "tests/sdl/screen_pixels.h"
#include "tests/sdl/x11_window.h"
#include "ui/pictures.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

bool Have(const char *tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Output(const std::string &command) {
    std::string out;
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    pclose(pipe);
    return out;
}

std::string Read(const fs::path &path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One X server for the suite, with the Finnish keymap.
class XWindow : public ::testing::Test {
  protected:
    static inline pid_t Server = -1;
    static inline std::string DisplayName;

    static void SetUpTestSuite() {
        if (!Have("Xvfb") || !Have("xdotool") || !Have("setxkbmap")) return;
        if (!x11::StartServer(Server, DisplayName)) return;
        // No assertion here, outside a test: the tests of the layout's keys fail without it.
        if (std::system(("setxkbmap -display " + DisplayName + " fi").c_str()) != 0)
            std::fputs("setxkbmap could not set the Finnish layout\n", stderr);
    }

    static void TearDownTestSuite() { x11::StopServer(Server); }

    void SetUp() override {
        if (DisplayName.empty())
            GTEST_SKIP() << "Xvfb, xdotool or setxkbmap missing (tools/deps.sh installs them)";
        Home = fs::temp_directory_path() / ("zoltari-sdl-x11-" + std::to_string(getpid()));
        fs::remove_all(Home);
        fs::create_directories(Home);
        Connect(DisplayName);
    }

    void Connect(const std::string &display) {
        x11::Disconnect(X);
        X = nullptr;
        Shown = display;
        for (int i = 0; i < 50 && X == nullptr; ++i) {
            X = x11::Connect(Shown.c_str());
            if (X == nullptr) std::this_thread::sleep_for(100ms);
        }
        ASSERT_NE(X, nullptr) << Shown;
    }

    // An X server for this test alone (to be killed under the window, or of a screen size of its
    // own), with openbox managing it when asked.
    void ConnectOwnServer(const std::string &screen = "1280x1024x24", bool windowManager = false) {
        StopOwnServer();
        std::string display;
        ASSERT_TRUE(x11::StartServer(OwnServer, display, screen));
        ASSERT_EQ(std::system(("setxkbmap -display " + display + " fi").c_str()), 0);
        if (windowManager) {
            OwnWindowManager = x11::StartWindowManager(display);
            ASSERT_GT(OwnWindowManager, 0) << "openbox did not start";
        }
        Connect(display);
    }

    void StopGame() {
        if (Game > 0) {
            kill(Game, SIGKILL);
            waitpid(Game, nullptr, 0);
        }
        Game = -1;
    }

    void StopOwnServer() {
        StopGame();
        x11::Disconnect(X);
        X = nullptr;
        if (OwnWindowManager > 0) {
            kill(OwnWindowManager, SIGTERM);
            waitpid(OwnWindowManager, nullptr, 0);
        }
        OwnWindowManager = -1;
        x11::StopServer(OwnServer);
    }

    void TearDown() override {
        StopOwnServer();
        fs::remove_all(Home);
    }

    // The game with --seed=7 and `option`, when given.
    void Start(const char *option = nullptr) {
        Game = fork();
        if (Game == 0) {
            setenv("DISPLAY", Shown.c_str(), 1);
            setenv("XDG_DATA_HOME", Home.c_str(), 1);
            unsetenv("SDL_VIDEODRIVER");
            if (NoSessionBus) {
                unsetenv("DBUS_SESSION_BUS_ADDRESS");
                setenv("XDG_RUNTIME_DIR", (Home / "run").c_str(), 1); // no bus socket in it
            }
            int out = open((Home / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(out, 1);
            int err = open((Home / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(err, 2);
            execl(ZOLTARI_SDL, ZOLTARI_SDL, "--seed=7", option, nullptr);
            _exit(127);
        }
        std::string id =
            Output("DISPLAY=" + Shown +
                   " timeout 10 xdotool search --sync --onlyvisible --name '^zoltari-sdl$' | head -1");
        Window = std::strtoul(id.c_str(), nullptr, 10);
        ASSERT_NE(Window, 0u) << "no window";
        Xdo("windowfocus --sync " + std::to_string(Window));
    }

    void Xdo(const std::string &args) {
        EXPECT_EQ(std::system(("DISPLAY=" + Shown + " xdotool " + args + " >/dev/null 2>&1").c_str()), 0)
            << "xdotool " << args;
    }

    // The screen's own pixels, read back from the window as the X server has it.
    screenpx::Image Screen() {
        x11::Pixels grabbed = x11::Grab(X, Window);
        if (grabbed.Width == 0) return {};
        screenpx::Image window{grabbed.Width, grabbed.Height, std::move(grabbed.Rgb)};
        SDL_Rect r = sdlwin::ScreenRect(window.Width, window.Height, 720, 400);
        return screenpx::SampleScreen(window, {r.x, r.y, r.w, r.h}, 720);
    }

    std::string Text(const screenpx::Image &screen) {
        std::string all;
        for (int row = 0; row < MaxScreenRows; ++row) all += screenpx::RowText(screen, row) + "\n";
        return all;
    }

    // Polls the window until `wanted` holds, for at most five seconds. The last look is taken
    // after them: the five seconds are the game's, however long reading the window back takes.
    bool Until(const std::function<bool(const screenpx::Image &)> &wanted) {
        for (auto end = std::chrono::steady_clock::now() + 5s;; std::this_thread::sleep_for(50ms)) {
            const bool last = std::chrono::steady_clock::now() >= end;
            if (wanted(Screen())) return true;
            if (last) return false;
        }
    }

    // Polls the window's placement until it has this size, for at most five seconds.
    bool UntilSized(int width, int height) {
        for (auto end = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < end;
             std::this_thread::sleep_for(50ms)) {
            x11::Placement p = x11::PlacementOf(X, Window);
            if (p.Width == width && p.Height == height) return true;
        }
        return false;
    }

    std::string SizeNow() {
        x11::Placement p = x11::PlacementOf(X, Window);
        return std::to_string(p.Width) + "x" + std::to_string(p.Height) + "+" + std::to_string(p.X) + "+" +
               std::to_string(p.Y);
    }

    void EveryScreen(bool windowManager);

    bool UntilText(const std::string &text) {
        return Until([&](const screenpx::Image &s) { return Text(s).find(text) != std::string::npos; });
    }

    // The exit status, or -1 when the game did not end within five seconds.
    int ExitStatus() {
        for (int i = 0; i < 100; ++i, std::this_thread::sleep_for(50ms)) {
            int status = 0;
            if (waitpid(Game, &status, WNOHANG) == Game) {
                Game = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
        }
        return -1;
    }

    std::string ScoreFile() { return Read(Home / "zoltari" / "scores"); }

    fs::path Home;
    std::string Shown; // the display this test plays on
    pid_t OwnServer = -1;
    pid_t OwnWindowManager = -1;
    bool NoSessionBus = false;
    x11::Connection *X = nullptr;
    unsigned long Window = 0;
    pid_t Game = -1;
};

bool ShowsTitle(const screenpx::Image &screen) {
    for (bool blink : {true, false})
        for (bool cursor : {true, false})
            if (screenpx::BadCells(screen, screenpx::Expected(TitlePicture.data(), true, {blink, cursor}))
                    .empty())
                return true;
    return false;
}

struct KeyCase {
    const char *keys; // xdotool's names
    const char *word; // the KeyCode as the main menu shows it
};

TEST_F(XWindow, KeysScreensAndAWholeGame) {
    Start();
    ASSERT_TRUE(Until(ShowsTitle)) << "the title, pixel for pixel";
    Xdo("key space");
    ASSERT_TRUE(UntilText("P\x84\x84valikko - Mit\x84 teet nyt?")) << Text(Screen());

    const KeyCase keys[] = {
        {"a", "611E"},
        {"shift+a", "411E"},
        {"0", "300B"},
        {"Return", "0D1C"},
        {"BackSpace", "080E"},
        {"Tab", "090F"},
        {"F1", "003B"},
        {"F10", "0044"},
        {"Left", "004B"},
        {"Home", "0047"},
        {"ctrl+a", "011E"},
        {"alt+x", "002D"},
        {"Num_Lock KP_Home", "3747"},
        {"Up", "0048"},
        {"Num_Lock KP_Home", "0047"},
        {"adiaeresis", "8428"},
        {"odiaeresis", "9427"},
    };
    for (const KeyCase &k : keys) {
        Xdo(std::string("key ") + k.keys);
        std::string want = std::string("Tuntematon avain 0x") + k.word + ". Win95 virhe 089!";
        EXPECT_TRUE(Until([&](const screenpx::Image &s) { return screenpx::RowText(s, 24) == want; }))
            << k.keys << ": " << screenpx::RowText(Screen(), 24);
    }

    Xdo("key 1");
    EXPECT_TRUE(UntilText("Tervetuloa VivuDirin MultimediaCDROMinternetpelikauppaan!")) << Text(Screen());
    Xdo("key Escape");
    ASSERT_TRUE(UntilText("Lopeta peli"));
    Xdo("key Escape");
    ASSERT_TRUE(
        Until([&](const screenpx::Image &s) { return Text(s).find("Lopeta peli") == std::string::npos; }));
    // The ending forgets the keys that came before it; once its story is being typed, a key
    // hurries the story out and then ends it.
    ASSERT_TRUE(UntilText("(190) PeeL0")) << Text(Screen());
    Xdo("key space");
    ASSERT_TRUE(UntilText("Yleinen arvosana")) << Text(Screen());
    EXPECT_NE(Text(Screen()).find("Rahhaa...........: 500 markkaa"), std::string::npos);
    // The place and the way out in the title, where a player started from a menu sees them.
    std::string title;
    for (int i = 0; i < 100 && title.find("lopeta") == std::string::npos;
         ++i, std::this_thread::sleep_for(50ms))
        title = x11::TitleOf(X, Window);
    EXPECT_NE(title.find("1. sija 1 pelistä"), std::string::npos) << title;
    EXPECT_NE(title.find("lopeta: mikä tahansa näppäin"), std::string::npos) << title;
    Xdo("key space");
    EXPECT_EQ(ExitStatus(), 0) << Read(Home / "stderr");
    EXPECT_NE(ScoreFile().find("\tlamer"), std::string::npos) << ScoreFile();
    std::ifstream out(Home / "stdout");
    std::stringstream printed;
    printed << out.rdbuf();
    EXPECT_NE(printed.str().find("1. sija 1 pelistä; zoltari-sdl --scores näyttää parhaat"),
              std::string::npos)
        << printed.str();
}

TEST_F(XWindow, WithLangEnThePlayIsInEnglishAndTheRecordTheSame) {
    Start("--lang=en");
    ASSERT_TRUE(UntilText("- VERSION 1.00 FINAL -")) << Text(Screen());
    Xdo("key space");
    ASSERT_TRUE(UntilText("Main menu - What now?")) << Text(Screen());
    Xdo("key a");
    EXPECT_TRUE(UntilText("Unknown key 0x611E. Win95 error 089!")) << Text(Screen());
    Xdo("key 1");
    EXPECT_TRUE(UntilText("Welcome to VivuDiri's MultimediaCDROMinternetGameStore!")) << Text(Screen());
    Xdo("key Escape");
    ASSERT_TRUE(UntilText("Quit the game"));
    Xdo("key Escape");
    ASSERT_TRUE(UntilText("(190) PeeL0      : nE 11-13")) << Text(Screen());
    Xdo("key space");
    ASSERT_TRUE(UntilText("Overall grade....:")) << Text(Screen());
    EXPECT_NE(Text(Screen()).find("Moneyz...........: 500 markka"), std::string::npos);
    Xdo("key space");
    EXPECT_EQ(ExitStatus(), 0);
    EXPECT_NE(ScoreFile().find("\t500\t0\t1\tlamer"), std::string::npos) << ScoreFile();
    std::ifstream out(Home / "stdout");
    std::stringstream printed;
    printed << out.rdbuf();
    EXPECT_NE(printed.str().find("1st of 1 game; zoltari-sdl --scores lists the best"), std::string::npos)
        << printed.str();
}

struct ScreenSize {
    const char *screen;
    int width, height;
};

// On each screen the window first fits the usable area, frame and all, at FirstSize; then at each
// size from 640 x 400 up, at full screen and back at its size, the title reads back cell for cell.
void XWindow::EveryScreen(bool windowManager) {
    if (windowManager && !Have("openbox")) GTEST_SKIP() << "openbox missing (tools/deps.sh installs it)";
    const ScreenSize screens[] = {
        {"1024x768x24", 1024, 768},
        {"1366x768x24", 1366, 768},
        {"1920x1080x24", 1920, 1080},
        {"3840x2160x24", 3840, 2160},
    };
    for (const ScreenSize &screen : screens) {
        SCOPED_TRACE(screen.screen);
        ConnectOwnServer(screen.screen, windowManager);
        Start();
        x11::Area usable = x11::WorkArea(X);
        x11::Placement p;
        SDL_Point first{};
        auto placed = [&] {
            p = x11::PlacementOf(X, Window);
            first = sdlwin::FirstSize(usable.Width - p.Left - p.Right, usable.Height - p.Top - p.Bottom);
            return p.Width == first.x && p.Height == first.y;
        };
        for (int i = 0; i < 100 && !placed(); ++i) std::this_thread::sleep_for(50ms);
        EXPECT_TRUE(placed()) << SizeNow() << ", not " << first.x << "x" << first.y;
        EXPECT_EQ(windowManager, p.Top > 0) << "a frame where a window manager runs";
        EXPECT_GE(p.X - p.Left, usable.X);
        EXPECT_GE(p.Y - p.Top, usable.Y);
        EXPECT_LE(p.X + p.Width + p.Right, usable.X + usable.Width);
        EXPECT_LE(p.Y + p.Height + p.Bottom, usable.Y + usable.Height) << "the bottom row on the screen";
        EXPECT_TRUE(Until(ShowsTitle)) << "at the first size " << SizeNow();

        const SDL_Point sizes[] = {{640, 400}, {800, 600}, {1000, 700}, {first.x, first.y}};
        for (SDL_Point size : sizes) {
            if (size.x > usable.Width - p.Left - p.Right || size.y > usable.Height - p.Top - p.Bottom)
                continue;
            Xdo("windowsize " + std::to_string(Window) + " " + std::to_string(size.x) + " " +
                std::to_string(size.y));
            EXPECT_TRUE(UntilSized(size.x, size.y)) << SizeNow();
            EXPECT_TRUE(Until(ShowsTitle)) << "at " << SizeNow();
        }
        x11::Placement before = x11::PlacementOf(X, Window);
        Xdo("windowfocus --sync " + std::to_string(Window));
        Xdo("key alt+Return");
        EXPECT_TRUE(UntilSized(screen.width, screen.height)) << "full screen: " << SizeNow();
        EXPECT_TRUE(Until(ShowsTitle)) << "at full screen " << SizeNow();
        Xdo("key alt+Return");
        EXPECT_TRUE(UntilSized(before.Width, before.Height)) << "back: " << SizeNow();
        x11::Placement after = x11::PlacementOf(X, Window);
        EXPECT_TRUE(after.X == before.X && after.Y == before.Y) << "back in its place: " << SizeNow();
        EXPECT_TRUE(Until(ShowsTitle)) << "back at " << SizeNow();
        StopOwnServer();
    }
}

TEST_F(XWindow, EveryScreenWithoutAWindowManager) { EveryScreen(false); }
TEST_F(XWindow, EveryScreenUnderOpenbox) { EveryScreen(true); }

TEST_F(XWindow, ClosingTheWindowEndsTheGameAtOnceUnrecorded) {
    Start();
    ASSERT_TRUE(Until(ShowsTitle));
    Xdo("key space");
    ASSERT_TRUE(UntilText("Lopeta peli"));
    x11::SendClose(X, Window);
    EXPECT_EQ(ExitStatus(), sdlwin::CloseStatus);
    EXPECT_EQ(ScoreFile(), "");
}

// The children this process has, but for the X servers and window manager of the tests.
std::vector<pid_t> Children(const std::vector<pid_t> &known) {
    std::vector<pid_t> found;
    for (const auto &entry : fs::directory_iterator("/proc")) {
        std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string stat = Read(entry.path() / "stat");
        std::size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        int parent = 0;
        char state = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) != 2 || parent != getpid())
            continue;
        pid_t pid = std::atoi(name.c_str());
        if (std::find(known.begin(), known.end(), pid) == known.end()) found.push_back(pid);
    }
    return found;
}

// Where no session bus runs, SDL's start would run dbus-launch, whose dbus-daemon stays until the
// X server ends. Orphans come to this process here, which sees what the game left behind.
TEST_F(XWindow, NoProcessOutlivesTheGameWhereNoSessionBusRuns) {
    if (!Have("dbus-launch"))
        GTEST_SKIP() << "dbus-launch missing: nothing could start a bus (tools/deps.sh installs it)";
    fs::create_directories(Home / "run");
    NoSessionBus = true;
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    Start();
    ASSERT_TRUE(Until(ShowsTitle));
    x11::SendClose(X, Window);
    EXPECT_EQ(ExitStatus(), sdlwin::CloseStatus);
    std::this_thread::sleep_for(200ms); // a daemon forking away from its launcher
    std::vector<pid_t> left = Children({Server, OwnServer, OwnWindowManager});
    for (pid_t pid : left) {
        ADD_FAILURE() << "left behind: " << Read("/proc/" + std::to_string(pid) + "/cmdline");
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    prctl(PR_SET_CHILD_SUBREAPER, 0);
}

// The X server going away under the window: one line that names the program, and the status of
// the window's close; a game that had ended is kept all the same.
TEST_F(XWindow, LosingTheXServerEndsWithTheProgramsLineAndTheCloseStatus) {
    for (bool ended : {false, true}) {
        SCOPED_TRACE(ended ? "at the final screen" : "during the game");
        ConnectOwnServer();
        Start();
        ASSERT_TRUE(Until(ShowsTitle));
        if (ended) {
            Xdo("key space");
            ASSERT_TRUE(UntilText("P\x84\x84valikko")) << Text(Screen());
            // Esc on the menu ends the game at once; a second Esc would land in the story and
            // hurry it out and away.
            Xdo("key Escape");
            ASSERT_TRUE(UntilText("(190) PeeL0")) << Text(Screen());
            Xdo("key space");
            ASSERT_TRUE(UntilText("Yleinen arvosana")) << Text(Screen());
        }
        x11::Disconnect(X); // Xlib would end this test too on a lost server
        X = nullptr;
        x11::StopServer(OwnServer);
        EXPECT_EQ(ExitStatus(), sdlwin::LostDisplayStatus);
        std::string err = Read(Home / "stderr");
        EXPECT_EQ(err.rfind("zoltari-sdl: ", 0), 0u) << err;
        EXPECT_NE(err.find("DISPLAY=" + Shown), std::string::npos) << err;
        EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
        EXPECT_EQ(ScoreFile().find("\tlamer") != std::string::npos, ended) << ScoreFile();
    }
}

// The harness's own server: its display read however Xvfb writes it, and no server left behind.
class XServerHarness : public ::testing::Test {
  protected:
    void SetUp() override {
        Dir = fs::temp_directory_path() / ("zoltari-xvfb-" + std::to_string(getpid()));
        fs::remove_all(Dir);
        fs::create_directories(Dir);
    }
    void TearDown() override { fs::remove_all(Dir); }
    fs::path Dir;
};

// True when the process has ended within the time (a zombie counts: it no longer serves).
bool EndsWithin(pid_t pid, int ms) {
    int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0) return errno == ESRCH;
    pollfd p{fd, POLLIN, 0};
    bool ended = poll(&p, 1, ms) == 1;
    close(fd);
    return ended;
}

struct Answer {
    const char *first, *second; // the two writes, a moment apart
    bool dies;                  // ends after them instead of serving
    const char *display;        // what StartServer gives, or nullptr for a failed start
};

TEST_F(XServerHarness, ReadsTheDisplayInPiecesAndEndsAServerThatAnsweredBadly) {
    // A stand-in for Xvfb that answers on -displayfd as told, then stays as a server does.
    fs::create_directories(Dir / "bin");
    std::ofstream(Dir / "bin" / "Xvfb")
        << "#!/bin/sh\necho $$ > \"$FAKE_PID\"\nprintf '%s' \"$FIRST\" >&3\n"
           "sleep 0.2\nprintf '%s' \"$SECOND\" >&3\n[ -z \"$DIES\" ] || exit 1\n"
           "exec sleep 60\n";
    fs::permissions(Dir / "bin" / "Xvfb", fs::perms::owner_all);
    const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "/usr/bin:/bin";
    setenv("PATH", ((Dir / "bin").string() + ":" + path).c_str(), 1);
    setenv("FAKE_PID", (Dir / "pid").c_str(), 1);
    const Answer answers[] = {
        {"5", "\n", false, ":5"},  {"17\n", "", false, ":17"}, {"x\n", "", false, nullptr},
        {":", "", false, nullptr}, {"", "", true, nullptr},    {"5", "", true, nullptr},
    };
    for (const Answer &a : answers) {
        SCOPED_TRACE(std::string(a.first) + "|" + a.second);
        setenv("FIRST", a.first, 1);
        setenv("SECOND", a.second, 1);
        setenv("DIES", a.dies ? "1" : "", 1);
        pid_t server = -1;
        std::string display;
        bool started = x11::StartServer(server, display);
        EXPECT_EQ(started, a.display != nullptr);
        if (started) {
            EXPECT_EQ(display, a.display);
        }
        x11::StopServer(server);
        pid_t fake = std::atoi(Read(Dir / "pid").c_str());
        ASSERT_GT(fake, 0);
        EXPECT_EQ(kill(fake, 0), -1) << "the server " << fake << " is still there";
    }
    setenv("PATH", path.c_str(), 1);
}

TEST_F(XServerHarness, NoServerOutlivesTheProcessThatStartedIt) {
    if (!Have("Xvfb")) GTEST_SKIP() << "Xvfb missing (tools/deps.sh installs it)";
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    pid_t starter = fork();
    if (starter == 0) {
        pid_t server = -1;
        std::string display;
        if (!x11::StartServer(server, display)) _exit(1);
        if (write(report[1], &server, sizeof server) != sizeof server) _exit(1);
        pause(); // until killed, as by a test's timeout
        _exit(0);
    }
    close(report[1]);
    pid_t server = -1;
    pollfd p{report[0], POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 10'000), 1);
    ASSERT_EQ(read(report[0], &server, sizeof server), static_cast<ssize_t>(sizeof server));
    close(report[0]);
    int watch = static_cast<int>(syscall(SYS_pidfd_open, server, 0));
    ASSERT_GE(watch, 0) << "the server is there while its starter is";
    close(watch);
    // The orphan comes to this process, which reaps it, as no init here may.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    kill(starter, SIGKILL);
    waitpid(starter, nullptr, 0);
    bool ended = EndsWithin(server, 5000);
    if (!ended) kill(server, SIGKILL);
    waitpid(server, nullptr, 0);
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    EXPECT_TRUE(ended) << "Xvfb " << server << " outlived the process that started it";
}

} // namespace
