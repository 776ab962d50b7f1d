// zoltari_key_echo.exe: the console front end's keys on its own screen, for the tests under Wine:
// "READY" first, then for each key the count and its word, "n=3 key=003B", on row 1.
#include <cstdio>

#include "platform/key_queue.h"
#include "platform/platform.h"

int main() {
    static Cell cells[ScreenCells];
    auto show = [](const char *text) {
        for (int col = 0; col < MaxScreenCols; ++col) cells[MaxScreenCols + col] = MakeCell(' ', 0x07);
        for (int col = 0; text[col] != '\0' && col < MaxScreenCols; ++col)
            cells[MaxScreenCols + col] = MakeCell(static_cast<std::uint8_t>(text[col]), 0x07);
        platform::Present(cells);
    };
    platform::SetTextMode();
    show("READY");
    KeyQueue queue;
    for (unsigned n = 0;;) {
        platform::Wait(platform::NoDeadline, true);
        platform::PollKeys(queue);
        while (!queue.Empty()) {
            char line[32];
            std::snprintf(line, sizeof line, "n=%u key=%04X", ++n, static_cast<unsigned>(queue.Take()));
            show(line);
        }
    }
}
