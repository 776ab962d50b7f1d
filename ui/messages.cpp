#include "ui/messages.h"

#include <cstring>

#include "game/random.h"
#include "screen/keyboard.h"
#include "screen/text_screen.h"
#include "timer/tick_timer.h"

std::int16_t MessageRow = 0;

namespace {

constexpr int MessageTop = 10;
constexpr std::uint8_t ClearedWindowAttr = 0x09;

int BottomTop() { return ScreenRows - 6; }
int LastRow() { return ScreenRows - 1; }

// Texts for the bottom row are at most one row long; anything longer is cut at the row's end
// so that nothing is ever written past the screen.
std::string_view FitRow(std::string_view text) { return text.substr(0, ScreenCols); }

} // namespace

void ScrollBottom() {
    // Rows R-5..R-1 move up onto R-6..R-2, characters and colours together.
    Cell *top = &ScreenBuffer[static_cast<std::size_t>(BottomTop() * ScreenCols)];
    std::memmove(top, top + ScreenCols, sizeof(Cell) * static_cast<std::size_t>(5 * ScreenCols));
    auto attr = static_cast<std::uint8_t>(Random(7) + 1);
    FillRect(0, LastRow(), ScreenCols - 1, LastRow(), ' ', attr);
}

void BottomMessage(std::string_view text) {
    ScrollBottom();
    if (!text.empty()) WriteText(0, LastRow(), FitRow(text));
}

void ClearMessageWindow() {
    FillRect(0, MessageTop, ScreenCols - 1, ScreenRows - 7, ' ', ClearedWindowAttr);
    MessageRow = 0;
}

void NextMessageRow() {
    MessageRow = static_cast<std::int16_t>(MessageRow + 1);
    if (MessageRow + MessageTop >= ScreenRows - 6) MessageRow = 0;
}

void MessageLine(std::string_view text) {
    // A line longer than the row runs on into the next rows, as the screen primitives do; it
    // is only cut where it would leave the screen.
    if (!text.empty()) {
        int row = MessageRow + MessageTop;
        std::size_t room = static_cast<std::size_t>((ScreenRows - row) * ScreenCols);
        WriteAttr(0, row, text.substr(0, room), static_cast<std::uint8_t>((MessageRow & 1) + 3));
    }
    NextMessageRow();
}

void TypeLine(std::string_view text) {
    ScrollBottom();
    text = FitRow(text);
    if (KeyWaiting()) {
        if (!text.empty()) WriteText(0, LastRow(), text);
        return;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        TickCount = 0;
        WaitForTicksAbove(0);
        PutChar(static_cast<int>(i), LastRow(), static_cast<std::uint8_t>(text[i]));
        if (i + 1 == text.size()) return;
        if (KeyWaiting()) return;
    }
}

void WaitTicksOrKey(std::int32_t n) {
    TickCount = 0;
    // n x 10000 as a 32-bit product: the endings pass 100 to 650, far from overflow.
    std::int32_t limit = static_cast<std::int32_t>(static_cast<std::int64_t>(n) * 10000);
    WaitForKeyOrTicksAbove(limit);
}

void FlushKeys() {
    while (KeyWaiting()) ReadKeyWord();
}
