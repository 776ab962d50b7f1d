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

#include <sys/types.h>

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
    std::string Replay{}; // the file name of its replay in the replays folder; empty: none kept

    bool operator==(const Record &) const = default;
};

// ---- The text form of a record ----

inline constexpr int FormatVersion = 2; // 1: the same without the replay

// The first line of every score file, for a person reading it.
inline constexpr char FileHeader[] =
    "# zoltari scores, format 2; tab-separated: format, time (UTC), player, grade, money, fame, "
    "skill, ending, replay (- for none)";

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

// The word an ending is written as ("lamer", "caught", "surrendered", "master"), and back.
std::string_view EndingWord(Ending ending);
std::optional<Ending> EndingOfWord(std::string_view word);

// The grade as the file keeps it: the fewest digits that read back exactly, in any locale.
std::string GradeText(double grade);
bool ParseGradeText(std::string_view text, double &grade);

// A replay's file name as a record may name it: letters, digits, '.', '-', '_', not starting
// with '.', at most 64 bytes, so that it never leaves the replays folder.
bool CleanReplayName(std::string_view name);

// The record of a game that has just ended at `when`, played by `player`.
Record RecordOf(const GameResult &result, std::int64_t when, std::string player);

// ---- Ranking and texts ----

// Grade descending; of equal grades the earlier game first.
bool RanksBefore(const Record &a, const Record &b);

// The games `--scores` lists.
inline constexpr std::size_t ShownGames = 10;

// A longer line is damaged: no record comes near it.
inline constexpr std::size_t MaxLineLength = 4096;

// What one pass over a store's lines keeps: no more than the table and the place line show, so a
// store of any size is read in the same memory.
struct Tally {
    std::optional<Record> Game;               // set before the pass to have its place counted
    std::vector<Record> Best;                 // the ShownGames best so far, ranked; equal ones in store order
    std::size_t Count = 0;                    // records read
    std::size_t Damaged = 0;                  // lines cut, garbled or longer than MaxLineLength
    std::size_t Newer = 0;                    // records of a later format than this build reads
    std::size_t Ahead = 0;                    // records ranking before Game
    bool GameFound = false;                   // Game is among the records read
    std::function<void(const Record &)> Each; // when set, called with every record read

    // Game's 1-based place, once it has been read.
    std::optional<std::size_t> Place() const;
};

// Takes one line of a store (without its newline) into `tally`.
void TallyLine(Tally &tally, std::string_view line);

// Takes one record, as if read from its line.
void TallyRecord(Tally &tally, const Record &record);

// The bytes to add to a store whose text ends (or not) in a newline, so that `line` starts a line
// of its own: a record cut by a crash never swallows the next one. An empty store ends in one.
std::string BytesToAppend(bool endsInNewline, std::string_view line);

// 1st 2nd 3rd 4th ... 11th 12th 13th ... 21st ...
std::string Ordinal(std::size_t n);

// The language of the place line and the table: "fi" (the default) or "en"; false for any other.
// The file's own words stay the same.
bool UseLanguage(std::string_view code);

// The ending as the table names it, in the language chosen.
std::string_view EndingName(Ending ending);

// `text` (UTF-8) for standard output: as it is in a UTF-8 locale, else with its Finnish letters as
// their ASCII stand-ins.
std::string ForOutput(std::string text);

// "3rd of 12 games; zoltari --scores lists the best", in Finnish "3. sija 12 pelistä; ...".
std::string PlaceLine(std::size_t place, std::size_t count, std::string_view programName);

// "2026-12-25 12:45", in local time.
std::string LocalDate(std::int64_t t);

// The ten best as an aligned table and the number of games kept `where`.
std::string FormatTable(const Tally &tally, std::string_view where);
std::string FormatTable(const std::vector<Record> &records, std::string_view where);

// "1000 records from a newer version of the game skipped (this one reads format 1)", or "" when
// there were none.
std::string NewerLine(std::size_t newer);

// `text` with control characters, DEL and bytes that are not UTF-8 escaped as \n, \e, \xNN,
// and backslashes doubled, so that a path cannot split a line or send the terminal a sequence.
std::string Printable(std::string_view text);

// ---- The file ----

using WarningSink = std::function<void(const std::string &)>;

// $XDG_DATA_HOME/zoltari/scores, or ~/.local/share/zoltari/scores; relative or empty values of
// XDG_DATA_HOME and HOME are ignored. Nothing when no absolute home is found.
std::optional<std::string> ScoreFilePath();

// $DATA_HOME/zoltari, opened without following a link (made 0700 when `create`): the fd, or -1
// with `error` ("path: reason"; empty for a missing folder when not creating). The replays
// live beside the scores.
int OpenDataFolder(bool create, std::string &dirPath, std::string &error);
// The folder `name` in the open folder `parent`, the same way; `dirPath` is for the messages.
int OpenFolderIn(int parent, const char *name, const std::string &dirPath, bool create, std::string &error);
// The regular file `name` in the open folder `dir`, never through a link and never hanging on
// a FIFO: the fd, or -1 with `error` (left empty for a missing file when `missingOk`).
int OpenRegularIn(int dir, const char *name, const std::string &path, int flags, bool missingOk,
                  std::string &error);

// The player's login name, sanitized.
std::string LoginName();

// A user's entry in a password file, read straight from the file: the static executable has no
// NSS to ask (getpwuid), and needs only the name and the home directory.
struct Account {
    std::string Name;
    std::string Home;
};
#if !defined(_WIN32)
std::optional<Account> AccountOf(uid_t uid, const char *passwdPath = "/etc/passwd");
#endif

// How long a lock held by another program is waited for before giving up.
inline constexpr int LockWaitSeconds = 3;

struct ReadResult {
    std::string Path;
    Tally Scores;
    std::string Error; // "path: reason" when the file could not be read; the path escaped
};

// One pass over the file (a missing one is no error). Each damaged line gives a warning
// "path:line: ..." to `warn`, the records of a newer version one warning for all of them.
// `game`, when given, has its place counted (Tally::Game).
ReadResult ReadScoresFrom(const std::string &path, const WarningSink &warn, std::optional<Record> game = {});
// `each`, when given, is called with every record read, in the file's order.
ReadResult ReadScores(const WarningSink &warn, std::function<void(const Record &)> each = {});

// Appends `line` (one record, no newline) to the open score file `fd` under an exclusive lock,
// whole or not at all, and keeps the lock. Returns "" or the reason it failed.
std::string AppendLine(int fd, std::string_view line);

// Keeps one finished game. Returns "" or the one line to print on standard error, e.g.
// "zoltari: the result could not be kept: /path: No space left on device".
std::string AppendScore(const Record &record, std::string_view programName);

struct KeptGame {
    std::string Error;     // as AppendScore
    std::string PlaceLine; // empty when the place could not be read back
};

// Appends the game and counts its place among all kept ones, both under one lock.
KeptGame KeepGame(const Record &record, std::string_view programName, const WarningSink &warn);

// The `--scores` listing: the table or "No games kept yet." on `out`, returns 0; a file that
// cannot be read or an `out` that cannot be written gives one line on `err` and 1. Warnings go
// to `err`.
int WriteScores(const char *programName, std::FILE *out, std::FILE *err);
int PrintScores(const char *programName);

} // namespace scores
