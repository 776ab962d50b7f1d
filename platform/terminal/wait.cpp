// Showing the cells and waiting, on a real terminal: the game's only blocking call. Apart from the
// seam's other calls so that the benchmark's baseline can put its own in their place.
#include "platform/platform.h"
#include "platform/terminal/clock.h"
#include "platform/terminal/input.h"
#include "platform/terminal/screen_mode.h"

#include <algorithm>

namespace platform {

void Present(const Cell *cells) {
    terminal::HandleSignalEvents();
    terminal::ShowCells(cells);
}

void Wait(std::uint64_t deadline, bool wakeOnKey) {
    for (;;) {
        if (terminal::HandleSignalEvents()) return; // the picture or the pause may have changed
        std::int64_t now = terminal::NowNs();
        if (deadline != NoDeadline && terminal::GameClock().Ticks(now) >= deadline) return;
        bool came = terminal::ReadReadyInput(now);
        std::int64_t escape = -1;
        if (terminal::GamePaused()) {
            terminal::DiscardInput();
        } else if (wakeOnKey) {
            escape = terminal::EscapeDeadlineNs();
            if (came || (escape >= 0 && escape <= now)) return;
        }
        std::int64_t until = deadline == NoDeadline ? -1 : terminal::GameClock().DeadlineNs(deadline);
        if (escape >= 0) until = until < 0 ? escape : std::min(until, escape);
        terminal::BlockUntil(until, terminal::InputHasRoom());
    }
}

} // namespace platform
