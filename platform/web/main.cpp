// The web page's main: the game runs once, and its record is added to the text the page keeps in
// the browser's storage, by the score file's rules: it starts a line of its own, and lines that
// do not read as records are skipped and left as they are. The best are listed under the screen.
#include <emscripten.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>

#include "game/lifecycle.h" // RunGame and its result, nothing else of the game
#include "platform/common/frontend.h"
#include "platform/common/score_file.h"

// clang-format off
// The stored text as it is, malloc'd, its bytes in *size; null when the storage refused, with
// the reason (malloc'd) in *error.
EM_JS(char *, JsLoadStore, (std::size_t *size, char **error), { return Module.webLoadStore(size, error); });
// Stores the text loaded with `added` after it: null, or the reason it could not (malloc'd).
EM_JS(char *, JsAppendStore, (const char *added), { return Module.webAppendStore(UTF8ToString(added)); });
EM_JS(void, JsGameOver, (const char *table, const char *message),
      { Module.webGameOver(UTF8ToString(table), UTF8ToString(message)); });
// clang-format on

namespace {

struct Free {
    void operator()(char *p) const { std::free(p); }
};
using Owned = std::unique_ptr<char, Free>;

std::string Taken(char *text) {
    const Owned owned(text);
    return text == nullptr ? "" : text;
}

// One pass, as the file is read: the last line counts even without its newline.
void TallyText(scores::Tally &tally, std::string_view text) {
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        scores::TallyLine(tally, text.substr(0, nl));
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    }
}

std::string Skipped(const scores::Tally &tally) {
    std::string lines;
    if (tally.Damaged > 0)
        lines += std::to_string(tally.Damaged) + (tally.Damaged == 1 ? " damaged line" : " damaged lines") +
                 " skipped (left as they are)\n";
    if (tally.Newer > 0) lines += scores::NewerLine(tally.Newer) + '\n';
    return lines;
}

// Keeps the record; returns the lines to show under the screen: "" or why it was not kept, and
// what was skipped.
std::string Keep(const scores::Record &record, std::string &table) {
    const std::string cannot = "The result could not be kept: ";
    std::size_t size = 0;
    char *error = nullptr;
    const Owned stored(JsLoadStore(&size, &error));
    if (!stored) return cannot + Taken(error);
    const std::string_view text(stored.get(), size);

    const std::string line = scores::FormatRecord(record);
    scores::Record check;
    std::string failed;
    std::string added;
    // Never add a line the reader would skip, as the file does not.
    if (scores::ParseRecord(line, check) != scores::LineStatus::Record) {
        failed = "the record is not valid";
    } else {
        added = scores::BytesToAppend(text.empty() || text.back() == '\n', line);
        failed = Taken(JsAppendStore(added.c_str()));
    }

    scores::Tally tally;
    TallyText(tally, text);
    if (failed.empty()) TallyText(tally, added);
    table = scores::FormatTable(tally, frontend::Language() == "en" ? "this browser" : "tämä selain");
    return (failed.empty() ? "" : cannot + failed + '\n') + Skipped(tally);
}

} // namespace

int main() {
    scores::UseLanguage(frontend::Language()); // the table below the screen speaks the game's language
    const GameResult result = RunGame();
    const scores::Record record =
        scores::RecordOf(result, static_cast<std::int64_t>(std::time(nullptr)), "web");
    std::string table;
    const std::string message = Keep(record, table);
    JsGameOver(table.c_str(), message.c_str());
    return 0;
}
