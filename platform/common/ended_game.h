// The game that has just ended through its story and score screen, kept in the hall of fame by
// the front ends that keep results in the score file.
#pragma once

#include <string>

#include "platform/game_result.h"

namespace scores {

// Keeps it: its place on standard output, a failure and any damaged records as lines on
// standard error, each beginning with `programName`. `replayName`: its replay's file, if kept.
// Returns the place line, "" when there is none.
std::string KeepEndedGame(const GameResult &result, const char *programName,
                          const std::string &replayName = "");

} // namespace scores
