#include "platform/common/ended_game.h"

#include <cstdio>
#include <ctime>
#include <string>

#include "platform/common/score_file.h"

namespace scores {

std::string KeepEndedGame(const GameResult &result, const char *programName, const std::string &replayName) {
    Record record = RecordOf(result, static_cast<std::int64_t>(std::time(nullptr)), LoginName());
    record.Replay = replayName;
    KeptGame kept = KeepGame(record, programName, [programName](const std::string &line) {
        std::fprintf(stderr, "%s: %s\n", programName, line.c_str());
    });
    if (!kept.Error.empty()) std::fprintf(stderr, "%s\n", kept.Error.c_str());
    if (!kept.PlaceLine.empty()) std::printf("%s\n", ForOutput(kept.PlaceLine).c_str());
    std::fflush(stdout);
    return kept.PlaceLine;
}

} // namespace scores
