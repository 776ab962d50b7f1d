/*
 * Builds the record of an ended game, hands it to the score file and collects the outcome as text
 * for the caller to print.
 */
#include "platform/common/ended_game.h"

#include <ctime>
#include <string>

#include "platform/common/score_file.h"

namespace scores {

EndedGameKept KeepEndedGame(const GameResult &result, const char *programName,
                            const std::string &replayName) {
    Record record = RecordOf(result, static_cast<std::int64_t>(std::time(nullptr)), LoginName());
    // Must be set before KeepGame, which is given the record.
    record.Replay = replayName;
    EndedGameKept out;
    KeptGame kept = KeepGame(record, programName, [&](const std::string &line) {
        out.Warnings.push_back(std::string(programName) + ": " + line);
    });
    // A failure joins the warnings, after those gathered during the call.
    if (!kept.Error.empty()) out.Warnings.push_back(kept.Error);
    out.PlaceLine = ForOutput(kept.PlaceLine);
    return out;
}

} // namespace scores
