// The shell every front end shares, around the game as doomgeneric's engine is around a port:
// the options and their help, the seed, the monotonic clock and the game's tick clock on it,
// the keys waiting for the game and the keys given for ticks, the lines held while the screen is
// taken. frontend.cpp implements the seam (platform.h) on these and on the device's calls
// (device.h); a front end writes only those and a main.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/common/replay.h"
#include "platform/common/tick_clock.h"
#include "platform/game_result.h"
#include "platform/pc_types.h"

namespace frontend {

// ---- The options (options.cpp) ----

// An option of one build alone, such as the window's --8dot: a flag that sets *Set.
struct Flag {
    std::string_view Name; // "--8dot"
    std::string_view Help; // "draw 8-dot wide cells ..."
    bool *Set;
};

struct KeyHelp {
    std::string_view Key;
    std::string_view Help;
};

// What the help says of a build.
struct Build {
    std::string_view Program;         // "zoltari"
    std::string_view About;           // the help's paragraph, lines ending in '\n'
    std::span<const Flag> Flags;      // its own options
    std::span<const KeyHelp> AnyTime; // the keys it takes at any time
    std::string_view SeeAlso;         // the help's last line
    GameResult (*Game)() = nullptr;   // the game: RunGame
};

// "1.00"
std::string_view Version();

// "usage: zoltari [--help | --version | --scores] [--seed=N] ...", the manual page's synopsis.
std::string Usage(const Build &build);
std::string Help(const Build &build);

// Takes the command line: the seed and the flags are set and nothing is returned when the game
// is to be played; otherwise the exit status, after --help, --version or --scores has been
// answered or a bad argument refused.
std::optional<int> ParseArguments(const Build &build, int argc, char **argv);

// "program: problem" on standard error; the exit status 2.
int Refuse(const Build &build, std::string_view problem);

// Runs the game as the command line asked (session.cpp): a new game, recorded unless
// --no-record, a replay played back, or the last game cut off continued; an ended game goes to
// the hall of fame with its replay. The exit status.
int RunSession(const Build &build);

// After RunSession: the ended game's place in the hall of fame, "" when none was kept.
const std::string &PlaceLine();

// ---- The seed ----

// The seed the game will draw from: the one given, else the time of day.
void SetSeed(std::uint64_t seed);
std::uint64_t Seed();

// ---- The language ----

// The language of the game's texts: a code of texts::generated::LanguageCodes, "fi" by default.
void SetLanguage(std::string_view code);
std::string_view Language();

// ---- Time ----

// The monotonic clock, in nanoseconds.
std::int64_t NowNs();

// The game's tick clock on it. A device pauses it while the game cannot be seen (suspended,
// minimized, hidden, a screen too small) and resumes it after.
tickclock::Clock &GameClock();

// ---- Keys ----

// Keys that have come and wait for room in the game's queue.
inline constexpr std::size_t MaxWaitingKeys = 256;

// Called by the device for a key that has come; false (the key dropped, as the BIOS beeped at
// a full buffer) when MaxWaitingKeys wait already.
bool PostKey(KeyCode key);
bool KeyRoom();
bool KeysWaiting();
// Forgets the keys that wait: typed while the player could not see what they would do.
void DropKeys();

// A key that comes once the game clock reaches `tick`.
void PostKeyAt(KeyCode key, std::uint64_t tick);

// ---- The screen ----

// Between SetTextMode and ReleaseScreen.
bool ScreenTaken();

// The game's next ReleaseScreen waits for FinishRelease, so that a line known only once the
// game has ended (its place in the hall of fame) can come above the final rows instead of
// between them and the prompt.
void HoldRelease();
// Gives the screen back if the game has released it since HoldRelease, `above` (UTF-8; "" for
// none) on the line above the final rows; the lines the game wrote meanwhile follow them.
void FinishRelease(std::string_view above);

// ---- Replays (replay.h has the text) ----

// The tick count the game has been told: time moves for the game only in Wait, as it does on
// the scripted clock, so that a key is taken at the tick it is recorded with.
std::uint64_t GameTicks();

// Called with each line of the game's replay as the game goes: every key, once it is in the
// game's queue. Null: nothing is recorded.
using LineSink = void (*)(std::string_view line);
void RecordTo(LineSink sink);

enum class Pace {
    Own,     // the replay's own pace on the monotonic clock; the player's keys steer the playback
    Fastest, // no waiting at all
};

// The game takes these keys (in tick order) at their ticks instead of the player's, up to the
// tick `lastTick`. Once they have run out, with `thenPlayer` the player goes on from there (a
// game continued: the time it was gone does not count); else the replay ends: at the fastest
// pace Wait throws Stopped, at its own pace it waits for Esc. `headless`: no device at all, the
// game's output dropped.
struct Playback {
    std::vector<replay::Key> Keys;
    std::uint64_t LastTick = 0;
    Pace Speed = Pace::Own;
    bool ThenPlayer = false;
    bool Headless = false;
    bool CutOff = false; // the replay has no end: its game was cut off
};
void Play(Playback playback);

// The playback of a replay's keys, up to its last tick.
Playback PlaybackOf(const replay::Replay &game, Pace pace, bool thenPlayer = false, bool headless = false);

// Thrown out of the game by Wait when a playback is stopped with Esc, or has run out at the
// fastest pace, at tick `Tick`.
struct Stopped {
    std::uint64_t Tick;
    bool ByPlayer;
};

// The replay's keys not yet given to the game.
std::size_t ReplayKeysLeft();

// Puts everything back as at the start, for another game in the same process.
void ResetShell();

} // namespace frontend
