// The game that has just ended through its story and score screen, kept in the hall of fame by
// the front ends that keep results in the score file.
#pragma once

#include <string>
#include <vector>

#include "platform/game_result.h"

namespace scores {

struct EndedGameKept {
    std::string PlaceLine;             // UTF-8, "" when there is none
    std::vector<std::string> Warnings; // for standard error, each beginning with the program's name
};

// Keeps it, `replayName` its replay's file if kept, and writes nothing: the screen may still be
// the game's, so the caller tells the place and the warnings once it has been given back.
EndedGameKept KeepEndedGame(const GameResult &result, const char *programName,
                            const std::string &replayName = "");

} // namespace scores
