// The benchmark's baseline front end: the terminal with the PC's habits put back. Its block
// returns at once, so the wait loops spin as they did on the PC, and whenever any cell changed
// the whole screen goes out again.
#include <algorithm>
#include <array>

#include "platform/common/device.h"
#include "platform/terminal/presenter.h"
#include "platform/terminal/screen_mode.h"

namespace {

std::array<Cell, ScreenCells> Last{};

} // namespace

namespace device {

void Show(const Cell *cells) {
    if (!std::equal(cells, cells + ScreenCells, Last.begin())) terminal::InvalidateScreen();
    std::copy(cells, cells + ScreenCells, Last.begin());
    terminal::ShowCells(cells);
}

void Block(std::int64_t, bool) {}

} // namespace device
