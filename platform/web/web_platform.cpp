// The web page's device under the shared shell. The game runs as the wasm's main; its one
// blocking call, Block, suspends through ASYNCIFY on a promise that settles at the deadline or on
// a key, so the page polls nothing. The page's script (glue.js) delivers keys and visibility
// through the exports below and draws what Show hands it; the cells are drawn here, by the
// shared VGA code. The screen's characters go to the page as text too, for screen readers.
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "generated/languages.h"
#include "platform/common/device.h"
#include "platform/common/frontend.h"
#include "platform/common/seed.h"
#include "platform/cp437.h"
#include "platform/platform.h"
#include "platform/vga/vga_screen.h"
#include "platform/web/web_keys.h"

// clang-format off
EM_JS(void, JsPut, (const std::uint32_t *pixels, int width, int x, int y, int w, int h),
      { Module.webPut(pixels, width, x, y, w, h); });
EM_JS(void, JsToggleIn, (double ms), { Module.webToggleIn(ms); });
EM_JS(void, JsStdout, (const char *line), { Module.webStdout(UTF8ToString(line)); });
EM_JS(void, JsCaption, (const char *line), { if (Module.webCaption) Module.webCaption(UTF8ToString(line)); });
EM_JS(void, JsText, (const char *rows), { Module.webText(UTF8ToString(rows)); });
EM_ASYNC_JS(void, JsSuspend, (double untilMs, int onKey), { await Module.webSuspend(untilMs, onKey); });
// clang-format on

namespace {

const vga::Options Look{true, vga::PixelFormat::Abgr8888};

std::array<Cell, ScreenCells> Shown{};
std::vector<std::uint32_t> Pixels(static_cast<std::size_t>(vga::ScreenHeight) * 720);
vga::ScreenState Drawn;
vga::Cursor CursorAt{};
bool Hidden = false;
bool Still = false;                 // prefers-reduced-motion: nothing blinks
std::array<char, ScreenCells> Said; // the characters last handed to the page as text

bool AnythingBlinks() {
    if (CursorAt.Shown) return true;
    return std::any_of(Shown.begin(), Shown.end(), [](Cell c) { return (CellAttr(c) & 0x80) != 0; });
}

// Draws what changed since the last time and sets the timer to the next blink toggle, if
// anything blinks: no frame is drawn while nothing changes.
void Redraw() {
    // The shell's monotonic clock is performance.now() here, the blink timer's clock too.
    const std::int64_t now = frontend::NowNs();
    const int width = vga::ScreenWidth(Look);
    const vga::Phases phases = Still ? vga::Phases{} : vga::PhasesAt(now);
    vga::Rect r = vga::UpdateScreen(Drawn, Shown.data(), CursorAt, Pixels.data(), width, Look, phases);
    if (r.W > 0) JsPut(Pixels.data(), width, r.X, r.Y, r.W, r.H);
    if (Still || Hidden || !AnythingBlinks())
        JsToggleIn(-1);
    else
        JsToggleIn(static_cast<double>(vga::NextToggleAfter(now) - now) / 1e6);
}

// The rows as UTF-8 lines, when a character changed: colours and blinking are not text.
void SayText() {
    bool same = true;
    for (int i = 0; i < ScreenCells; ++i) {
        const char c = static_cast<char>(CellChar(Shown[i]));
        same = same && Said[i] == c;
        Said[i] = c;
    }
    if (same) return;
    std::string rows;
    for (int row = 0; row < MaxScreenRows; ++row) {
        if (row > 0) rows += '\n';
        rows += cp437::Utf8Of(std::string_view(Said.data() + row * MaxScreenCols, MaxScreenCols));
    }
    JsText(rows.c_str());
}

} // namespace

namespace device {

void TakeScreen() { CursorAt = {true, 0, 0}; }

void Show(const Cell *cells) {
    std::copy(cells, cells + ScreenCells, Shown.begin());
    Redraw();
    SayText();
}

void GiveScreenBack(int row, std::string_view above) {
    // The final screen stays on the canvas; no prompt follows it, so no cursor either. The page
    // lists its own games.
    (void)row;
    (void)above;
    CursorAt.Shown = false;
    Redraw();
}

void WriteLine(std::string_view line) { JsStdout(cp437::Utf8Of(line).c_str()); }

void Caption(std::string_view line) { JsCaption(cp437::Utf8Of(line).c_str()); }

// The page's keys were posted as they came, by web_key.
void ReadInput() {}

void Block(std::int64_t untilNs, bool watchKeys) {
    // Settles at untilNs (as ms on performance.now()), on a key when asked, or when the page is
    // hidden or shown; the shell checks each case again.
    JsSuspend(untilNs < 0 ? -1.0 : static_cast<double>(untilNs) / 1e6, watchKeys ? 1 : 0);
}

} // namespace device

// What the page calls.
extern "C" {

// ?seed=N: 1 when it is a whole number that fits (the game then uses it), else 0. The length
// is the page's: a NUL in the text ("5%00") must not end it early.
EMSCRIPTEN_KEEPALIVE int web_set_seed(const char *text, int length) {
    std::uint64_t seed = 0;
    if (length < 0 || !ParseSeed(std::string_view(text, static_cast<std::size_t>(length)), seed)) return 0;
    frontend::SetSeed(seed);
    return 1;
}

// ?lang= or the page's switch: 1 when a language of that code is there (the game then speaks
// it), else 0.
EMSCRIPTEN_KEEPALIVE int web_set_language(const char *text, int length) {
    if (length < 0) return 0;
    const std::string_view code(text, static_cast<std::size_t>(length));
    for (std::string_view known : texts::generated::LanguageCodes)
        if (code == known) {
            frontend::SetLanguage(code);
            return 1;
        }
    return 0;
}

// A key from the page: its KeyCode, 0 when the game does not take it (the page then leaves the
// key to the browser).
EMSCRIPTEN_KEEPALIVE int web_key(const char *code, int codepoint, int modifiers) {
    KeyCode key = web::KeyOfEvent(code, static_cast<char32_t>(codepoint), modifiers);
    if (key != 0 && !Hidden) frontend::PostKey(key);
    return key;
}

// A key that arrives once the game clock reaches `tick`, for replaying a game.
EMSCRIPTEN_KEEPALIVE int web_key_at(const char *code, int codepoint, int modifiers, double tick) {
    // A tick that is no whole count would not convert (NaN, negative, past 64 bits).
    if (!(tick >= 0 && tick < 1.8e19)) return 0;
    KeyCode key = web::KeyOfEvent(code, static_cast<char32_t>(codepoint), modifiers);
    if (key == 0) return 0;
    frontend::PostKeyAt(key, static_cast<std::uint64_t>(tick));
    return key;
}

// The page hidden or shown: the game clock stops meanwhile, and so does the blink.
EMSCRIPTEN_KEEPALIVE void web_visibility(int hidden) {
    Hidden = hidden != 0;
    if (Hidden)
        frontend::GameClock().Pause(frontend::NowNs());
    else
        frontend::GameClock().Resume(frontend::NowNs());
    Redraw();
}

// prefers-reduced-motion, as the page reads it: 1 stops the blinking, the cursor shown steadily.
EMSCRIPTEN_KEEPALIVE void web_still(int still) {
    Still = still != 0;
    Redraw();
}

// The blink timer's call.
EMSCRIPTEN_KEEPALIVE void web_redraw() { Redraw(); }

// For tests: the cells last shown, and the game clock.
EMSCRIPTEN_KEEPALIVE const Cell *web_cells() { return Shown.data(); }
EMSCRIPTEN_KEEPALIVE double web_ticks() {
    return static_cast<double>(frontend::GameClock().Ticks(frontend::NowNs()));
}

} // extern "C"
