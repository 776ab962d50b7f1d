#include "platform/scripted/scripted_platform.h"

#include <deque>
#include <random>
#include <stdexcept>

#include "platform/platform.h"

namespace {

struct PendingKey {
    std::uint16_t Key;
    std::uint64_t AtTick;
};

struct ScriptState {
    std::uint64_t Now = 0;
    std::deque<PendingKey> Keys;
    std::deque<std::int32_t> Forced;
    std::mt19937_64 Generator{1};
    std::vector<std::string> Lines;
    void (*Handler)() = nullptr;
    int CursorCol = 0;
    int CursorRow = 0;
    bool TextMode = false;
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

// Moves the clock to `tick`, delivering every tick on the way.
void AdvanceTo(std::uint64_t tick) {
    while (S.Now < tick) {
        ++S.Now;
        if (S.Handler) S.Handler();
    }
}

} // namespace

namespace scripted {

void Reset(std::uint64_t seed) {
    S = ScriptState{};
    S.Generator.seed(seed);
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

void ForceDraws(std::initializer_list<std::int32_t> values) { S.Forced.insert(S.Forced.end(), values); }

std::uint64_t Now() { return S.Now; }
const std::vector<std::string> &StdoutLines() { return S.Lines; }
int CursorCol() { return S.CursorCol; }
int CursorRow() { return S.CursorRow; }
bool TextModeSet() { return S.TextMode; }
bool TicksRunning() { return S.Handler != nullptr; }

} // namespace scripted

namespace platform {

Geometry ReadGeometry() { return Geometry{80, 25, true}; }

void SetTextMode() { S.TextMode = true; }

void WriteStdoutLine(std::string_view line) { S.Lines.emplace_back(line); }

void SetCursorPosition(int col, int row) {
    S.CursorCol = col;
    S.CursorRow = row;
}

void StartTicks(void (*handler)()) { S.Handler = handler; }
void StopTicks() { S.Handler = nullptr; }

bool KeyAvailable() { return KeyDue(); }

std::uint16_t TakeKey() {
    if (!KeyDue()) {
        if (S.Keys.empty()) throw scripted::ScriptEnded{};
        AdvanceTo(S.Keys.front().AtTick);
    }
    if (S.Observer) S.Observer();
    std::uint16_t key = S.Keys.front().Key;
    S.Keys.pop_front();
    return key;
}

void Idle(std::uint32_t ticks, bool wakeOnKey) {
    Refill();
    if (wakeOnKey && KeyDue()) return;
    if (S.SourceDry) throw scripted::ScriptEnded{}; // a soak's keys are all used up
    bool keyComing = wakeOnKey && !S.Keys.empty();
    if (ticks == 0 && !keyComing) throw scripted::ScriptEnded{};
    std::uint64_t until = ticks == 0 ? S.Keys.front().AtTick : S.Now + ticks;
    if (keyComing && S.Keys.front().AtTick < until) until = S.Keys.front().AtTick;
    AdvanceTo(until);
}

void SeedRandom() {}

std::int32_t Random(std::int32_t n) {
    if (!S.Forced.empty()) {
        std::int32_t v = S.Forced.front();
        S.Forced.pop_front();
        if (v < 0 || v >= n) throw std::logic_error("forced draw out of range");
        return v;
    }
    std::uniform_int_distribution<std::int32_t> pick(0, n - 1);
    return pick(S.Generator);
}

} // namespace platform
