// The web page's main: the game runs once, and its record is added to the text the page keeps in
// the browser's storage, by the score file's rules: it starts a line of its own, and lines that
// do not read as records are skipped and left as they are. The best are listed under the screen.
// Every game is recorded in the storage as it goes (replay.js keeps the text); a replay the page
// was given (a link, a dropped file) is played instead, or a game cut off is continued.
#include <emscripten.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "game/lifecycle.h" // RunGame and its result, nothing else of the game
#include "platform/common/frontend.h"
#include "platform/common/replay.h"
#include "platform/common/score_file.h"

// clang-format off
// The stored text as it is, malloc'd, its bytes in *size; null when the storage refused, with
// the reason (malloc'd) in *error.
EM_JS(char *, JsLoadStore, (std::size_t *size, char **error), { return Module.webLoadStore(size, error); });
// Stores the text loaded with `added` after it: null, or the reason it could not (malloc'd).
EM_JS(char *, JsAppendStore, (const char *added), { return Module.webAppendStore(UTF8ToString(added)); });
EM_JS(void, JsGameOver, (const char *table, const char *message),
      { Module.webGameOver(UTF8ToString(table), UTF8ToString(message)); });
// A new game's replay begins with this line: the name it is stored under (malloc'd), or null
// when the storage refused (the game then goes on unrecorded).
EM_JS(char *, JsRecordStart, (const char *header), { return Module.webRecordStart(UTF8ToString(header)); });
// One more line of the replay being recorded.
EM_JS(void, JsRecordLine, (const char *line), { Module.webRecordLine(UTF8ToString(line)); });
// Whether the replay is in the storage whole, for the record to name it.
EM_JS(int, JsRecordStored, (), { return Module.webRecordStored(); });
// The game ended: the replays the hall of fame names, one a line, are the ones worth keeping.
EM_JS(void, JsRecordOver, (const char *kept), { Module.webRecordOver(UTF8ToString(kept)); });
// A replay played to its end: how it ended, and why it is damaged ("" when it is not).
EM_JS(void, JsPlaybackOver, (const char *result, const char *damage),
      { Module.webPlaybackOver(UTF8ToString(result), UTF8ToString(damage)); });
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

// What the page asked for before the game started (web_replay).
enum class Mode { NewGame, Play, Continue };
Mode Asked = Mode::NewGame;
std::optional<replay::Replay> Given;
std::string GivenName; // the cut-off game's name in the storage
std::string ParseError;

// The name the replay being recorded is stored under; empty: none.
std::string Recording;

// The lines this file shows under the screen, in the page's language. A count is written before
// its one or many word.
struct PageLines {
    std::string_view NotKept, NotValid, OneDamaged, ManyDamaged, OneNewer, ManyNewer, KeyAfter, KeysAfter,
        NotOwnEnd, Ended;
    std::array<std::string_view, 4> Result; // money, fame, skill, grade; the ending is the table's word
};
constexpr PageLines Finnish{
    "Tulosta ei saatu talteen: ",
    "tietue ei kelpaa",
    " vioittunut rivi ohitettu (jätetty ennalleen)",
    " vioittunutta riviä ohitettu (jätetty ennalleen)",
    " tietue pelin uudemmasta versiosta ohitettu (tämä lukee muotoa ",
    " tietuetta pelin uudemmasta versiosta ohitettu (tämä lukee muotoa ",
    " näppäin tulee pelin lopun jälkeen",
    " näppäintä tulee pelin lopun jälkeen",
    "se ei pääty omaan loppuunsa: ",
    "peli on jo päättynyt",
    {"rahat ", "maine ", "taidot ", "arvosana "},
};
constexpr PageLines English{
    "The result could not be kept: ",
    "the record is not valid",
    " damaged line skipped (left as it is)",
    " damaged lines skipped (left as they are)",
    " record from a newer version of the game skipped (this one reads format ",
    " records from a newer version of the game skipped (this one reads format ",
    " of its keys comes after its game's end",
    " of its keys come after its game's end",
    "it does not reach its own end: ",
    "that game has ended: only a game cut off can be continued",
    {"money ", "fame ", "skill ", "grade "},
};

const PageLines &Lines() { return frontend::Language() == "en" ? English : Finnish; }

std::string Counted(std::size_t n, std::string_view one, std::string_view many) {
    return std::to_string(n) + std::string(n == 1 ? one : many);
}

// replay::ResultText's fields, in the page's words.
std::string ResultLine(const GameResult &r) {
    const auto &[money, fame, skill, grade] = Lines().Result;
    return std::string(money) + std::to_string(r.Money) + ", " + std::string(fame) + std::to_string(r.Fame) +
           ", " + std::string(skill) + std::to_string(r.Skill) + ", " + std::string(grade) +
           scores::GradeText(r.Grade) + ", " + std::string(scores::EndingName(r.End));
}

void RecordLine(std::string_view line) { JsRecordLine(std::string(line).c_str()); }

// One pass, as the file is read: the last line counts even without its newline.
void TallyText(scores::Tally &tally, std::string_view text) {
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        scores::TallyLine(tally, text.substr(0, nl));
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    }
}

std::string Skipped(const scores::Tally &tally) {
    const PageLines &w = Lines();
    std::string lines;
    if (tally.Damaged > 0) lines += Counted(tally.Damaged, w.OneDamaged, w.ManyDamaged) + '\n';
    if (tally.Newer > 0)
        lines +=
            Counted(tally.Newer, w.OneNewer, w.ManyNewer) + std::to_string(scores::FormatVersion) + ")\n";
    return lines;
}

// Keeps the record; returns the lines to show under the screen: "" or why it was not kept, and
// what was skipped. `best` gets the ten best as they now stand.
std::string Keep(const scores::Record &record, std::string &table, std::string &best) {
    const std::string cannot(Lines().NotKept);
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
        failed = Lines().NotValid;
    } else {
        added = scores::BytesToAppend(text.empty() || text.back() == '\n', line);
        failed = Taken(JsAppendStore(added.c_str()));
    }

    scores::Tally tally;
    TallyText(tally, text);
    if (failed.empty()) TallyText(tally, added);
    table = scores::FormatTable(tally, frontend::Language() == "en" ? "this browser" : "tämä selain");
    for (const scores::Record &r : tally.Best)
        if (!r.Replay.empty()) best += r.Replay + '\n';
    return (failed.empty() ? "" : cannot + failed + '\n') + Skipped(tally);
}

// A replay played at its own pace. The shell's Stopped is never thrown here (this build ignores
// exceptions): the page takes Esc itself and leaves, and a replay that runs out waits for it.
void PlayGiven() {
    frontend::SetSeed(Given->Seed);
    frontend::Play(frontend::PlaybackOf(*Given, frontend::Pace::Own, false));
    const GameResult result = RunGame();
    std::string damage;
    if (const std::size_t left = frontend::ReplayKeysLeft(); left > 0)
        damage = Counted(left, Lines().KeyAfter, Lines().KeysAfter);
    else if (Given->Ended && !replay::SameResult(Given->Ended->Result, result))
        damage = std::string(Lines().NotOwnEnd) + ResultLine(Given->Ended->Result);
    JsPlaybackOver(ResultLine(result).c_str(), damage.c_str());
}

} // namespace

// What the page calls before the game starts.
extern "C" {

// The replay text the page was given: mode 1 plays it, 2 continues it as the cut-off game stored
// under `name` (its recording goes on there). Null when it reads, else why not.
EMSCRIPTEN_KEEPALIVE const char *web_replay(const char *text, int length, int mode, const char *name) {
    replay::UseLanguage(frontend::Language()); // the reason is the page's line, in its language
    replay::Parsed parsed =
        replay::Parse(std::string_view(text, length < 0 ? 0 : static_cast<std::size_t>(length)));
    if (!parsed.Game) {
        ParseError = parsed.Error;
        return ParseError.c_str();
    }
    if (mode == 2 && parsed.Game->Ended) {
        ParseError = Lines().Ended;
        return ParseError.c_str();
    }
    Given = std::move(parsed.Game);
    Asked = mode == 2 ? Mode::Continue : Mode::Play;
    GivenName = name;
    return nullptr;
}

} // extern "C"

int main() {
    scores::UseLanguage(frontend::Language()); // the table below the screen speaks the game's language
    if (Asked == Mode::Play) {
        PlayGiven();
        return 0;
    }
    if (Asked == Mode::Continue) {
        // Brought back with no waiting and shown once where the player takes over; the player's
        // keys then go on in the same replay.
        frontend::SetSeed(Given->Seed);
        frontend::Play(frontend::PlaybackOf(*Given, frontend::Pace::Fastest, true));
        Recording = GivenName;
    } else {
        frontend::SetSeed(frontend::Seed()); // the time of day's seed, fixed now so that the replay says it
        Recording =
            Taken(JsRecordStart(replay::HeaderLine(frontend::Version(), "web", frontend::Seed()).c_str()));
    }
    if (!Recording.empty()) frontend::RecordTo(RecordLine);

    const GameResult result = RunGame();
    if (!Recording.empty()) RecordLine(replay::EndLine({frontend::GameTicks(), result}));
    frontend::RecordTo(nullptr);

    scores::Record record = scores::RecordOf(result, static_cast<std::int64_t>(std::time(nullptr)), "web");
    if (!Recording.empty() && JsRecordStored() != 0) record.Replay = Recording;
    std::string table;
    std::string best;
    const std::string message = Keep(record, table, best);
    JsRecordOver((best + Recording).c_str());
    JsGameOver(table.c_str(), message.c_str());
    return 0;
}
