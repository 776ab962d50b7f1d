// A game's replay: its seed and every key the game took, each with the tick at which it came
// into the game's keyboard buffer. The game draws its chance from the seed alone and sees time
// only as ticks, so the same keys at the same ticks play the same game on any clock. The text
// form does no I/O; the files are replay_file.h's, the page keeps the same text in its storage.
//
//   zoltari-replay 1 version=1.00 frontend=zoltari seed=1234567890
//   183 3102
//   240 1b01
//   end 1022 quit 12345 67 8 0.5
//
// The first line: the format, the version of the program that played, the front end, the seed.
// Then one line per key: the tick (decimal), the KeyCode (4 hex digits, the character in the high
// byte). A key that came after the game had already looked at the keyboard n times at that tick
// has its tick written "183+n": time stands still for the game between its waits, so two keys
// of one tick can still have come apart. A game that ended through its score screen ends with "end", the tick
// it ended at, the ending (lamer caught surrendered master, as the hall of fame writes it), money, fame,
// skill and the grade. A replay without it was cut off: its game can be continued.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/game_result.h"
#include "platform/pc_types.h"

namespace replay {

inline constexpr int FormatVersion = 1;

// What a reader takes at most: more than any game can hold, less than can hurt.
inline constexpr std::size_t MaxBytes = 8u << 20;
// Some ten days of play, pauses left out: a replay checked at the fastest never takes more than
// seconds, whatever a hostile file says. A longer game is recorded up to there.
inline constexpr std::uint64_t MaxTick = std::uint64_t{1} << 24;
inline constexpr std::size_t MaxNameLength = 32; // version and front end

struct Key {
    std::uint64_t Tick = 0;
    KeyCode Code = 0;
    std::uint32_t Poll = 0; // of the game's looks at the keyboard at that tick, the one it came at
    bool operator==(const Key &) const = default;
};

inline constexpr std::uint32_t MaxPoll = 1000;

struct End {
    std::uint64_t Tick = 0;
    GameResult Result;
};

struct Replay {
    std::string Version;
    std::string FrontEnd;
    std::uint64_t Seed = 0;
    std::vector<Key> Keys; // in tick order
    std::optional<End> Ended;

    // The last tick the replay speaks for: its end, else its last key.
    std::uint64_t LastTick() const;
};

std::string HeaderLine(std::string_view version, std::string_view frontEnd, std::uint64_t seed);
std::string KeyLine(const Key &key);
std::string EndLine(const End &end);

// The whole text of a replay, as a front end writes it a line at a time.
std::string TextOf(const Replay &game);

struct Parsed {
    std::optional<Replay> Game;
    std::string Error; // "line 3: ..." when Game is empty
};

// The whole text of a replay, each line ending in a newline. Anything else (a cut line, a tick
// that goes back, a key after the end, a later format) is refused with the reason.
Parsed Parse(std::string_view text);

// The language of Parse's reasons: "en" (the default, as the command line prints them) or "fi",
// for the page's Finnish player; false for any other.
bool UseLanguage(std::string_view code);

// The same game: the same money, fame, skill, grade and ending.
bool SameResult(const GameResult &a, const GameResult &b);

// "money 12345, fame 67, skill 8, grade 0.5, lamer": what --verify prints.
std::string ResultText(const GameResult &result);

} // namespace replay
