// The game as the command line asked for it, on the replays of replay_file.h.
#include "platform/common/session.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/common/ended_game.h"
#include "platform/common/replay.h"
#include "platform/common/replay_file.h"
#include "platform/common/score_file.h"
#include "platform/platform.h"

namespace frontend {
namespace {

// The process's one recording: RunSession or Resume opens it, RecordLine adds to it, and Ended
// closes it and reads its Failed flag to decide whether the score may name the replay.
replays::Recording Recorder;
std::string Place; // the ended game's place line

void RecordLine(std::string_view line) {
    // After a failure further lines are dropped, so the game goes on without repeating the
    // message.
    if (Recorder.Failed) return;
    // errno may still be 0 when the append fails, and strerror would then speak of success; EIO
    // stands in for it.
    if (!replays::Append(Recorder, line))
        std::fprintf(stderr, "zoltari: the replay could not be written on: %s: %s\n",
                     scores::Printable(Recorder.Path).c_str(), std::strerror(errno != 0 ? errno : EIO));
}

std::string Program(const Build &build) { return std::string(build.Program); }

void Say(const Build &build, const std::string &line) {
    std::fprintf(stderr, "%s: %s\n", Program(build).c_str(), line.c_str());
}

// Parse and LoadPlace fill either Game and Name or Error, so callers need only test Game.
struct Loaded {
    std::optional<replay::Replay> Game;
    std::string Name; // the file's name, to find its record by
    std::string Error;
};

// "games/one" gives "one"; a path without a slash comes back whole. Records are looked up by this
// bare name.
std::string BaseName(const std::string &path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Joins the two ways of failing into one: a load error is passed on as it stands, while a parse
// error gets the path put in front.
Loaded Parse(const replays::Loaded &file, const std::string &path) {
    Loaded out;
    if (!file.Error.empty()) {
        out.Error = file.Error;
        return out;
    }
    replay::Parsed parsed = replay::Parse(file.Text);
    if (!parsed.Game) {
        out.Error = scores::Printable(path) + ": " + parsed.Error;
        return out;
    }
    out.Game = std::move(parsed.Game);
    out.Name = BaseName(path);
    return out;
}

// The place-th best kept game's replay.
Loaded LoadPlace(std::size_t place) {
    Loaded out;
    const scores::ReadResult read = scores::ReadScores({});
    if (!read.Error.empty()) {
        out.Error = read.Error;
        return out;
    }
    const std::vector<scores::Record> &best = read.Scores.Best;
    // Places count from 1, so with two games kept, place 2 reads best[1] and place 3 is refused.
    // Place 0 must be turned away as well, because place - 1 would wrap round to a huge index.
    if (place == 0 || place > best.size()) {
        out.Error = "no game at place " + std::to_string(place) + " of --scores (" +
                    std::to_string(best.size()) + (best.size() == 1 ? " game kept)" : " games kept)");
        return out;
    }
    const std::string &name = best[place - 1].Replay;
    // A record can lack a replay: Ended stores an empty name when the recording failed.
    if (name.empty()) {
        out.Error = "the game at place " + std::to_string(place) + " has no replay kept";
        return out;
    }
    return Parse(replays::LoadKept(name), replays::KeptPath(name));
}

struct Outcome {
    std::optional<GameResult> Result; // the game ended
    std::uint64_t Tick = 0;           // where it ended or was cut off
    std::size_t KeysLeft = 0;         // keys the game never came to
};

Outcome RunHeadless(const Build &build, const replay::Replay &game) {
    // Reset before and after, because VerifyKept runs many games in one process and none may start
    // from the state of the one before.
    ResetShell();
    SetSeed(game.Seed);
    Play(PlaybackOf(game, Pace::Fastest, false, true));
    Outcome out;
    // Stopped is thrown out of the game when the replay gives out before the game ends. Result
    // then stays empty, which Check takes as cut off, and the tick comes from the exception;
    // otherwise it comes from GameTicks, read ahead of the closing ResetShell.
    try {
        out.Result = build.Game();
    } catch (const Stopped &stopped) {
        out.Tick = stopped.Tick;
    }
    if (out.Result) out.Tick = GameTicks();
    out.KeysLeft = ReplayKeysLeft();
    ResetShell();
    return out;
}

// 0 the replay reaches its claim, 1 it does not, 2 it is damaged; the lines on standard output.
int Check(const Build &build, const replay::Replay &game, const std::string &label,
          const std::optional<scores::Record> &record) {
    const Outcome out = RunHeadless(build, game);
    // Tested before any result is compared: leftover keys make the replay damaged even if the
    // score would match.
    if (out.KeysLeft > 0) {
        std::printf("%s: damaged: %zu of its keys come after its game's end at tick %llu\n", label.c_str(),
                    out.KeysLeft, static_cast<unsigned long long>(out.Tick));
        return 2;
    }
    if (!out.Result) {
        std::printf("%s: cut off at tick %llu after %zu keys; it can be continued\n", label.c_str(),
                    static_cast<unsigned long long>(out.Tick), game.Keys.size());
        // Stopping early is a fault only when something claims an end, be it the replay's own end
        // line or a hall-of-fame record. An unfinished game that claims nothing gives 0.
        return game.Ended || record ? 1 : 0;
    }
    std::printf("%s: %s (tick %llu)\n", label.c_str(), replay::ResultText(*out.Result).c_str(),
                static_cast<unsigned long long>(out.Tick));
    int status = 0;
    if (record) {
        const GameResult claim{record->Money, record->Fame, record->Skill, record->Grade, record->End};
        if (!replay::SameResult(claim, *out.Result)) {
            std::printf("%s: does not reach the hall of fame's %s\n", label.c_str(),
                        replay::ResultText(claim).c_str());
            status = 1;
        }
    }
    // The replay's own end must match in result and in tick, whereas the record above is compared
    // by result alone. Both comparisons run, so a replay that fails both prints two lines and
    // still gives 1.
    if (game.Ended &&
        (!replay::SameResult(game.Ended->Result, *out.Result) || game.Ended->Tick != out.Tick)) {
        std::printf("%s: does not reach its own end: %s (tick %llu)\n", label.c_str(),
                    replay::ResultText(game.Ended->Result).c_str(),
                    static_cast<unsigned long long>(game.Ended->Tick));
        status = 1;
    }
    return status;
}

// The hall-of-fame record that names the replay `name`, if any.
std::optional<scores::Record> RecordNaming(const std::string &name) {
    // Each match overwrites the one before, so if several records name the same replay the last
    // one read is returned.
    std::optional<scores::Record> found;
    scores::ReadScores({}, [&](const scores::Record &r) {
        if (r.Replay == name) found = r;
    });
    return found;
}

// Output that could not be written turns 0 into 1, so a lost report does not pass for success; a
// status of 2 is kept.
int Flush(int status) {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) return status > 1 ? status : 1;
    return status;
}

// A game played to its end through its score screen (its release held): kept, and then the
// screen given back with the game's place above the final rows.
void Ended(const Build &build, const GameResult &result, const std::string &replayName) {
    // Not open when the game is played without a recording. The end line is added and the file
    // closed before the score is kept, so the record names a finished replay. A game beyond
    // MaxTick gets no end line.
    if (replays::IsOpen(Recorder)) {
        if (GameTicks() <= replay::MaxTick) RecordLine(replay::EndLine({GameTicks(), result}));
        replays::Close(Recorder);
    }
    // A recording that failed is not named, so the record counts as one without a replay in
    // VerifyKept.
    const scores::EndedGameKept kept =
        scores::KeepEndedGame(result, Program(build).c_str(), Recorder.Failed ? "" : replayName);
    Place = kept.PlaceLine;
    FinishRelease(Place);
    // Held back until FinishRelease has given the screen back, so that the warnings are not
    // written into the game's display.
    for (const std::string &line : kept.Warnings) std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stdout);
}

// Only shows a game: nothing is recorded and no score is kept. Reaching the end, running out of
// keys and being stopped by the player all give 0, unless the output fails.
int PlayBack(const Build &build, const replay::Replay &game, const std::string &name) {
    SetSeed(game.Seed);
    Play(PlaybackOf(game, Pace::Own, false, false));
    try {
        const GameResult result = build.Game();
        std::printf("%s: the replay %s ended: %s\n", Program(build).c_str(), scores::Printable(name).c_str(),
                    replay::ResultText(result).c_str());
    } catch (const Stopped &stopped) {
        // The exception has jumped out of the game, so the screen is given back here, before the
        // message is printed.
        platform::ReleaseScreen(0);
        std::printf("%s: the replay %s %s at tick %llu of %llu\n", Program(build).c_str(),
                    scores::Printable(name).c_str(), stopped.ByPlayer ? "stopped" : "ran out",
                    static_cast<unsigned long long>(stopped.Tick),
                    static_cast<unsigned long long>(game.LastTick()));
    }
    return Flush(0);
}

int Resume(const Build &build) {
    const std::optional<replays::CutOff> cut = replays::LatestCutOff();
    if (!cut) {
        Say(build, "no game was cut off: there is none to continue");
        return 1;
    }
    // Read and parsed before Continue opens the recording, so a file that cannot be understood is
    // reported with 2 and never reaches Continue.
    const Loaded loaded = Parse(replays::LoadKept(cut->Name), replays::KeptPath(cut->Name));
    if (!loaded.Game) {
        Say(build, loaded.Error);
        return 2;
    }
    if (std::string why = replays::Continue(Recorder, cut->Name); !why.empty()) {
        Say(build, why);
        return 1;
    }
    SetSeed(loaded.Game->Seed);
    // The old keys are replayed at the fastest pace, from the same seed, to bring the game back to
    // where it was cut off. RecordLine then extends the same recording, and Ended keeps the score
    // under the old name.
    Play(PlaybackOf(*loaded.Game, Pace::Fastest, true, false));
    RecordTo(RecordLine);
    // Pairs with FinishRelease in Ended, which needs the release held so that it can add the place
    // line.
    HoldRelease();
    const GameResult result = build.Game();
    Ended(build, result, cut->Name);
    return 0;
}

} // namespace

// Empty until Ended has kept a game.
const std::string &PlaceLine() { return Place; }

// One request for the whole process, built on the first call. It is returned by reference, so
// LoadAskedReplay can store the parsed replay where RunSession finds it.
Request &Asked() {
    static Request request;
    return request;
}

// Call only when ReplayFile or ReplayPlace is set, since without a file the place is dereferenced
// unchecked. If both are set the file wins. An empty return means success.
std::string LoadAskedReplay() {
    Request &asked = Asked();
    Loaded loaded = asked.ReplayFile ? Parse(replays::Load(*asked.ReplayFile), *asked.ReplayFile)
                                     : LoadPlace(*asked.ReplayPlace);
    if (!loaded.Game) return loaded.Error;
    asked.Replay = std::move(loaded.Game);
    asked.ReplayName = loaded.Name;
    return "";
}

int RunSession(const Build &build) {
    Request &asked = Asked();
    if (asked.ReplayFile || asked.ReplayPlace) {
        // The replay may have been loaded by an earlier call to LoadAskedReplay, in which case it
        // is not read again.
        if (!asked.Replay) {
            if (std::string why = LoadAskedReplay(); !why.empty()) {
                Say(build, why);
                return 2;
            }
        }
        return PlayBack(build, *asked.Replay, asked.ReplayName);
    }
    if (asked.Resume) return Resume(build);

    SetSeed(Seed()); // the time of day's seed, fixed now so that the replay says it
    if (!asked.NoRecord) {
        // A recording that cannot be started does not stop the game: the reason is told, RecordTo
        // is left out and play goes on.
        if (std::string why = replays::Start(Recorder, replay::HeaderLine(Version(), build.Program, Seed()));
            !why.empty())
            Say(build, "this game is not recorded: " + why);
        else
            RecordTo(RecordLine);
    }
    HoldRelease();
    const GameResult result = build.Game();
    Ended(build, result, Recorder.Name);
    return 0;
}

int VerifyFile(const Build &build, const std::string &path) {
    const Loaded loaded = Parse(replays::Load(path), path);
    if (!loaded.Game) {
        Say(build, loaded.Error);
        return 2;
    }
    // The record is looked up by the bare file name, so a replay that no record names is checked
    // only against its own end line.
    return Flush(Check(build, *loaded.Game, scores::Printable(path), RecordNaming(loaded.Name)));
}

bool CanResume() { return replays::LatestCutOff().has_value(); }

void TellCutOff(const Build &build) {
    const std::optional<replays::CutOff> cut = replays::LatestCutOff();
    if (!cut) return;
    std::printf("\nA game cut off on %s can be continued: %s --resume\n",
                scores::LocalDate(cut->Time).c_str(), Program(build).c_str());
}

int VerifyKept(const Build &build) {
    // The records are gathered first and the games replayed afterwards, so no game runs inside the
    // reading callback.
    std::vector<scores::Record> records;
    const scores::ReadResult read =
        scores::ReadScores({}, [&](const scores::Record &r) { records.push_back(r); });
    if (!read.Error.empty()) {
        Say(build, read.Error);
        return 1;
    }
    int status = 0, checked = 0, without = 0;
    for (const scores::Record &record : records) {
        if (record.Replay.empty()) {
            ++without;
            continue;
        }
        ++checked;
        const Loaded loaded = Parse(replays::LoadKept(record.Replay), replays::KeptPath(record.Replay));
        if (!loaded.Game) {
            std::printf("%s: %s\n", scores::Printable(record.Replay).c_str(), loaded.Error.c_str());
            status = std::max(status, 1);
            continue;
        }
        // Check's 2 for a damaged replay is lowered to 1 here, and max keeps the worst so far:
        // results of 0, 2 and 0 end as 1. One bad game does not stop the rest from being checked.
        status = std::max(status, std::min(1, Check(build, *loaded.Game, record.Replay, record)));
    }
    std::printf("%d %s checked, %s; %d kept without a replay\n", checked, checked == 1 ? "game" : "games",
                status == 0 ? "every score holds" : "NOT every score holds", without);
    return Flush(status);
}

} // namespace frontend
