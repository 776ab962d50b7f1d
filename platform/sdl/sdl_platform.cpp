// The window's device calls (platform/common/device.h): the shell runs the seam on them. Events are
// read only in ReadInput, in the game's own flow; the window redraws only when the cells, the blink
// or cursor phase or the window changed.
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/common/device.h"
#include "platform/common/frontend.h"
#include "platform/cp437.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/sdl_window.h"
#include "platform/vga/vga_screen.h"

namespace sdlwin {
namespace {

struct WindowState {
    SDL_Window *Window = nullptr;
    SDL_Renderer *Renderer = nullptr;
    SDL_Texture *Texture = nullptr;
    vga::Options Vga;
    vga::ScreenState Drawn;
    std::vector<std::uint32_t> Pixels;
    std::array<Cell, ScreenCells> Cells{};
    bool Dirty = true;      // the window needs the whole picture again
    bool Minimized = false; // the game clock stands still
    SDL_Rect Rect{};
    vga::Phases Phases;
    std::uint64_t Frames = 0;
    std::uint64_t Wakeups = 0;
    FrameObserver Observer = nullptr;
    bool Accelerated = false;
    std::vector<int> Cols, Rows; // window pixel -> screen pixel, across and down
    bool Ended = false;          // the game is over: closing the window is the normal way out
    bool Closed = false;
    std::int64_t EpochNs = 0; // the VGA's frame 0
    KeyPairer Pairer;
};

WindowState W;

void PrintLine(const std::string &line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
}

// Minimizing the window pauses the game as Ctrl-Z does the terminal's; what was typed meanwhile
// is forgotten, since the player could not see what it would do.
void SetMinimized(bool minimized) {
    if (minimized == W.Minimized) return;
    W.Minimized = minimized;
    if (minimized) {
        frontend::GameClock().Pause(frontend::NowNs());
    } else {
        frontend::GameClock().Resume(frontend::NowNs());
        frontend::DropKeys();
        W.Dirty = true;
    }
}

// The keys of one event go to the shell; past its room they are lost, as at a full BIOS buffer.
void FeedKeys(const SDL_Event &event, bool forGame) {
    std::deque<KeyCode> keys;
    FeedKeyEvent(W.Pairer, event, keys);
    if (forGame)
        for (KeyCode key : keys) frontend::PostKey(key);
}

void HandleEvent(const SDL_Event &event) {
    switch (event.type) {
    case SDL_QUIT:
        if (W.Ended) {
            W.Closed = true;
            return;
        }
        Close();
        std::fflush(stdout);
        std::exit(CloseStatus);
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            SetMinimized(true);
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED:
            SetMinimized(false);
            break;
        default:
            W.Dirty = true; // exposed, resized: the picture again
            break;
        }
        break;
    case SDL_KEYDOWN:
        if (IsFullScreenToggle(event.key) && event.key.repeat == 0) {
            bool full = (SDL_GetWindowFlags(W.Window) & SDL_WINDOW_FULLSCREEN) != 0;
            SDL_SetWindowFullscreen(W.Window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
            W.Dirty = true;
        }
        [[fallthrough]];
    case SDL_TEXTINPUT:
        FeedKeys(event, !W.Minimized);
        return;
    default:
        break;
    }
    FeedKeys(event, false); // any other event ends a key's pairing with its text
}

// The screen scaled to the window (into a texture of the scaled size) by our own nearest-neighbour maps, so
// that a part redrawn alone lands on exactly the pixels a whole redraw gives it: each window pixel shows the
// screen pixel under its middle.
void Rescale(int ww, int wh) {
    int sw = vga::ScreenWidth(W.Vga);
    W.Rect = ScreenRect(ww, wh, sw, vga::ScreenHeight);
    W.Cols.resize(static_cast<std::size_t>(W.Rect.w));
    W.Rows.resize(static_cast<std::size_t>(W.Rect.h));
    for (int x = 0; x < W.Rect.w; ++x)
        W.Cols[static_cast<std::size_t>(x)] = static_cast<int>((2LL * x + 1) * sw / (2LL * W.Rect.w));
    for (int y = 0; y < W.Rect.h; ++y)
        W.Rows[static_cast<std::size_t>(y)] =
            static_cast<int>((2LL * y + 1) * vga::ScreenHeight / (2LL * W.Rect.h));
    if (W.Texture != nullptr) SDL_DestroyTexture(W.Texture);
    W.Texture = SDL_CreateTexture(W.Renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                  std::max(1, W.Rect.w), std::max(1, W.Rect.h));
}

// The window pixels [first, last) that show screen pixels [from, to) along one axis.
std::pair<int, int> Span(const std::vector<int> &map, int from, int to) {
    auto first = std::lower_bound(map.begin(), map.end(), from);
    auto last = std::lower_bound(first, map.end(), to);
    return {static_cast<int>(first - map.begin()), static_cast<int>(last - map.begin())};
}

// Scales the screen's box straight into the texture; the window box it covers.
SDL_Rect ScaleBox(const vga::Rect &box) {
    auto [x0, x1] = Span(W.Cols, box.X, box.X + box.W);
    auto [y0, y1] = Span(W.Rows, box.Y, box.Y + box.H);
    SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
    void *locked = nullptr;
    int pitch = 0;
    if (r.w <= 0 || r.h <= 0 || W.Texture == nullptr || SDL_LockTexture(W.Texture, &r, &locked, &pitch) != 0)
        return r;
    int sw = vga::ScreenWidth(W.Vga);
    for (int y = y0; y < y1; ++y) {
        const std::uint32_t *src =
            W.Pixels.data() + static_cast<std::ptrdiff_t>(W.Rows[static_cast<std::size_t>(y)]) * sw;
        auto *dst = reinterpret_cast<std::uint32_t *>(static_cast<char *>(locked) +
                                                      static_cast<std::ptrdiff_t>(y - y0) * pitch);
        for (int x = x0; x < x1; ++x) dst[x - x0] = src[W.Cols[static_cast<std::size_t>(x)]];
    }
    SDL_UnlockTexture(W.Texture);
    return r;
}

// Draws what changed since the last frame; nothing at all when nothing did. The software
// renderer draws straight into the window, so a change is copied alone; the accelerated one
// draws a whole frame every time.
void Render() {
    if (W.Renderer == nullptr || W.Minimized) return;
    vga::Phases phases = vga::PhasesAt(frontend::NowNs() - W.EpochNs);
    vga::Cursor cursor{true, 0, 0};
    int pitch = vga::ScreenWidth(W.Vga);
    vga::Rect box = vga::UpdateScreen(W.Drawn, W.Cells.data(), cursor, W.Pixels.data(), pitch, W.Vga, phases);
    if (box.W == 0 && !W.Dirty) return;
    int ww = 0, wh = 0;
    SDL_GetRendererOutputSize(W.Renderer, &ww, &wh);
    SDL_Rect want = ScreenRect(ww, wh, pitch, vga::ScreenHeight);
    if (want.x != W.Rect.x || want.y != W.Rect.y || want.w != W.Rect.w || want.h != W.Rect.h ||
        W.Texture == nullptr) {
        Rescale(ww, wh);
        W.Dirty = true;
    }
    bool whole = W.Dirty || W.Accelerated;
    SDL_Rect part = ScaleBox(whole ? vga::Rect{0, 0, pitch, vga::ScreenHeight} : box);
    if (whole) {
        SDL_SetRenderDrawColor(W.Renderer, 0, 0, 0, 255);
        SDL_RenderClear(W.Renderer);
        SDL_RenderCopy(W.Renderer, W.Texture, nullptr, &W.Rect);
    } else if (part.w > 0 && part.h > 0) {
        SDL_Rect at{W.Rect.x + part.x, W.Rect.y + part.y, part.w, part.h};
        SDL_RenderCopy(W.Renderer, W.Texture, &part, &at);
    }
    SDL_RenderPresent(W.Renderer);
    W.Dirty = false;
    W.Phases = phases;
    ++W.Frames;
    if (W.Observer != nullptr) W.Observer();
}

// Blocks until an event comes or the clock reaches untilNs (negative: no time).
void BlockUntil(std::int64_t untilNs) {
    if (untilNs < 0) {
        SDL_WaitEvent(nullptr);
    } else {
        std::int64_t left = untilNs - frontend::NowNs();
        if (left <= 0) return;
        // Rounded up, so the wait never ends just short of the time and spins.
        SDL_WaitEventTimeout(nullptr,
                             static_cast<int>(std::min<std::int64_t>((left + 999'999) / 1'000'000, 1 << 30)));
    }
    ++W.Wakeups;
}

// The drivers that show the player a window. Where none of them works SDL would fall back to its
// offscreen one, and the game would run unseen until killed; that one and the dummy come only
// when SDL_VIDEODRIVER names them, as the tests do.
constexpr std::array<std::string_view, 6> VisibleDrivers{"x11",      "wayland", "kmsdrm",
                                                         "directfb", "vivante", "rpi"};

bool Visible(std::string_view driver) {
    return std::find(VisibleDrivers.begin(), VisibleDrivers.end(), driver) != VisibleDrivers.end();
}

std::string Env(const char *name) {
    const char *value = std::getenv(name);
    return value != nullptr ? value : "";
}

// A value from the environment on one line, whatever bytes it holds.
std::string Printable(const std::string &text) {
    std::string out;
    for (unsigned char c : text) {
        if (c >= 0x20 && c != 0x7F) {
            out += static_cast<char>(c);
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

// libwayland finds a relative WAYLAND_DISPLAY (or its default) under XDG_RUNTIME_DIR; without that
// it fails with a stderr line of its own, which would come before ours.
bool WaylandCanConnect() {
    return !Env("XDG_RUNTIME_DIR").empty() || Env("WAYLAND_DISPLAY").rfind('/', 0) == 0;
}

std::string NoDisplay() {
    std::string x = Env("DISPLAY"), wayland = Env("WAYLAND_DISPLAY");
    if (x.empty() && wayland.empty()) return "cannot open a window: no display (DISPLAY is not set)";
    std::string where;
    if (!x.empty()) where = "DISPLAY=" + Printable(x);
    if (!wayland.empty())
        where += (where.empty() ? "WAYLAND_DISPLAY=" : " or WAYLAND_DISPLAY=") + Printable(wayland);
    return "cannot open a window: no display at " + where;
}

// SDL's video on the first driver that shows a window, in SDL's own order; "" or the reason.
std::string StartVideo() {
    if (!Env(SDL_HINT_VIDEODRIVER).empty()) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return std::string("cannot start SDL: ") + SDL_GetError();
        return {};
    }
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        std::string_view driver = SDL_GetVideoDriver(i);
        if (!Visible(driver) || (driver == "wayland" && !WaylandCanConnect())) continue;
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver.data());
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return {};
    }
    return NoDisplay();
}

// Xlib's own answer to a lost server is its message and exit(1); ours names the program and
// ends as the window's close does. A game that had ended was kept before this can come.
std::string LostServerLine;

int LostXServer(void *) {
    std::fflush(stdout);
    std::fputs(LostServerLine.c_str(), stderr);
    _exit(LostDisplayStatus);
}

// SDL loads Xlib itself, so its handler is set through the library SDL loaded.
void HandleLostXServer() {
    if (std::string_view(SDL_GetCurrentVideoDriver()) != "x11") return;
    void *xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (xlib == nullptr) return;
    using IoHandler = int (*)(void *);
    auto set = reinterpret_cast<IoHandler (*)(IoHandler)>(dlsym(xlib, "XSetIOErrorHandler"));
    LostServerLine = "zoltari-sdl: lost the X server at DISPLAY=" + Printable(Env("DISPLAY")) + "\n";
    if (set != nullptr) set(LostXServer);
    dlclose(xlib);
}

} // namespace

std::string Open(const WindowOptions &options) {
    // The software path: one thread and a few MB, where GL loads a whole driver.
    if (!options.Accelerated) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // A game that waits for the player need not keep the screen saver away. This does not keep
    // SDL off D-Bus: SDL_Init connects to it all the same, running dbus-launch where no session
    // bus is.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (std::string problem = StartVideo(); !problem.empty()) return problem;
    HandleLostXServer();
    W.Vga.NineDotCells = options.NineDot;
    W.Vga.Format = vga::PixelFormat::Argb8888;
    int width = vga::ScreenWidth(W.Vga);
    W.Pixels.assign(static_cast<std::size_t>(width * vga::ScreenHeight), 0xFF000000u);
    W.Window = SDL_CreateWindow("zoltari-sdl", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.Width,
                                options.Height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    if (W.Window == nullptr) return std::string("cannot open a window: ") + SDL_GetError();
    SDL_SetWindowMinimumSize(W.Window, 320, 240);
    W.Renderer = SDL_CreateRenderer(W.Window, -1,
                                    options.Accelerated ? SDL_RENDERER_ACCELERATED : SDL_RENDERER_SOFTWARE);
    if (W.Renderer == nullptr) return std::string("cannot draw in the window: ") + SDL_GetError();
    W.Accelerated = options.Accelerated;
    W.Drawn = {};
    W.Rect = {};
    W.Dirty = true;
    SDL_StartTextInput();
    W.EpochNs = frontend::NowNs();
    return {};
}

void Close() {
    if (W.Texture != nullptr) SDL_DestroyTexture(W.Texture);
    if (W.Renderer != nullptr) SDL_DestroyRenderer(W.Renderer);
    if (W.Window != nullptr) SDL_DestroyWindow(W.Window);
    W.Texture = nullptr;
    W.Renderer = nullptr;
    W.Window = nullptr;
    SDL_Quit();
}

SDL_Rect ScreenRect(int windowWidth, int windowHeight, int screenWidth, int screenHeight) {
    (void)screenWidth;
    auto widthFor = [](int h) { return (h * 4 + 1) / 3; };
    int h = 0;
    for (int k = windowHeight / screenHeight; k >= 1 && h == 0; --k)
        if (widthFor(k * screenHeight) <= windowWidth) h = k * screenHeight;
    if (h == 0) h = std::min(windowHeight, windowWidth * 3 / 4);
    int w = std::min(widthFor(h), windowWidth);
    return {(windowWidth - w) / 2, (windowHeight - h) / 2, w, h};
}

void WaitForKeyOrClose() {
    frontend::DropKeys();
    W.Ended = true;
    for (;;) {
        device::ReadInput();
        if (frontend::KeysWaiting() || W.Closed) return;
        device::Block(-1, true);
    }
}

void SetFrameObserver(FrameObserver observer) { W.Observer = observer; }
SDL_Renderer *Renderer() { return W.Renderer; }
SDL_Window *Window() { return W.Window; }
SDL_Rect ShownRect() { return W.Rect; }
const Cell *ShownCells() { return W.Cells.data(); }
vga::Phases ShownPhases() { return W.Phases; }
std::uint64_t FramesDrawn() { return W.Frames; }
std::uint64_t Wakeups() { return W.Wakeups; }
int ScreenWidth() { return vga::ScreenWidth(W.Vga); }

} // namespace sdlwin

namespace device {

using namespace sdlwin;

void TakeScreen() {
    W.Dirty = true;
    if (W.Window != nullptr) SDL_ShowWindow(W.Window);
}

void Show(const Cell *cells) {
    std::copy(cells, cells + ScreenCells, W.Cells.begin());
    Render();
}

// The window keeps the final screen; a player at a terminal also gets its rows there, as the
// terminal build leaves them.
void GiveScreenBack(int row) {
    if (isatty(STDOUT_FILENO) != 0) {
        row = std::clamp(row, 0, MaxScreenRows);
        for (int r = 0; r < row; ++r) {
            std::string text;
            for (int c = 0; c < MaxScreenCols; ++c)
                text += static_cast<char>(CellChar(W.Cells[static_cast<std::size_t>(r * MaxScreenCols + c)]));
            while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
            PrintLine(cp437::Utf8Of(text));
        }
    }
    std::fflush(stdout);
}

void WriteLine(std::string_view line) {
    PrintLine(cp437::Utf8Of(line));
    std::fflush(stdout);
}

void Caption(std::string_view line) {
    if (W.Window == nullptr) return;
    const std::string title =
        line.empty() ? std::string("zoltari-sdl") : "zoltari-sdl: " + cp437::Utf8Of(line);
    SDL_SetWindowTitle(W.Window, title.c_str());
}

// Every event that has come; a key and its text arrive in the same batch.
void ReadInput() {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) HandleEvent(event);
    EndKeyBatch(W.Pairer);
}

// SDL wakes for any event, keys or not: the shell reads them and calls again.
void Block(std::int64_t untilNs, bool) {
    Render();
    if (W.Minimized) {
        BlockUntil(-1); // no game time passes, nothing is seen
        return;
    }
    std::int64_t now = frontend::NowNs();
    std::int64_t until = vga::NextToggleAfter(now - W.EpochNs) + W.EpochNs;
    if (untilNs >= 0) until = std::min(until, untilNs);
    BlockUntil(until);
}

} // namespace device
