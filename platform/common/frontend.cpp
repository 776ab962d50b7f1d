// The seam on real time, for every front end: the shell's clock, seed, keys and held lines around
// the device's calls.
#include "platform/common/frontend.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <deque>
#include <string>
#include <vector>

#include "platform/common/device.h"
#include "platform/common/replay.h"
#include "platform/common/timed_keys.h"
#include "platform/cp437.h"
#include "platform/platform.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace frontend {
namespace {

constexpr std::int64_t Giga = 1'000'000'000;

// The playback speeds '+' and '-' step through.
constexpr std::array<double, 9> Speeds = {0.25, 0.5, 1, 2, 4, 8, 16, 32, 64};
constexpr std::size_t NormalSpeed = 2;

struct ReplayState {
    bool On = false;
    std::deque<replay::Key> Keys; // in (tick, poll) order
    std::uint64_t LastTick = 0;
    Pace Speed = Pace::Own;
    bool ThenPlayer = false;
    bool Headless = false;
    bool CutOff = false;
    bool RanOut = false;
    bool PausedByPlayer = false;
    bool StopAsked = false; // Esc: the next wait stops the playback
    std::size_t SpeedStep = NormalSpeed;
    // The playback's time: tick BaseTick fell at BaseElapsedNs of the game clock's time.
    std::uint64_t BaseTick = 0;
    std::int64_t BaseElapsedNs = 0;
    std::array<Cell, ScreenCells> Shown{}; // the cells last given, while the device is not shown them
    bool HaveShown = false;
};

struct ShellState {
    tickclock::Clock Clock;
    std::optional<std::uint64_t> GivenSeed;
    std::string Language = "fi";
    std::deque<KeyCode> Waiting; // come, not yet in the game's queue
    TimedKeys Timed;
    std::vector<std::string> HeldLines; // written while the screen was taken
    bool Taken = false;
    bool HoldRelease = false;       // the next ReleaseScreen waits for FinishRelease
    std::optional<int> HeldRelease; // the row ReleaseScreen was given while held
    bool Captioned = false;         // a caption is shown outside the screen
    std::uint64_t Seen = 0;         // the ticks the game has been told
    std::uint32_t Polls = 0;        // the game's looks at the keyboard since Seen became what it is
    LineSink Record = nullptr;
    ReplayState Replay;
};

ShellState Shell;

// The system's two clocks: the time of day for the seed, the monotonic one for everything timed.
#if defined(_WIN32)
std::uint64_t WallNs() {
    FILETIME now{}; // 100 ns units since 1601
    GetSystemTimePreciseAsFileTime(&now);
    return ((static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime) * 100;
}

std::int64_t MonotonicNs() {
    static const std::int64_t perSecond = [] {
        LARGE_INTEGER f{};
        QueryPerformanceFrequency(&f);
        return static_cast<std::int64_t>(f.QuadPart);
    }();
    LARGE_INTEGER c{};
    QueryPerformanceCounter(&c);
    // Split so that counts times a billion cannot overflow.
    return c.QuadPart / perSecond * Giga + c.QuadPart % perSecond * Giga / perSecond;
}
#else
std::uint64_t WallNs() {
    timespec wall{};
    clock_gettime(CLOCK_REALTIME, &wall);
    return static_cast<std::uint64_t>(wall.tv_sec) * Giga + static_cast<std::uint64_t>(wall.tv_nsec);
}

std::int64_t MonotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * Giga + ts.tv_nsec;
}
#endif

// The game clock's running time, paused time left out.
std::int64_t ClockElapsedNs(std::int64_t now) {
    const tickclock::Clock &c = Shell.Clock;
    return (c.Paused ? c.PausedAtNs : now) - c.StartNs;
}

double SpeedFactor() { return Speeds[Shell.Replay.SpeedStep]; }

void RebasePlayback(std::int64_t now) {
    Shell.Replay.BaseTick = Shell.Seen;
    Shell.Replay.BaseElapsedNs = ClockElapsedNs(now);
}

// When tick n of the playback falls on the monotonic clock; -1 while the clock stands still.
std::int64_t PlaybackDeadlineNs(std::uint64_t n) {
    const ReplayState &r = Shell.Replay;
    if (Shell.Clock.Paused || r.PausedByPlayer) return -1;
    const std::uint64_t ahead = n > r.BaseTick ? n - r.BaseTick : 0;
    return Shell.Clock.StartNs + r.BaseElapsedNs +
           static_cast<std::int64_t>(static_cast<double>(tickclock::TickOffsetNs(ahead)) / SpeedFactor());
}

// Code page 437 from UTF-8, for the shell's own lines.
std::string Cp437(std::string_view utf8) {
    std::string out;
    while (!utf8.empty()) {
        const utf8::Decoded d = utf8::DecodeFirst(utf8);
        const int byte = d.Length == 0 || d.Code == utf8::Invalid ? -1 : cp437::ByteFor(d.Code);
        out += static_cast<char>(byte < 0 ? '?' : byte);
        utf8.remove_prefix(d.Length == 0 ? 1 : d.Length);
    }
    return out;
}

void ShowCaption() {
    const ReplayState &r = Shell.Replay;
    if (r.Headless || !Shell.Taken) return;
    if (!r.On || r.ThenPlayer) {
        if (Shell.Captioned) device::Caption("");
        Shell.Captioned = false;
        return;
    }
    std::string speed = std::to_string(Speeds[r.SpeedStep]);
    speed.erase(speed.find_last_not_of('0') + 1);
    if (speed.back() == '.') speed.pop_back();
    // In the game's language, as the other words around its screen.
    const bool en = Shell.Language == "en";
    std::string line;
    if (r.RanOut && r.CutOff)
        line = en ? "REPLAY ENDED: the game was cut off here · Esc stops"
                  : "UUSINTA PÄÄTTYI: peli katkesi tähän · Esc lopettaa";
    else if (r.RanOut)
        line = en ? "REPLAY ENDED · Esc stops" : "UUSINTA PÄÄTTYI · Esc lopettaa";
    else if (r.PausedByPlayer)
        line = en ? "REPLAY PAUSED · Space goes on · Esc stops"
                  : "UUSINTA TAUOLLA · välilyönti jatkaa · Esc lopettaa";
    else
        line = en ? "REPLAY " + speed + "x · Space pauses · + and - speed · Esc stops"
                  : "UUSINTA " + speed + "x · välilyönti tauko · + ja - nopeus · Esc lopettaa";
    device::Caption(Cp437(line));
    Shell.Captioned = true;
}

[[noreturn]] void StopPlayback(bool byPlayer) { throw Stopped{Shell.Seen, byPlayer}; }

// The player's keys while a replay plays: they steer the playback and never reach the game.
void SteerPlayback(KeyCode key) {
    ReplayState &r = Shell.Replay;
    const auto ch = static_cast<char>(key >> 8);
    const std::int64_t now = NowNs();
    if (ch == 0x1B) r.StopAsked = true;
    if (r.RanOut || r.StopAsked) return;
    if (ch == ' ') {
        r.PausedByPlayer = !r.PausedByPlayer;
        RebasePlayback(now);
    } else if (ch == '+' || ch == '=') {
        RebasePlayback(now);
        r.SpeedStep = std::min(r.SpeedStep + 1, Speeds.size() - 1);
    } else if (ch == '-') {
        RebasePlayback(now);
        r.SpeedStep = r.SpeedStep == 0 ? 0 : r.SpeedStep - 1;
    } else {
        return;
    }
    ShowCaption();
}

// Keys given for ticks that have fallen due join the keys that have come.
void ReleaseTimedKeys() {
    if (Shell.Timed.Empty()) return;
    const std::uint64_t now = Shell.Clock.Ticks(NowNs());
    while (KeyRoom())
        if (auto key = Shell.Timed.TakeDue(now))
            Shell.Waiting.push_back(*key);
        else
            break;
}

// A replay's keys come at the very look at the keyboard that took them: the tick, and of the
// game's looks at that tick the one. Two keys typed apart within one tick are so taken apart
// again, whatever the game did between them (a flush of its buffer, say).
void ReleaseReplayKeys() {
    std::deque<replay::Key> &keys = Shell.Replay.Keys;
    while (!keys.empty() && KeyRoom() &&
           (keys.front().Tick < Shell.Seen ||
            (keys.front().Tick == Shell.Seen && keys.front().Poll <= Shell.Polls))) {
        Shell.Waiting.push_back(keys.front().Code);
        keys.pop_front();
    }
}

void TakeInput() {
    if (!Shell.Replay.Headless) device::ReadInput();
    if (!Shell.Replay.On) ReleaseTimedKeys();
}

// The game is told a later tick.
void SetSeen(std::uint64_t tick) {
    if (tick <= Shell.Seen) return;
    Shell.Seen = tick;
    Shell.Polls = 0;
}

// The replay's keys have run out: the player goes on from here, on a clock that stands where
// the game is.
void HandOver() {
    ReplayState &r = Shell.Replay;
    const std::int64_t now = NowNs();
    Shell.Clock.StartNs = now - tickclock::TickOffsetNs(Shell.Seen);
    if (Shell.Clock.Paused) Shell.Clock.PausedAtNs = now;
    const bool show = r.HaveShown && Shell.Taken && !r.Headless;
    const std::array<Cell, ScreenCells> cells = r.Shown;
    Shell.Replay = ReplayState{};
    if (Shell.Taken && Shell.Captioned) device::Caption("");
    Shell.Captioned = false;
    if (show) device::Show(cells.data());
}

// One pass of Wait on the player's keys and the monotonic clock; true when the wait is over.
bool LiveWait(std::uint64_t deadline, bool wakeOnKey) {
    const std::int64_t now = NowNs();
    const std::uint64_t ticks = Shell.Clock.Ticks(now);
    // A deadline passed first: keys come at the next wait, as on the scripted clock.
    if (deadline != platform::NoDeadline && ticks >= deadline) {
        SetSeen(deadline);
        return true;
    }
    if (wakeOnKey && KeysWaiting()) {
        SetSeen(ticks);
        return true;
    }
    // While the clock stands still no tick falls due: only input can end the wait.
    std::int64_t until = deadline == platform::NoDeadline ? -1 : Shell.Clock.DeadlineNs(deadline);
    if (wakeOnKey && !Shell.Timed.Empty()) {
        const std::int64_t due = Shell.Clock.DeadlineNs(Shell.Timed.NextTick());
        if (due >= 0) until = until < 0 ? due : std::min(until, due);
    }
    device::Block(until, wakeOnKey && KeyRoom());
    return false;
}

// One pass of Wait on a replay's keys; true when the wait is over.
bool ReplayWait(std::uint64_t deadline, bool wakeOnKey) {
    ReplayState &r = Shell.Replay;
    if (r.StopAsked) StopPlayback(true);
    // A key of this tick still to come: it came while the game looked on, as it did.
    if (wakeOnKey && (KeysWaiting() || (!r.Keys.empty() && r.Keys.front().Tick <= Shell.Seen))) return true;
    std::uint64_t until = deadline;
    if (wakeOnKey && !r.Keys.empty()) until = std::min(until, r.Keys.front().Tick);
    if (r.Keys.empty() && Shell.Waiting.empty() && (until == platform::NoDeadline || until > r.LastTick)) {
        if (r.ThenPlayer) {
            HandOver();
            return false;
        }
        if (r.Speed == Pace::Fastest) StopPlayback(false);
        if (!r.RanOut) {
            r.RanOut = true;
            ShowCaption();
        }
        device::Block(-1, true); // until Esc
        return false;
    }
    if (r.Speed == Pace::Fastest) {
        SetSeen(until);
        return true;
    }
    const std::int64_t due = PlaybackDeadlineNs(until);
    if (due >= 0 && NowNs() >= due) {
        SetSeen(until);
        return true;
    }
    device::Block(due, true);
    return false;
}

} // namespace

void SetSeed(std::uint64_t seed) { Shell.GivenSeed = seed; }

void SetLanguage(std::string_view code) { Shell.Language = code; }

std::string_view Language() { return Shell.Language; }

std::uint64_t Seed() {
    if (Shell.GivenSeed) return *Shell.GivenSeed;
    return WallNs();
}

std::int64_t NowNs() { return MonotonicNs(); }

tickclock::Clock &GameClock() { return Shell.Clock; }

bool PostKey(KeyCode key) {
    if (Shell.Replay.On && !Shell.Replay.ThenPlayer) {
        SteerPlayback(key);
        return true;
    }
    if (Shell.Replay.On) return true; // typed while a game is brought back: it was not seen
    if (!KeyRoom()) return false;
    Shell.Waiting.push_back(key);
    return true;
}

bool KeyRoom() { return Shell.Waiting.size() < MaxWaitingKeys; }
bool KeysWaiting() { return !Shell.Waiting.empty(); }
void DropKeys() { Shell.Waiting.clear(); }

void PostKeyAt(KeyCode key, std::uint64_t tick) { Shell.Timed.Add(key, tick); }

bool ScreenTaken() { return Shell.Taken || Shell.HeldRelease.has_value(); }

std::uint64_t GameTicks() { return Shell.Seen; }

void RecordTo(LineSink sink) { Shell.Record = sink; }

Playback PlaybackOf(const replay::Replay &game, Pace pace, bool thenPlayer, bool headless) {
    Playback p;
    p.Keys = game.Keys;
    p.LastTick = game.LastTick();
    p.Speed = pace;
    p.ThenPlayer = thenPlayer;
    p.Headless = headless;
    p.CutOff = !game.Ended;
    return p;
}

void Play(Playback playback) {
    ReplayState &r = Shell.Replay;
    r = ReplayState{};
    r.On = true;
    r.Keys.assign(playback.Keys.begin(), playback.Keys.end());
    r.LastTick = playback.LastTick;
    r.Speed = playback.Speed;
    r.ThenPlayer = playback.ThenPlayer;
    r.Headless = playback.Headless;
    r.CutOff = playback.CutOff;
    RebasePlayback(NowNs());
    ShowCaption();
}

std::size_t ReplayKeysLeft() {
    return Shell.Replay.Keys.size() + (Shell.Replay.On ? Shell.Waiting.size() : 0);
}

void HoldRelease() { Shell.HoldRelease = true; }

void FinishRelease(std::string_view above) {
    Shell.HoldRelease = false;
    if (!Shell.HeldRelease) return;
    const int row = *Shell.HeldRelease;
    Shell.HeldRelease.reset();
    if (Shell.Captioned) device::Caption("");
    Shell.Captioned = false;
    device::GiveScreenBack(row, Cp437(above));
    for (const std::string &line : Shell.HeldLines) device::WriteLine(line);
    Shell.HeldLines.clear();
}

void ResetShell() {
    FinishRelease(""); // never a terminal left taken
    const std::optional<std::uint64_t> seed = Shell.GivenSeed;
    const std::string language = Shell.Language;
    Shell = ShellState{};
    Shell.GivenSeed = seed;
    Shell.Language = language;
}

} // namespace frontend

namespace platform {

using namespace frontend;

Geometry ReadGeometry() { return {MaxScreenCols, MaxScreenRows, true}; }

void SetTextMode() {
    if (Shell.Taken) return;
    Shell.Taken = true;
    if (Shell.Replay.Headless) return;
    device::TakeScreen();
    ShowCaption();
}

void Present(const Cell *cells) {
    ReplayState &r = Shell.Replay;
    // A game brought back at the fastest pace is shown once, where the player takes over.
    if (r.On && r.Speed == Pace::Fastest) {
        std::copy(cells, cells + ScreenCells, r.Shown.begin());
        r.HaveShown = true;
        return;
    }
    device::Show(cells);
}

void ReleaseScreen(int row) {
    if (!Shell.Taken) return; // once: the game releases it at its end, nothing before
    Shell.Taken = false;
    if (Shell.Replay.Headless) {
        Shell.HeldLines.clear();
        return;
    }
    Shell.HeldRelease = row;
    if (!Shell.HoldRelease) FinishRelease("");
}

void WriteStdoutLine(std::string_view line) {
    if (Shell.Replay.Headless) return;
    if (Shell.Taken || Shell.HeldRelease)
        Shell.HeldLines.emplace_back(line);
    else
        device::WriteLine(line);
}

void StartClock() { // a pause going on goes on
    const std::int64_t now = NowNs();
    Shell.Clock.Start(now);
    Shell.Seen = 0;
    Shell.Polls = 0;
    if (Shell.Replay.On) RebasePlayback(now);
}

std::uint64_t ElapsedTicks() { return Shell.Seen; }

void PollKeys(KeyQueue &queue) {
    TakeInput();
    if (Shell.Replay.On) ReleaseReplayKeys();
    const bool record = Shell.Record != nullptr && !Shell.Replay.On && Shell.Seen <= replay::MaxTick;
    while (!Shell.Waiting.empty() && queue.Post(Shell.Waiting.front())) {
        if (record) Shell.Record(replay::KeyLine({Shell.Seen, Shell.Waiting.front(), Shell.Polls}));
        Shell.Waiting.pop_front();
    }
    ++Shell.Polls;
}

void Wait(std::uint64_t deadline, bool wakeOnKey) {
    for (;;) {
        TakeInput();
        if (Shell.Replay.On ? ReplayWait(deadline, wakeOnKey) : LiveWait(deadline, wakeOnKey)) return;
    }
}

std::uint64_t RandomSeed() { return Seed(); }

std::string_view TextLanguage() { return Language(); }

} // namespace platform
