// The seam in a web page. The game runs as the wasm's main; its one blocking call, Wait, suspends
// through ASYNCIFY on a promise that settles at the deadline or on a key, so the page polls
// nothing. The page's script (glue.js) delivers keys and visibility through the exports below and
// draws what Present hands it; the cells are drawn here, by the shared VGA code.
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <ctime>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "game/game_state.h"
#include "game/lifecycle.h"
#include "platform/common/cp437_utf8.h"
#include "platform/common/score_file.h"
#include "platform/common/seed.h"
#include "platform/common/tick_clock.h"
#include "platform/platform.h"
#include "platform/vga/vga_screen.h"
#include "platform/web/web_keys.h"

// clang-format off
EM_JS(void, JsPut, (const std::uint32_t *pixels, int width, int x, int y, int w, int h),
      { Module.webPut(pixels, width, x, y, w, h); });
EM_JS(void, JsToggleIn, (double ms), { Module.webToggleIn(ms); });
EM_JS(void, JsStdout, (const char *line), { Module.webStdout(UTF8ToString(line)); });
EM_JS(void, JsGameOver, (const char *record), { Module.webGameOver(UTF8ToString(record)); });
EM_ASYNC_JS(void, JsSuspend, (double untilMs, int onKey), { await Module.webSuspend(untilMs, onKey); });
// clang-format on

namespace {

// Keys beyond this are dropped, as the BIOS beeped at a full buffer.
constexpr std::size_t MaxPendingKeys = 256;

const vga::Options Look{true, vga::PixelFormat::Abgr8888};

struct TimedKey {
    std::uint64_t Tick;
    KeyCode Key;
};

tickclock::Clock GameClock;
std::deque<KeyCode> Pending;
std::deque<TimedKey> Timed; // keys given for ticks of the game clock, in tick order
std::array<Cell, ScreenCells> Shown{};
std::vector<std::uint32_t> Pixels(static_cast<std::size_t>(vga::ScreenHeight) * 720);
vga::ScreenState Drawn;
vga::Cursor CursorAt{};
std::vector<std::string> KeptLines;
bool ScreenTaken = false;
bool Hidden = false;
bool SeedGiven = false;
std::uint64_t GivenSeed = 0;

std::int64_t NowNs() { return static_cast<std::int64_t>(emscripten_get_now() * 1e6); }

bool AnythingBlinks() {
    if (CursorAt.shown) return true;
    return std::any_of(Shown.begin(), Shown.end(), [](Cell c) { return (CellAttr(c) & 0x80) != 0; });
}

// Draws what changed since the last time and sets the timer to the next blink toggle, if
// anything blinks: no frame is drawn while nothing changes.
void Redraw() {
    const std::int64_t now = NowNs();
    const int width = vga::ScreenWidth(Look);
    vga::Rect r =
        vga::UpdateScreen(Drawn, Shown.data(), CursorAt, Pixels.data(), width, Look, vga::PhasesAt(now));
    if (r.w > 0) JsPut(Pixels.data(), width, r.x, r.y, r.w, r.h);
    if (Hidden || !AnythingBlinks())
        JsToggleIn(-1);
    else
        JsToggleIn(static_cast<double>(vga::NextToggleAfter(now) - now) / 1e6);
}

void ReleaseDueKeys() {
    const std::uint64_t now = GameClock.Ticks(NowNs());
    while (!Timed.empty() && Timed.front().Tick <= now && Pending.size() < MaxPendingKeys) {
        Pending.push_back(Timed.front().Key);
        Timed.pop_front();
    }
}

scores::Ending ScoreEnding(Ending e) {
    switch (e) {
    case Ending::Caught:
        return scores::Ending::Caught;
    case Ending::Master:
        return scores::Ending::Master;
    case Ending::Lamer:
        break;
    }
    return scores::Ending::Lamer;
}

} // namespace

namespace platform {

Geometry ReadGeometry() { return {MaxScreenCols, MaxScreenRows, true}; }

void SetTextMode() {
    ScreenTaken = true;
    CursorAt = {true, 0, 0};
}

void Present(const Cell *cells) {
    std::copy(cells, cells + ScreenCells, Shown.begin());
    Redraw();
}

void ReleaseScreen(int row) {
    // The final screen stays on the canvas; no prompt follows it, so no cursor either.
    (void)row;
    ScreenTaken = false;
    CursorAt.shown = false;
    Redraw();
    for (const std::string &line : KeptLines) JsStdout(line.c_str());
    KeptLines.clear();
}

void WriteStdoutLine(std::string_view line) {
    std::string text = cp437::Utf8Of(line);
    if (ScreenTaken)
        KeptLines.push_back(std::move(text));
    else
        JsStdout(text.c_str());
}

void StartClock() { GameClock.Start(NowNs()); }

std::uint64_t ElapsedTicks() { return GameClock.Ticks(NowNs()); }

void PollKeys(KeyQueue &queue) {
    ReleaseDueKeys();
    while (!Pending.empty() && queue.Post(Pending.front())) Pending.pop_front();
}

void Wait(std::uint64_t deadline, bool wakeOnKey) {
    for (;;) {
        ReleaseDueKeys();
        const std::int64_t now = NowNs();
        if (deadline != NoDeadline && GameClock.Ticks(now) >= deadline) return;
        if (wakeOnKey && !Pending.empty()) return;
        std::int64_t until = deadline == NoDeadline ? -1 : GameClock.DeadlineNs(deadline);
        if (wakeOnKey && !Timed.empty()) {
            std::int64_t due = GameClock.DeadlineNs(Timed.front().Tick);
            if (due >= 0) until = until < 0 ? due : std::min(until, due);
        }
        // Settles at `until` (ms on performance.now()), on a key when asked, or when the page is
        // hidden or shown; each case is checked again above.
        JsSuspend(until < 0 ? -1.0 : static_cast<double>(until) / 1e6, wakeOnKey ? 1 : 0);
    }
}

std::uint64_t RandomSeed() {
    if (SeedGiven) return GivenSeed;
    timespec wall{};
    clock_gettime(CLOCK_REALTIME, &wall);
    return static_cast<std::uint64_t>(wall.tv_sec) * 1'000'000'000u +
           static_cast<std::uint64_t>(wall.tv_nsec);
}

} // namespace platform

// What the page calls.
extern "C" {

// ?seed=N: 1 when it is a whole number that fits (the game then uses it), else 0.
EMSCRIPTEN_KEEPALIVE int web_set_seed(const char *text) {
    std::uint64_t seed = 0;
    if (!ParseSeed(text, seed)) return 0;
    GivenSeed = seed;
    SeedGiven = true;
    return 1;
}

// A key from the page: its KeyCode, 0 when the game does not take it (the page then leaves the
// key to the browser).
EMSCRIPTEN_KEEPALIVE int web_key(const char *code, int codepoint, int modifiers) {
    KeyCode key = web::KeyOfEvent(code, static_cast<char32_t>(codepoint), modifiers);
    if (key != 0 && !Hidden && Pending.size() < MaxPendingKeys) Pending.push_back(key);
    return key;
}

// A key that arrives once the game clock reaches `tick`, for replaying a game.
EMSCRIPTEN_KEEPALIVE int web_key_at(const char *code, int codepoint, int modifiers, double tick) {
    // A tick that is no whole count would not convert (NaN, negative, past 64 bits).
    if (!(tick >= 0 && tick < 1.8e19)) return 0;
    KeyCode key = web::KeyOfEvent(code, static_cast<char32_t>(codepoint), modifiers);
    if (key == 0) return 0;
    // In tick order; keys of equal ticks keep the order they were given in.
    const TimedKey timed{static_cast<std::uint64_t>(tick), key};
    Timed.insert(std::upper_bound(Timed.begin(), Timed.end(), timed,
                                  [](const TimedKey &a, const TimedKey &b) { return a.Tick < b.Tick; }),
                 timed);
    return key;
}

// The page hidden or shown: the game clock stops meanwhile, and so does the blink.
EMSCRIPTEN_KEEPALIVE void web_visibility(int hidden) {
    Hidden = hidden != 0;
    if (Hidden)
        GameClock.Pause(NowNs());
    else
        GameClock.Resume(NowNs());
    Redraw();
}

// The blink timer's call.
EMSCRIPTEN_KEEPALIVE void web_redraw() { Redraw(); }

// For tests: the cells last shown, and the game clock.
EMSCRIPTEN_KEEPALIVE const Cell *web_cells() { return Shown.data(); }
EMSCRIPTEN_KEEPALIVE double web_ticks() { return static_cast<double>(platform::ElapsedTicks()); }

// The ten best of the records kept (score file lines), as the `--scores` table.
EMSCRIPTEN_KEEPALIVE const char *web_score_table(const char *text) {
    static std::string table;
    std::vector<scores::Record> records;
    std::string_view rest = text;
    while (!rest.empty()) {
        std::size_t nl = rest.find('\n');
        std::string_view line = rest.substr(0, nl);
        rest = nl == std::string_view::npos ? std::string_view{} : rest.substr(nl + 1);
        scores::Record r;
        if (scores::ParseRecord(line, r) == scores::LineStatus::Record) records.push_back(r);
    }
    table = scores::FormatTable(records, "this browser");
    return table.c_str();
}

} // extern "C"

int main() {
    RunGame();
    scores::Record record;
    record.Time = static_cast<std::int64_t>(std::time(nullptr));
    record.Player = "web";
    record.Grade = FinalGrade(Game.Fame, Game.Money, Game.Skill);
    record.Money = Game.Money;
    record.Fame = Game.Fame;
    record.Skill = Game.Skill;
    record.End = ScoreEnding(EndingOf(Game));
    JsGameOver(scores::FormatRecord(record).c_str());
    return 0;
}
