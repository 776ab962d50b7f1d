// The game's input: the keyboard buffer and every wait for a key or a tick, so that the timer
// knows nothing of keys or the screen.
#include "screen/keyboard.h"

#include "platform/platform.h"
#include "screen/text_screen.h"
#include "timer/tick_timer.h"

KeyQueue KeyBuffer;

namespace {

// Ticks and keys are brought up to date together, whenever the game looks at the keyboard.
void PollInput() {
    SyncTicks();
    platform::PollKeys(KeyBuffer);
}

} // namespace

KeyCode ReadKeyWord() {
    for (;;) {
        PollInput();
        if (!KeyBuffer.Empty()) return KeyBuffer.Take();
        WaitUntil(platform::NoDeadline, true);
    }
}

bool KeyWaiting() {
    PollInput();
    return !KeyBuffer.Empty();
}

void WaitUntil(std::uint64_t deadline, bool wakeOnKey) {
    platform::Present(ScreenBuffer.data());
    platform::Wait(deadline, wakeOnKey);
}

// Each pass brings ticks and keys up to date first and then decides from that one picture:
// the deadline is computed from the same count that was tested, so no tick can slip in between.
void WaitForKeyOrTicksAbove(std::int32_t limit) {
    for (;;) {
        if (KeyWaiting()) return; // brings the ticks up to date too
        if (TickCount > limit) return;
        WaitUntil(DeadlineAbove(limit), true);
    }
}

void WaitForTicksAbove(std::int32_t limit) {
    for (;;) {
        SyncTicks();
        if (TickCount > limit) return;
        WaitUntil(DeadlineAbove(limit), false);
    }
}
