// The web page's main: the game runs once, and its record goes to the page, which keeps it in
// the browser's storage and lists the best.
#include <emscripten.h>

#include <cstdint>
#include <ctime>

#include "game/lifecycle.h" // RunGame and its result, nothing else of the game
#include "platform/common/score_file.h"

// clang-format off
EM_JS(void, JsGameOver, (const char *record), { Module.webGameOver(UTF8ToString(record)); });
// clang-format on

int main() {
    const GameResult result = RunGame();
    const scores::Record record =
        scores::RecordOf(result, static_cast<std::int64_t>(std::time(nullptr)), "web");
    JsGameOver(scores::FormatRecord(record).c_str());
    return 0;
}
