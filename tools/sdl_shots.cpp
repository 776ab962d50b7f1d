// zoltari_sdl_shots: screenshots of the real zoltari-sdl for the documentation. Runs it in an Xvfb
// of its own, plays it with xdotool's keys, reads its screen back from the window's pixels and
// saves the window with ImageMagick's import: a 1366 x 768 screen under openbox with the window
// at its first size, an 800 x 600 window and its final screen, then the title, the main menu, the
// shop and the three endings (the caught one by spending exactly all the money, the master one by buying the
// dearest ware, cracking, fixing and selling it until the skill is full).
//   zoltari_sdl_shots OUTDIR
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/player.h"
#include "platform/sdl/sdl_window.h"
#include "tests/sdl/screen_pixels.h"
#include "tests/sdl/x11_window.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

std::string Display, OutDir, Home;
x11::Connection *X = nullptr;
pid_t Server = -1;

[[noreturn]] void Fail(const std::string &why) {
    std::fprintf(stderr, "zoltari_sdl_shots: %s\n", why.c_str());
    std::exit(1);
}

struct Game {
    pid_t Pid = -1;
    unsigned long Window = 0;

    screenpx::Image Screen() const {
        x11::Pixels p = x11::Grab(X, Window);
        if (p.Width == 0) return {};
        screenpx::Image window{p.Width, p.Height, std::move(p.Rgb)};
        SDL_Rect r = sdlwin::ScreenRect(window.Width, window.Height, 720, 400);
        return screenpx::SampleScreen(window, {r.x, r.y, r.w, r.h}, 720);
    }
    std::string Row(const screenpx::Image &s, int row) const { return screenpx::RowText(s, row); }
    bool Shows(const std::string &text, std::chrono::milliseconds timeout = 5s) const {
        for (auto end = Clock::now() + timeout; Clock::now() < end; std::this_thread::sleep_for(30ms)) {
            screenpx::Image s = Screen();
            for (int row = 0; s.Width != 0 && row < MaxScreenRows; ++row)
                if (Row(s, row).find(text) != std::string::npos) return true;
        }
        return false;
    }
    void Key(const std::string &name) const {
        if (std::system(("DISPLAY=" + Display + " xdotool key " + name + " >/dev/null 2>&1").c_str()) != 0)
            Fail("xdotool key " + name);
    }
    void Shoot(const std::string &name, bool wholeScreen = false) const {
        std::string path = OutDir + "/" + name;
        std::string command = "DISPLAY=" + Display + " import -window " +
                              (wholeScreen ? std::string("root") : std::to_string(Window)) + " " + path;
        if (std::system(command.c_str()) != 0) Fail("import could not save " + path);
        std::printf("%s\n", path.c_str());
    }
    bench::View View() const {
        screenpx::Image s = Screen();
        return bench::Read([&](int row) { return Row(s, row); });
    }
    void Stop() {
        if (Pid > 0) {
            kill(Pid, SIGKILL);
            waitpid(Pid, nullptr, 0);
        }
        Pid = -1;
    }
};

pid_t WindowManager = -1;

void StartServer(const std::string &screen = "1280x1024x24", bool windowManager = false) {
    if (!x11::StartServer(Server, Display, screen)) Fail("Xvfb did not start");
    if (windowManager && (WindowManager = x11::StartWindowManager(Display)) < 0)
        Fail("openbox did not start");
    for (int i = 0; i < 50 && X == nullptr; ++i, std::this_thread::sleep_for(100ms))
        X = x11::Connect(Display.c_str());
    if (X == nullptr) Fail("cannot connect to Xvfb");
    if (std::system(("setxkbmap -display " + Display + " fi").c_str()) != 0) Fail("setxkbmap fi");
}

Game Start(int seed) {
    Game g;
    g.Pid = fork();
    if (g.Pid == 0) {
        setenv("DISPLAY", Display.c_str(), 1);
        setenv("XDG_DATA_HOME", Home.c_str(), 1);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        std::string arg = "--seed=" + std::to_string(seed);
        execl(ZOLTARI_SDL, ZOLTARI_SDL, arg.c_str(), nullptr);
        _exit(127);
    }
    // Under a window manager the window is its frame's child: xdotool finds it there.
    for (auto end = Clock::now() + 10s; g.Window == 0 && Clock::now() < end;
         std::this_thread::sleep_for(10ms)) {
        g.Window = x11::FindWindow(X, "zoltari-sdl");
        if (g.Window != 0 || WindowManager < 0) continue;
        FILE *search = popen(
            ("DISPLAY=" + Display + " xdotool search --onlyvisible --name '^zoltari-sdl$'").c_str(), "r");
        unsigned long id = 0;
        if (search != nullptr && std::fscanf(search, "%lu", &id) == 1) g.Window = id;
        if (search != nullptr) pclose(search);
    }
    if (g.Window == 0) Fail("no window");
    // Focus is asked for, not needed: the keys go to the window xdotool names.
    if (std::system(("DISPLAY=" + Display + " xdotool windowfocus --sync " + std::to_string(g.Window) +
                     " >/dev/null 2>&1")
                        .c_str()) != 0)
        std::fputs("zoltari_sdl_shots: the window did not take the focus\n", stderr);
    if (!g.Shows("VERSIO 1.00")) Fail("no title");
    return g;
}

void ToMenu(Game &g) {
    g.Key("space");
    if (!g.Shows("Lopeta peli")) Fail("no main menu");
}

// The story typed out and waiting for its key, then the shot.
void ShootEnding(Game &g, const std::string &name) {
    std::this_thread::sleep_for(2s);
    screenpx::Image before = g.Screen();
    for (int i = 0; i < 60; ++i) { // still for a second: the story is all there
        std::this_thread::sleep_for(1s);
        screenpx::Image now = g.Screen();
        bool same = true;
        for (int row = 1; row < MaxScreenRows && same; ++row) same = g.Row(now, row) == g.Row(before, row);
        if (same) break;
        before = std::move(now);
    }
    g.Shoot(name);
}

// Buys wares whose prices add up to exactly the money, dumping each, until it is gone.
bool GoBroke(Game &g) {
    g.Key("1");
    if (!g.Shows("Tervetuloa")) return false;
    bench::View v = g.View();
    std::vector<int> buy;
    for (unsigned mask = 1; mask < 32 && buy.empty(); ++mask) {
        long sum = 0;
        for (int i = 0; i < 5; ++i)
            if ((mask >> i & 1u) != 0)
                sum += v.Stock[static_cast<std::size_t>(i)].Sold ? 100000
                                                                 : v.Stock[static_cast<std::size_t>(i)].Price;
        if (sum != v.Money) continue;
        for (int i = 0; i < 5; ++i)
            if ((mask >> i & 1u) != 0) buy.push_back(i + 1);
    }
    if (buy.empty()) return false;
    for (std::size_t i = 0; i < buy.size(); ++i) {
        if (i > 0) {
            g.Key("1");
            if (!g.Shows("Tervetuloa")) Fail("no shop");
        }
        g.Key(std::to_string(buy[i]));
        if (i + 1 == buy.size()) break;
        if (!g.Shows("Lopeta peli")) Fail("no menu after a buy");
        g.Key("6");
        if (!g.Shows("Dumppasit warezin.")) Fail("no dump");
    }
    return true;
}

// Buys the dearest ware it can, cracks, fixes and sells it, until the skill is full and a long
// crack ends the game.
bool PlayToMaster(Game &g) {
    for (int round = 0; round < 200; ++round) {
        if (!g.Shows("Lopeta peli", 20s)) return true; // an ending is under way
        bench::View v = g.View();
        if (v.HaveWare) {
            // A fix is one go; more would only age the ware past a sale.
            for (const char *key : {"2", "3", "4"}) {
                g.Key(key);
                std::this_thread::sleep_for(300ms);
                if (!g.Shows("Lopeta peli", 10s)) return true;
            }
            if (g.View().HaveWare) {
                g.Key("5"); // what would not sell still brings a donation
                std::this_thread::sleep_for(300ms);
                if (!g.Shows("Lopeta peli", 10s)) return true;
                g.Key("6");
            }
            continue;
        }
        g.Key("1");
        if (!g.Shows("Tervetuloa")) return false;
        v = g.View();
        int best = -1;
        for (int i = 0; i < 5; ++i) {
            const bench::Slot &s = v.Stock[static_cast<std::size_t>(i)];
            if (!s.Sold && s.Price <= v.Money &&
                (best < 0 || s.Price > v.Stock[static_cast<std::size_t>(best)].Price))
                best = i;
        }
        g.Key(best < 0 ? "Escape" : std::to_string(best + 1));
        if (best < 0 && v.Fame > 0) {
            g.Shows("Lopeta peli");
            g.Key("7");
        } else if (best < 0) {
            return false;
        }
    }
    return false;
}

void StopServer() {
    x11::Disconnect(X);
    X = nullptr;
    if (WindowManager > 0) {
        kill(WindowManager, SIGTERM);
        waitpid(WindowManager, nullptr, 0);
    }
    WindowManager = -1;
    kill(Server, SIGTERM);
    waitpid(Server, nullptr, 0);
}

// A 1366 x 768 laptop's screen under openbox: the window at its first size, frame and all; the
// window made 800 x 600; the final screen with the place and the way out in the title.
void ShootScreens() {
    StartServer("1366x768x24", true);
    Game g = Start(1);
    std::this_thread::sleep_for(1500ms); // fitted to the frame, once the frame is known
    ToMenu(g);
    g.Shoot("sdl-1366x768.png", true);
    if (std::system(("DISPLAY=" + Display + " xdotool windowsize " + std::to_string(g.Window) + " 800 600")
                        .c_str()) != 0)
        Fail("xdotool could not resize the window to 800 x 600");
    std::this_thread::sleep_for(1s);
    if (!g.Shows("Lopeta peli")) Fail("no main menu at 800 x 600");
    g.Shoot("sdl-800x600.png");
    g.Key("Escape");
    g.Shows("Lopeta peli");
    g.Key("Escape");
    if (!g.Shows("(190) PeeL0", 20s)) Fail("no ending");
    if (!g.Shows("Yleinen arvosana", 300ms)) g.Key("space"); // the story hurried out and ended
    if (!g.Shows("Yleinen arvosana")) Fail("no final screen");
    std::this_thread::sleep_for(1s);
    g.Shoot("sdl-final-800x600.png", true);
    g.Stop();
    StopServer();
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2 && argc != 3) Fail("usage: zoltari_sdl_shots OUTDIR [master]");
    bool onlyMaster = argc == 3;
    OutDir = argv[1];
    Home =
        (std::filesystem::temp_directory_path() / ("zoltari-sdl-shots-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(Home);
    if (!onlyMaster) ShootScreens();
    StartServer();

    bool caught = onlyMaster;
    if (!onlyMaster) {
        Game g = Start(1);
        g.Shoot("sdl-title.png");
        ToMenu(g);
        g.Key("x"); // the menu as a player sees it after a stray key
        g.Shows("Tuntematon avain");
        g.Shoot("sdl-menu.png");
        g.Key("1");
        if (!g.Shows("Tervetuloa")) Fail("no shop");
        g.Shoot("sdl-shop.png");
        g.Key("Escape");
        g.Shows("Lopeta peli");
        g.Key("Escape");
        ShootEnding(g, "sdl-lamer.png");
        g.Stop();

        for (int seed = 1; seed < 60 && !caught; ++seed) {
            Game b = Start(seed);
            ToMenu(b);
            if (GoBroke(b)) {
                ShootEnding(b, "sdl-caught.png");
                caught = true;
            }
            b.Stop();
        }
        if (!caught) std::fprintf(stderr, "zoltari_sdl_shots: no seed let the money go exactly\n");
    }

    bool master = false;
    for (int seed = 1; seed < 6 && !master; ++seed) {
        Game m = Start(seed);
        ToMenu(m);
        if (PlayToMaster(m) && m.Shows("HeAVeN", 10s)) {
            ShootEnding(m, "sdl-master.png");
            master = true;
        }
        m.Stop();
    }
    if (!master) std::fprintf(stderr, "zoltari_sdl_shots: no game reached the master ending\n");

    StopServer();
    std::filesystem::remove_all(Home);
    return caught && master ? 0 : 1;
}
