/*
 * Runs the game without a screen, keyboard or real time: one state object holds a virtual clock, a
 * script of timed keys and a record of what the game showed and printed. A test calls Reset, sets
 * its keys or a key source, then runs the game. PollKeys and Wait move time forward and draw on
 * the script, and ScriptEnded thrown from Wait ends the run.
 */
#include "platform/scripted/scripted_platform.h"

#include <algorithm>
#include <array>

#include "platform/common/timed_keys.h"
#include "platform/platform.h"

namespace {

struct ScriptState {
    // Counted from Reset, as are the script's ticks; the game's own ticks count from ClockStart.
    std::uint64_t Now = 0;
    std::uint64_t ClockStart = 0;
    TimedKeys Script;
    std::uint64_t Seed = 1;
    std::string Language = "fi";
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
    scripted::PresentObserver PresentObserver = nullptr;
};

ScriptState S;

// Tops the queue up from the key source, if there is one.
void Refill() {
    // The source is asked for one key at a time, only once the script is empty.
    if (!S.Script.Empty() || !S.Source) return;
    KeyCode key = 0;
    std::uint64_t atTick = 0;
    if (S.Source(key, atTick))
        S.Script.Add(key, atTick);
    else
        S.SourceDry = true;
}

bool KeyDue() {
    Refill();
    return !S.Script.Empty() && S.Script.NextTick() <= S.Now;
}

} // namespace

namespace scripted {

void Reset(std::uint64_t seed) {
    // Drops the key source, observers and language too, so set them after this call.
    S = ScriptState{};
    S.Seed = seed;
}

void PressKey(std::uint16_t key) { PressKeyAt(key, S.Now); }

void PressKeyAt(std::uint16_t key, std::uint64_t atTick) { S.Script.Add(key, atTick); }

void SetLanguage(std::string code) { S.Language = std::move(code); }

void SetKeySource(KeySource source) { S.Source = source; }
void SetKeyObserver(KeyObserver observer) { S.Observer = observer; }

void SetPresentObserver(PresentObserver observer) { S.PresentObserver = observer; }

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
    // Copied and counted before the observer runs, so it already finds this screen in ShownCells.
    std::copy(cells, cells + ScreenCells, S.Shown.begin());
    ++S.Presents;
    if (S.PresentObserver) S.PresentObserver(cells);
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
    // Lets time pass for a game that polls without calling Wait.
    S.Now += S.TicksPerPoll;
    if (queue.Empty() && KeyDue()) {
        // The key is still in the script here; an observer that called Reset would leave TakeDue
        // nothing to return.
        if (S.Observer) S.Observer();
        queue.Post(*S.Script.TakeDue(S.Now));
    }
}

void Wait(std::uint64_t deadline, bool wakeOnKey) {
    // Needed even when keys do not wake the wait, as it brings SourceDry up to date.
    Refill();
    if (wakeOnKey && KeyDue()) return;
    if (S.SourceDry) throw scripted::ScriptEnded{}; // a soak's keys are all used up
    bool keyComing = wakeOnKey && !S.Script.Empty();
    // Nothing could end this wait.
    if (deadline == NoDeadline && !keyComing) throw scripted::ScriptEnded{};
    // The deadline is moved to the script's scale: with ClockStart 5, deadline 10 gives 15, and a
    // waking key at 12 ends the wait at 12.
    std::uint64_t until = deadline == NoDeadline ? S.Script.NextTick() : S.ClockStart + deadline;
    if (keyComing) until = std::min(until, S.Script.NextTick());
    S.Now = std::max(S.Now, until);
}

std::uint64_t RandomSeed() { return S.Seed; }

// The view points into S.Language, so Reset or SetLanguage can invalidate it.
std::string_view TextLanguage() { return S.Language; }

} // namespace platform
