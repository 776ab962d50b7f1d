// The window's device calls (platform/common/device.h): the shell runs the seam on them. Events are
// read only in ReadInput, in the game's own flow; the window redraws only when the cells, the blink
// or cursor phase or the window changed.
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/common/device.h"
#include "platform/common/frontend.h"
#include "platform/cp437.h"
#include "platform/sdl/area_scale.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/sdl_window.h"
#include "platform/vga/vga_screen.h"

namespace sdlwin {
namespace {

struct WindowState {
    SDL_Window *Window = nullptr;
    SDL_Renderer *Renderer = nullptr; // with --accelerated only
    SDL_Texture *Texture = nullptr;   // the frame for that renderer
    vga::Options Vga;
    vga::ScreenState Drawn;
    std::vector<std::uint32_t> Pixels; // the VGA's dots
    std::array<Cell, ScreenCells> Cells{};
    bool Dirty = true;      // the window needs the whole picture again
    bool Minimized = false; // the game clock stands still
    SDL_Rect Rect{};        // where the picture is in the window
    vga::Phases Phases;
    std::uint64_t Frames = 0;
    std::uint64_t Wakeups = 0;
    FrameObserver Observer = nullptr;
    bool FitFirst = false; // the first size still to be fitted, frame and all, once shown
    std::int64_t ShownNs = 0;
    int FrameWidth = 0, FrameHeight = 0;
    std::vector<std::uint32_t> Frame; // the window's pixels, black around the picture
    areascale::Axis Across, Down;     // the picture's pixels over the dots
    SDL_Rect Windowed{};              // the window's place and size before full screen
    bool WindowManager = true;        // false: full screen is the window made the display's size
    bool FullByHand = false;
    bool Ended = false; // the game is over: closing the window is the normal way out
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

// Back from full screen the window takes its own size and place again. With no window manager to
// make it full screen, the window itself is made the display's size.
void ToggleFullScreen() {
    bool full = W.FullByHand || (SDL_GetWindowFlags(W.Window) & SDL_WINDOW_FULLSCREEN) != 0;
    if (!full) {
        SDL_GetWindowPosition(W.Window, &W.Windowed.x, &W.Windowed.y);
        SDL_GetWindowSize(W.Window, &W.Windowed.w, &W.Windowed.h);
        SDL_Rect display{};
        if (!W.WindowManager &&
            SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(W.Window)), &display) == 0) {
            W.FullByHand = true;
            SDL_SetWindowPosition(W.Window, display.x, display.y);
            SDL_SetWindowSize(W.Window, display.w, display.h);
        } else {
            SDL_SetWindowFullscreen(W.Window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        }
    } else {
        if (!W.FullByHand) SDL_SetWindowFullscreen(W.Window, 0);
        W.FullByHand = false;
        if (W.Windowed.w > 0) {
            SDL_SetWindowSize(W.Window, W.Windowed.w, W.Windowed.h);
            SDL_SetWindowPosition(W.Window, W.Windowed.x, W.Windowed.y);
        }
    }
    W.Dirty = true;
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
        if (IsFullScreenToggle(event.key) && event.key.repeat == 0) ToggleFullScreen();
        [[fallthrough]];
    case SDL_TEXTINPUT:
        FeedKeys(event, !W.Minimized);
        return;
    default:
        break;
    }
    FeedKeys(event, false); // any other event ends a key's pairing with its text
}

// The window's size in pixels: the surface the software path draws on, or the renderer's output.
SDL_Point OutputSize() {
    SDL_Point size{0, 0};
    if (W.Renderer != nullptr) {
        SDL_GetRendererOutputSize(W.Renderer, &size.x, &size.y);
    } else if (SDL_Surface *surface = SDL_GetWindowSurface(W.Window)) {
        size = {surface->w, surface->h};
    }
    return size;
}

// A frame of the window's size, the picture's place in it and the scaling's weights.
void Resize(SDL_Point size) {
    W.FrameWidth = size.x;
    W.FrameHeight = size.y;
    W.Frame.assign(static_cast<std::size_t>(size.x) * static_cast<std::size_t>(size.y), 0xFF000000u);
    W.Rect = ScreenRect(size.x, size.y, vga::ScreenWidth(W.Vga), vga::ScreenHeight);
    W.Across = areascale::MakeAxis(vga::ScreenWidth(W.Vga), W.Rect.w);
    W.Down = areascale::MakeAxis(vga::ScreenHeight, W.Rect.h);
    if (W.Texture != nullptr) SDL_DestroyTexture(W.Texture);
    W.Texture = nullptr;
    if (W.Renderer != nullptr)
        W.Texture = SDL_CreateTexture(W.Renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                      std::max(1, size.x), std::max(1, size.y));
}

// Scales the dots of `box` into the frame; the window's rectangle it changed.
SDL_Rect ScaleBox(const vga::Rect &box) {
    auto [x0, x1] = areascale::PixelsOver(W.Across, box.X, box.X + box.W);
    auto [y0, y1] = areascale::PixelsOver(W.Down, box.Y, box.Y + box.H);
    std::uint32_t *origin = W.Frame.data() + static_cast<std::ptrdiff_t>(W.Rect.y) * W.FrameWidth + W.Rect.x;
    areascale::Scale(W.Across, W.Down, W.Pixels.data(), vga::ScreenWidth(W.Vga), origin, W.FrameWidth, x0, x1,
                     y0, y1);
    return {W.Rect.x + x0, W.Rect.y + y0, x1 - x0, y1 - y0};
}

// Sends the frame's rectangle to the window. The software path sends only that rectangle to the
// X server; the accelerated one draws a whole frame every time.
void PresentRect(const SDL_Rect &r) {
    const std::uint32_t *from = W.Frame.data() + static_cast<std::ptrdiff_t>(r.y) * W.FrameWidth + r.x;
    const int pitch = W.FrameWidth * 4;
    if (W.Renderer != nullptr) {
        SDL_UpdateTexture(W.Texture, &r, from, pitch);
        SDL_RenderCopy(W.Renderer, W.Texture, nullptr, nullptr);
        SDL_RenderPresent(W.Renderer);
        return;
    }
    SDL_Surface *surface = SDL_GetWindowSurface(W.Window);
    if (surface == nullptr || surface->w != W.FrameWidth || surface->h != W.FrameHeight) return;
    SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_ARGB8888, from, pitch, surface->format->format,
                      static_cast<char *>(surface->pixels) +
                          static_cast<std::ptrdiff_t>(r.y) * surface->pitch +
                          static_cast<std::ptrdiff_t>(r.x) * surface->format->BytesPerPixel,
                      surface->pitch);
    SDL_UpdateWindowSurfaceRects(W.Window, &r, 1);
}

// Draws what changed since the last frame; nothing at all when nothing did.
void Render() {
    if (W.Window == nullptr || W.Minimized) return;
    vga::Phases phases = vga::PhasesAt(frontend::NowNs() - W.EpochNs);
    vga::Cursor cursor{true, 0, 0};
    int pitch = vga::ScreenWidth(W.Vga);
    vga::Rect box = vga::UpdateScreen(W.Drawn, W.Cells.data(), cursor, W.Pixels.data(), pitch, W.Vga, phases);
    if (box.W == 0 && !W.Dirty) return;
    SDL_Point size = OutputSize();
    if (size.x <= 0 || size.y <= 0) return;
    if (size.x != W.FrameWidth || size.y != W.FrameHeight || W.Frame.empty()) {
        Resize(size);
        W.Dirty = true;
    }
    if (W.Dirty) {
        ScaleBox({0, 0, pitch, vga::ScreenHeight});
        PresentRect({0, 0, W.FrameWidth, W.FrameHeight});
    } else if (SDL_Rect part = ScaleBox(box); part.w > 0 && part.h > 0) {
        PresentRect(part);
    }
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

// Where no session bus is running, SDL's start would launch one (dbus-launch) that outlives the
// game until the X server ends; the game needs nothing of D-Bus, so SDL is kept off it there.
bool HaveSessionBus() {
    if (!Env("DBUS_SESSION_BUS_ADDRESS").empty()) return true;
    std::string runtime = Env("XDG_RUNTIME_DIR");
    return !runtime.empty() && access((runtime + "/bus").c_str(), F_OK) == 0;
}

int InitVideo() {
    if (HaveSessionBus()) return SDL_InitSubSystem(SDL_INIT_VIDEO);
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    int status = SDL_InitSubSystem(SDL_INIT_VIDEO);
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    return status;
}

// SDL's video on the first driver that shows a window, in SDL's own order; "" or the reason.
std::string StartVideo() {
    if (!Env(SDL_HINT_VIDEODRIVER).empty()) {
        if (InitVideo() != 0) return std::string("cannot start SDL: ") + SDL_GetError();
        return {};
    }
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        std::string_view driver = SDL_GetVideoDriver(i);
        if (!Visible(driver) || (driver == "wayland" && !WaylandCanConnect())) continue;
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver.data());
        if (InitVideo() == 0) return {};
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

// Xlib's XErrorEvent, whose layout is Xlib's ABI.
struct XError {
    int Type;
    void *Display;
    unsigned long ResourceId;
    unsigned long Serial;
    unsigned char ErrorCode;
    unsigned char RequestCode;
    unsigned char MinorCode;
};
using ErrorHandler = int (*)(void *, XError *);
ErrorHandler XlibErrorHandler = nullptr;

// SDL 2.26 may wake its event wait with an event sent to the window it has just destroyed, when
// the window closes; Xlib's own handler would end the program for that with status 1 and a
// protocol error on stderr. Any other error goes to Xlib's handler.
int IgnoreWakeupOfGoneWindow(void *display, XError *error) {
    constexpr unsigned char BadWindow = 3, SendEvent = 25;
    if (error->ErrorCode == BadWindow && error->RequestCode == SendEvent) return 0;
    return XlibErrorHandler != nullptr ? XlibErrorHandler(display, error) : 0;
}

// SDL loads Xlib itself, so its handlers are set through the library SDL loaded.
void HandleLostXServer() {
    if (std::string_view(SDL_GetCurrentVideoDriver()) != "x11") return;
    void *xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (xlib == nullptr) return;
    using IoHandler = int (*)(void *);
    auto set = reinterpret_cast<IoHandler (*)(IoHandler)>(dlsym(xlib, "XSetIOErrorHandler"));
    LostServerLine = "zoltari-sdl: lost the X server at DISPLAY=" + Printable(Env("DISPLAY")) + "\n";
    if (set != nullptr) set(LostXServer);
    auto setError = reinterpret_cast<ErrorHandler (*)(ErrorHandler)>(dlsym(xlib, "XSetErrorHandler"));
    if (setError != nullptr) XlibErrorHandler = setError(IgnoreWakeupOfGoneWindow);
    dlclose(xlib);
}

// Xlib writes a title of UTF-8 as window managers read it (_NET_WM_NAME) only in a UTF-8 locale: in
// the C locale one with an ä would not be written at all. The locale is the program's for that
// call alone.
void SetTitle(const std::string &title) {
    const char *now = std::setlocale(LC_CTYPE, nullptr);
    std::string was = now != nullptr ? now : "C";
    if (std::setlocale(LC_CTYPE, "") == nullptr || MB_CUR_MAX == 1) std::setlocale(LC_CTYPE, "C.UTF-8");
    SDL_SetWindowTitle(W.Window, title.c_str());
    std::setlocale(LC_CTYPE, was.c_str());
}

// Whether an X window manager runs: without one SDL's full screen changes its idea of the window's
// size but not the window. Other drivers have their compositor. Xlib is the library SDL loaded.
bool HaveWindowManager() {
    if (std::string_view(SDL_GetCurrentVideoDriver()) != "x11") return true;
    void *xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (xlib == nullptr) return true;
    using Open = void *(*)(const char *);
    using CloseDisplay = int (*)(void *);
    using Root = unsigned long (*)(void *);
    using InternAtom = unsigned long (*)(void *, const char *, int);
    using GetProperty = int (*)(void *, unsigned long, unsigned long, long, long, int, unsigned long,
                                unsigned long *, int *, unsigned long *, unsigned long *, unsigned char **);
    using Free = int (*)(void *);
    auto open = reinterpret_cast<Open>(dlsym(xlib, "XOpenDisplay"));
    auto close = reinterpret_cast<CloseDisplay>(dlsym(xlib, "XCloseDisplay"));
    auto root = reinterpret_cast<Root>(dlsym(xlib, "XDefaultRootWindow"));
    auto intern = reinterpret_cast<InternAtom>(dlsym(xlib, "XInternAtom"));
    auto get = reinterpret_cast<GetProperty>(dlsym(xlib, "XGetWindowProperty"));
    auto release = reinterpret_cast<Free>(dlsym(xlib, "XFree"));
    bool found = true;
    void *x = open != nullptr && close && root && intern && get && release ? open(nullptr) : nullptr;
    if (x != nullptr) {
        constexpr unsigned long WindowType = 33; // XA_WINDOW
        unsigned long type = 0, count = 0, after = 0;
        int format = 0;
        unsigned char *data = nullptr;
        unsigned long check = intern(x, "_NET_SUPPORTING_WM_CHECK", 1);
        found = check != 0 &&
                get(x, root(x), check, 0, 1, 0, WindowType, &type, &format, &count, &after, &data) == 0 &&
                count == 1;
        if (data != nullptr) release(data);
        close(x);
    }
    dlclose(xlib);
    return found;
}

// A window manager's frame is known only some time after the window is shown: until it is (or for
// a second, with no window manager), each look for it makes the window and its frame fit the
// usable area, centred in it.
void FitFrame() {
    int top = 0, left = 0, bottom = 0, right = 0;
    bool framed = SDL_GetWindowBordersSize(W.Window, &top, &left, &bottom, &right) == 0 &&
                  (top | left | bottom | right) != 0;
    if (!framed) {
        if (frontend::NowNs() - W.ShownNs > 1'000'000'000) W.FitFirst = false;
        return;
    }
    W.FitFirst = false;
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(W.Window)), &usable) != 0) return;
    SDL_Point size = FirstSize(usable.w - left - right, usable.h - top - bottom);
    int w = 0, h = 0;
    SDL_GetWindowSize(W.Window, &w, &h);
    if (size.x != w || size.y != h) SDL_SetWindowSize(W.Window, size.x, size.y);
    SDL_SetWindowPosition(W.Window, usable.x + left + (usable.w - left - right - size.x) / 2,
                          usable.y + top + (usable.h - top - bottom - size.y) / 2);
    W.Dirty = true;
}

} // namespace

std::string Open(const WindowOptions &options) {
    // The software path: one thread and a few MB, where GL loads a whole driver.
    if (!options.Accelerated) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A game that waits for the player need not keep the screen saver away.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (std::string problem = StartVideo(); !problem.empty()) return problem;
    HandleLostXServer();
    W.Vga.NineDotCells = options.NineDot;
    W.Vga.Format = vga::PixelFormat::Argb8888;
    int width = vga::ScreenWidth(W.Vga);
    W.Pixels.assign(static_cast<std::size_t>(width * vga::ScreenHeight), 0xFF000000u);
    SDL_Rect usable{0, 0, 1067, 800};
    SDL_GetDisplayUsableBounds(0, &usable);
    SDL_Point size =
        options.Width > 0 ? SDL_Point{options.Width, options.Height} : FirstSize(usable.w, usable.h);
    W.Window = SDL_CreateWindow("zoltari-sdl", usable.x + (usable.w - size.x) / 2,
                                usable.y + (usable.h - size.y) / 2, size.x, size.y,
                                SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    if (W.Window == nullptr) return std::string("cannot open a window: ") + SDL_GetError();
    SDL_SetWindowMinimumSize(W.Window, 320, 240);
    W.Renderer = nullptr;
    if (options.Accelerated) {
        W.Renderer = SDL_CreateRenderer(W.Window, -1, SDL_RENDERER_ACCELERATED);
        if (W.Renderer == nullptr) return std::string("cannot draw in the window: ") + SDL_GetError();
    }
    W.WindowManager = HaveWindowManager();
    W.FullByHand = false;
    W.FitFirst = options.Width <= 0;
    W.ShownNs = 0;
    W.Drawn = {};
    W.Rect = {};
    W.Frame.clear();
    W.FrameWidth = W.FrameHeight = 0;
    W.Windowed = {};
    W.Dirty = true;
    W.Ended = W.Closed = false;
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
    (void)screenHeight;
    int h = std::min(windowHeight, (windowWidth * 3 + 2) / 4);
    int w = std::min(windowWidth, (h * 4 + 1) / 3);
    return {(windowWidth - w) / 2, (windowHeight - h) / 2, w, h};
}

SDL_Point FirstSize(int usableWidth, int usableHeight) {
    int fit = std::min(usableHeight, (usableWidth * 3 + 2) / 4);
    int h = fit >= 2 * vga::ScreenHeight ? fit / vga::ScreenHeight * vga::ScreenHeight : fit;
    h = std::max(h, 240);
    return {std::max(std::min(usableWidth, (h * 4 + 1) / 3), 320), h};
}

void WaitForKeyOrClose(const std::string &placeLine) {
    frontend::DropKeys();
    W.Ended = true;
    // The place and the way out where the player looks, the final screen's cells untouched.
    std::string title = "zoltari-sdl";
    if (!placeLine.empty()) title += " — " + placeLine;
    title += " — lopeta: mikä tahansa näppäin";
    if (W.Window != nullptr) SetTitle(title);
    for (;;) {
        device::ReadInput();
        if (frontend::KeysWaiting() || W.Closed) return;
        device::Block(-1, true);
    }
}

void SetFrameObserver(FrameObserver observer) { W.Observer = observer; }
ShownImage WindowPixels() {
    ShownImage image;
    image.Width = W.FrameWidth;
    image.Height = W.FrameHeight;
    image.Pixels.resize(static_cast<std::size_t>(image.Width) * static_cast<std::size_t>(image.Height));
    if (W.Renderer != nullptr) {
        SDL_RenderReadPixels(W.Renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, image.Pixels.data(),
                             image.Width * 4);
    } else if (SDL_Surface *surface = SDL_GetWindowSurface(W.Window);
               surface != nullptr && surface->w == image.Width && surface->h == image.Height) {
        SDL_ConvertPixels(image.Width, image.Height, surface->format->format, surface->pixels, surface->pitch,
                          SDL_PIXELFORMAT_ARGB8888, image.Pixels.data(), image.Width * 4);
    }
    return image;
}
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
    if (W.Window == nullptr) return;
    SDL_ShowWindow(W.Window);
    W.ShownNs = frontend::NowNs();
}

void Show(const Cell *cells) {
    std::copy(cells, cells + ScreenCells, W.Cells.begin());
    Render();
}

// The window keeps the final screen; a player at a terminal also gets its rows there, as the
// terminal build leaves them, with the line above them wherever the output goes.
void GiveScreenBack(int row, std::string_view above) {
    if (!above.empty()) PrintLine(cp437::Utf8Of(above));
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
    SetTitle(title);
}

// Every event that has come; a key and its text arrive in the same batch.
void ReadInput() {
    if (W.FitFirst && W.ShownNs != 0) FitFrame();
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
