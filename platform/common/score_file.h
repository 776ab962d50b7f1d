// The hall of fame: every properly ended game kept as one line of a per-user text file
// ($XDG_DATA_HOME/zoltari/scores), the ranking by grade, and the texts of `--scores` and of the
// place line shown after a game. The record's text form (FormatRecord / ParseRecord) does no I/O,
// so a build without a file system can keep the same lines elsewhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/game_result.h"

namespace scores {

using Ending = GameEnd;

struct Record {
    std::int64_t Time = 0; // end of the game, seconds since 1970-01-01 UTC
    std::string Player;    // login name
    double Grade = 0;
    std::int32_t Money = 0;
    std::int32_t Fame = 0;
    std::int32_t Skill = 0;
    Ending End = Ending::Quit;

    bool operator==(const Record &) const = default;
};

// ---- The text form of a record ----

inline constexpr int FormatVersion = 1;

// The first line of every score file, for a person reading it.
inline constexpr char FileHeader[] =
    "# zoltari scores, format 1; tab-separated: format, time (UTC), player, grade, money, fame, "
    "skill, ending";

// The longest login name kept; longer ones are cut.
inline constexpr std::size_t MaxPlayerLength = 32;

// One line without its newline. The grade round-trips exactly; the player is sanitized.
std::string FormatRecord(const Record &record);

enum class LineStatus { Record, Blank, Damaged, Newer };

// Record: `out` is filled. Blank: an empty or comment line. Damaged: cut or garbled.
// Newer: a record of a later format than this build reads.
LineStatus ParseRecord(std::string_view line, Record &out);

// Printable ASCII only, no blanks, at most MaxPlayerLength bytes, never empty.
std::string SanitizeName(std::string_view name);

// The word an ending is written as ("lamer", "caught", "surrendered", "master").
std::string_view EndingWord(Ending ending);

// The record of a game that has just ended at `when`, played by `player`.
Record RecordOf(const GameResult &result, std::int64_t when, std::string player);

// ---- Ranking and texts ----

// Grade descending; of equal grades the earlier game first.
bool RanksBefore(const Record &a, const Record &b);

// The records best first; equal ones keep their file order.
std::vector<Record> Ranked(std::vector<Record> records);

// The 1-based place of `game` among `records`, if it is there.
std::optional<std::size_t> PlaceOf(const std::vector<Record> &records, const Record &game);

// 1st 2nd 3rd 4th ... 11th 12th 13th ... 21st ...
std::string Ordinal(std::size_t n);

// "3rd of 12 games; zoltari --scores lists the best".
std::string PlaceLine(std::size_t place, std::size_t count, std::string_view programName);

// The ten best as an aligned table and the number of games kept in `path`.
std::string FormatTable(const std::vector<Record> &records, std::string_view path);

// ---- The file ----

using WarningSink = std::function<void(const std::string &)>;

// $XDG_DATA_HOME/zoltari/scores, or ~/.local/share/zoltari/scores; relative or empty values of
// XDG_DATA_HOME and HOME are ignored. Nothing when no absolute home is found.
std::optional<std::string> ScoreFilePath();

// The player's login name, sanitized.
std::string LoginName();

struct ReadResult {
    std::string Path;
    std::vector<Record> Records; // in file order
    std::string Error;           // "path: reason" when the file could not be read
};

// All readable records; a missing file is no error. Damaged lines are skipped with a warning
// "path:line: ..." to `warn`.
ReadResult ReadScoresFrom(const std::string &path, const WarningSink &warn);
ReadResult ReadScores(const WarningSink &warn);

// Appends `line` (one record, no newline) to the open score file `fd` under an exclusive lock,
// whole or not at all. Returns "" or the reason it failed.
std::string AppendLine(int fd, std::string_view line);

// Keeps one finished game. Returns "" or the one line to print on standard error, e.g.
// "zoltari: the result could not be kept: /path: No space left on device".
std::string AppendScore(const Record &record, std::string_view programName);

struct KeptGame {
    std::string Error;     // as AppendScore
    std::string PlaceLine; // empty when the place could not be read back
};

// AppendScore, then the game's place among all kept ones.
KeptGame KeepGame(const Record &record, std::string_view programName, const WarningSink &warn);

// The `--scores` listing: the table or "No games kept yet." on `out`, returns 0; a file that
// cannot be read gives one line on `err` and 1. Warnings go to `err`.
int WriteScores(const char *programName, std::FILE *out, std::FILE *err);
int PrintScores(const char *programName);

} // namespace scores
