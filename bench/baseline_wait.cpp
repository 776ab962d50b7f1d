// The benchmark's baseline front end: the terminal platform with the PC's habits put back. Every
// wait serves what is due and returns at once, so the game's wait loops spin as they did on the
// PC, and whenever any cell changed the whole screen goes out again.
#include <algorithm>
#include <array>

#include "platform/platform.h"
#include "platform/terminal/input.h"
#include "platform/terminal/presenter.h"
#include "platform/terminal/screen_mode.h"

namespace {

std::array<Cell, ScreenCells> Last{};

} // namespace

namespace platform {

void Present(const Cell *cells) {
    terminal::HandleSignalEvents();
    if (!std::equal(cells, cells + ScreenCells, Last.begin())) terminal::InvalidateScreen();
    std::copy(cells, cells + ScreenCells, Last.begin());
    terminal::ShowCells(cells);
}

void Wait(std::uint64_t, bool) { terminal::HandleSignalEvents(); }

} // namespace platform
