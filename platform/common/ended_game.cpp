#include "platform/common/ended_game.h"

#include <cstdio>
#include <string>

#include "game/game_state.h"
#include "game/lifecycle.h"

namespace scores {
namespace {

Ending EndingWordOf(::Ending ending) {
    switch (ending) {
    case ::Ending::Caught:
        return Ending::Caught;
    case ::Ending::Master:
        return Ending::Master;
    case ::Ending::Lamer:
        break;
    }
    return Ending::Lamer;
}

} // namespace

Record EndedGame(std::time_t when) {
    return Record{static_cast<std::int64_t>(when),
                  LoginName(),
                  FinalGrade(Game.Fame, Game.Money, Game.Skill),
                  Game.Money,
                  Game.Fame,
                  Game.Skill,
                  EndingWordOf(EndingOf(Game))};
}

void KeepEndedGame(const char *programName) {
    KeptGame kept =
        KeepGame(EndedGame(std::time(nullptr)), programName, [programName](const std::string &line) {
            std::fprintf(stderr, "%s: %s\n", programName, line.c_str());
        });
    if (!kept.Error.empty()) std::fprintf(stderr, "%s\n", kept.Error.c_str());
    if (!kept.PlaceLine.empty()) std::printf("%s\n", kept.PlaceLine.c_str());
    std::fflush(stdout);
}

} // namespace scores
