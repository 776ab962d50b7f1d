// zoltari-sdl in a real X window (Xvfb), played with real key events (xdotool, through XTEST)
// under a Finnish keymap, its window's pixels read from the X server: the title, the main menu,
// the shop, the KeyCodes of the keys that matter as the main menu reports unknown ones, the
// ending, the hall of fame, and the window's close. Skipped where Xvfb or xdotool is missing.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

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

// One X server for the suite, with the Finnish keymap.
class XWindow : public ::testing::Test {
  protected:
    static inline pid_t Server = -1;
    static inline std::string DisplayName;

    static void SetUpTestSuite() {
        if (!Have("Xvfb") || !Have("xdotool") || !Have("setxkbmap")) return;
        if (!x11::StartServer(Server, DisplayName)) return;
        std::system(("setxkbmap -display " + DisplayName + " fi").c_str());
    }

    static void TearDownTestSuite() {
        if (Server > 0) {
            kill(Server, SIGTERM);
            waitpid(Server, nullptr, 0);
        }
    }

    void SetUp() override {
        if (DisplayName.empty())
            GTEST_SKIP() << "Xvfb, xdotool or setxkbmap missing (tools/deps.sh installs them)";
        Home = fs::temp_directory_path() / ("zoltari-sdl-x11-" + std::to_string(getpid()));
        fs::remove_all(Home);
        fs::create_directories(Home);
        for (int i = 0; i < 50 && X == nullptr; ++i) {
            X = x11::Connect(DisplayName.c_str());
            if (X == nullptr) std::this_thread::sleep_for(100ms);
        }
        ASSERT_NE(X, nullptr) << DisplayName;
    }

    void TearDown() override {
        if (Game > 0) {
            kill(Game, SIGKILL);
            waitpid(Game, nullptr, 0);
        }
        x11::Disconnect(X);
        fs::remove_all(Home);
    }

    void Start() {
        Game = fork();
        if (Game == 0) {
            setenv("DISPLAY", DisplayName.c_str(), 1);
            setenv("XDG_DATA_HOME", Home.c_str(), 1);
            unsetenv("SDL_VIDEODRIVER");
            int out = open((Home / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(out, 1);
            execl(ZOLTARI_SDL, ZOLTARI_SDL, "--seed=7", nullptr);
            _exit(127);
        }
        std::string id =
            Output("DISPLAY=" + DisplayName +
                   " timeout 10 xdotool search --sync --onlyvisible --name '^zoltari-sdl$' | head -1");
        Window = std::strtoul(id.c_str(), nullptr, 10);
        ASSERT_NE(Window, 0u) << "no window";
        Xdo("windowfocus --sync " + std::to_string(Window));
    }

    void Xdo(const std::string &args) {
        std::system(("DISPLAY=" + DisplayName + " xdotool " + args + " >/dev/null 2>&1").c_str());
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

    // Polls the window until `wanted` holds, for at most five seconds.
    bool Until(const std::function<bool(const screenpx::Image &)> &wanted) {
        for (auto end = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < end;
             std::this_thread::sleep_for(50ms))
            if (wanted(Screen())) return true;
        return false;
    }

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

    std::string ScoreFile() {
        std::ifstream in(Home / "zoltari" / "scores");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path Home;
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
    Xdo("key space");
    EXPECT_EQ(ExitStatus(), 0);
    EXPECT_NE(ScoreFile().find("\tlamer"), std::string::npos) << ScoreFile();
    std::ifstream out(Home / "stdout");
    std::stringstream printed;
    printed << out.rdbuf();
    EXPECT_NE(printed.str().find("1st of 1 game; zoltari-sdl --scores lists the best"), std::string::npos)
        << printed.str();
}

TEST_F(XWindow, ClosingTheWindowEndsTheGameAtOnceUnrecorded) {
    Start();
    ASSERT_TRUE(Until(ShowsTitle));
    Xdo("key space");
    ASSERT_TRUE(UntilText("Lopeta peli"));
    x11::SendClose(X, Window);
    EXPECT_EQ(ExitStatus(), sdlwin::CloseStatus);
    EXPECT_EQ(ScoreFile(), "");
}

} // namespace
