#include "platform/scripted/scripted_platform.h"

#include <algorithm>
#include <array>
#include <deque>

#include "platform/platform.h"

namespace {

struct PendingKey {
    std::uint16_t Key;
    std::uint64_t AtTick;
};

struct ScriptState {
    std::uint64_t Now = 0;
    std::uint64_t ClockStart = 0;
    std::deque<PendingKey> Keys;
    std::uint64_t Seed = 1;
    std::vector<std::string> Lines;
    bool TextMode = false;
    bool Clock = false;
    bool Released = false;
    int ReleasedRow = 0;
    int Presents = 0;
    std::uint64_t TicksPerPoll = 0;
    std::array<Cell, ScreenCells> Shown{};
    bool SourceDry = false; // the key source has said it has no more keys
    scripted::KeySource Source = nullptr;
    scripted::KeyObserver Observer = nullptr;
};

ScriptState S;

// Tops the queue up from the key source, if there is one.
void Refill() {
    if (!S.Keys.empty() || !S.Source) return;
    PendingKey next{};
    if (S.Source(next.Key, next.AtTick))
        S.Keys.push_back(next);
    else
        S.SourceDry = true;
}

bool KeyDue() {
    Refill();
    return !S.Keys.empty() && S.Keys.front().AtTick <= S.Now;
}

} // namespace

namespace scripted {

void Reset(std::uint64_t seed) {
    S = ScriptState{};
    S.Seed = seed;
}

void PressKey(std::uint16_t key) { PressKeyAt(key, S.Now); }

void PressKeyAt(std::uint16_t key, std::uint64_t atTick) {
    // Keys come out in the order of their ticks; equal ticks keep the order they were queued in.
    auto it = S.Keys.end();
    while (it != S.Keys.begin() && std::prev(it)->AtTick > atTick) --it;
    S.Keys.insert(it, PendingKey{key, atTick});
}

void SetKeySource(KeySource source) { S.Source = source; }
void SetKeyObserver(KeyObserver observer) { S.Observer = observer; }

void SetTicksPerPoll(std::uint64_t ticks) { S.TicksPerPoll = ticks; }

std::uint64_t Now() { return S.Now; }
const std::vector<std::string> &StdoutLines() { return S.Lines; }
bool TextModeSet() { return S.TextMode; }
bool ClockStarted() { return S.Clock; }
bool Released() { return S.Released; }
int ReleasedRow() { return S.ReleasedRow; }
int Presents() { return S.Presents; }
const Cell *ShownCells() { return S.Shown.data(); }

} // namespace scripted

namespace platform {

Geometry ReadGeometry() { return Geometry{80, 25, true}; }

void SetTextMode() { S.TextMode = true; }

void Present(const Cell *cells) {
    std::copy(cells, cells + ScreenCells, S.Shown.begin());
    ++S.Presents;
}

void ReleaseScreen(int row) {
    S.Released = true;
    S.ReleasedRow = row;
}

void WriteStdoutLine(std::string_view line) { S.Lines.emplace_back(line); }

void StartClock() {
    S.Clock = true;
    S.ClockStart = S.Now;
}

std::uint64_t ElapsedTicks() { return S.Now - S.ClockStart; }

// One key at a time, when the game has taken the last: the observer then sees the state between
// two commands.
void PollKeys(KeyQueue &queue) {
    S.Now += S.TicksPerPoll;
    if (queue.Empty() && KeyDue()) {
        if (S.Observer) S.Observer();
        queue.Post(S.Keys.front().Key);
        S.Keys.pop_front();
    }
}

void Wait(std::uint64_t deadline, bool wakeOnKey) {
    Refill();
    if (wakeOnKey && KeyDue()) return;
    if (S.SourceDry) throw scripted::ScriptEnded{}; // a soak's keys are all used up
    bool keyComing = wakeOnKey && !S.Keys.empty();
    if (deadline == NoDeadline && !keyComing) throw scripted::ScriptEnded{};
    std::uint64_t until = deadline == NoDeadline ? S.Keys.front().AtTick : S.ClockStart + deadline;
    if (keyComing) until = std::min(until, S.Keys.front().AtTick);
    S.Now = std::max(S.Now, until);
}

std::uint64_t RandomSeed() { return S.Seed; }

} // namespace platform
