// The seam on real time, for every front end: the shell's clock, seed, keys and held lines around
// the device's calls.
#include "platform/common/frontend.h"

#include <algorithm>
#include <ctime>
#include <deque>
#include <string>
#include <vector>

#include "platform/common/device.h"
#include "platform/common/timed_keys.h"
#include "platform/platform.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace frontend {
namespace {

constexpr std::int64_t Giga = 1'000'000'000;

struct ShellState {
    tickclock::Clock Clock;
    std::optional<std::uint64_t> GivenSeed;
    std::deque<KeyCode> Waiting; // come, not yet in the game's queue
    TimedKeys Timed;
    std::vector<std::string> HeldLines; // written while the screen was taken
    bool Taken = false;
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

// Timed keys that have fallen due join the keys that have come.
void ReleaseDueKeys() {
    if (Shell.Timed.Empty()) return;
    const std::uint64_t now = Shell.Clock.Ticks(NowNs());
    while (KeyRoom())
        if (auto key = Shell.Timed.TakeDue(now))
            Shell.Waiting.push_back(*key);
        else
            break;
}

void TakeInput() {
    device::ReadInput();
    ReleaseDueKeys();
}

} // namespace

void SetSeed(std::uint64_t seed) { Shell.GivenSeed = seed; }

std::uint64_t Seed() {
    if (Shell.GivenSeed) return *Shell.GivenSeed;
    return WallNs();
}

std::int64_t NowNs() { return MonotonicNs(); }

tickclock::Clock &GameClock() { return Shell.Clock; }

bool PostKey(KeyCode key) {
    if (!KeyRoom()) return false;
    Shell.Waiting.push_back(key);
    return true;
}

bool KeyRoom() { return Shell.Waiting.size() < MaxWaitingKeys; }
bool KeysWaiting() { return !Shell.Waiting.empty(); }
void DropKeys() { Shell.Waiting.clear(); }

void PostKeyAt(KeyCode key, std::uint64_t tick) { Shell.Timed.Add(key, tick); }

bool ScreenTaken() { return Shell.Taken; }

} // namespace frontend

namespace platform {

using namespace frontend;

Geometry ReadGeometry() { return {MaxScreenCols, MaxScreenRows, true}; }

void SetTextMode() {
    if (Shell.Taken) return;
    Shell.Taken = true;
    device::TakeScreen();
}

void Present(const Cell *cells) { device::Show(cells); }

void ReleaseScreen(int row) {
    if (!Shell.Taken) return; // once: the game releases it at its end, nothing before
    device::GiveScreenBack(row);
    Shell.Taken = false;
    for (const std::string &line : Shell.HeldLines) device::WriteLine(line);
    Shell.HeldLines.clear();
}

void WriteStdoutLine(std::string_view line) {
    if (Shell.Taken)
        Shell.HeldLines.emplace_back(line);
    else
        device::WriteLine(line);
}

void StartClock() { Shell.Clock.Start(NowNs()); } // a pause going on goes on

std::uint64_t ElapsedTicks() { return Shell.Clock.Ticks(NowNs()); }

void PollKeys(KeyQueue &queue) {
    TakeInput();
    while (!Shell.Waiting.empty() && queue.Post(Shell.Waiting.front())) Shell.Waiting.pop_front();
}

void Wait(std::uint64_t deadline, bool wakeOnKey) {
    for (;;) {
        TakeInput();
        if (wakeOnKey && KeysWaiting()) return;
        const std::int64_t now = NowNs();
        if (deadline != NoDeadline && Shell.Clock.Ticks(now) >= deadline) return;
        // While the clock stands still no tick falls due: only input can end the wait.
        std::int64_t until = deadline == NoDeadline ? -1 : Shell.Clock.DeadlineNs(deadline);
        if (wakeOnKey && !Shell.Timed.Empty()) {
            const std::int64_t due = Shell.Clock.DeadlineNs(Shell.Timed.NextTick());
            if (due >= 0) until = until < 0 ? due : std::min(until, due);
        }
        device::Block(until, wakeOnKey && KeyRoom());
    }
}

std::uint64_t RandomSeed() { return Seed(); }

} // namespace platform
