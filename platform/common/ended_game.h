// The game that has just ended through its story and score screen, as the hall of fame keeps it:
// shared by the front ends that keep results in the score file.
#pragma once

#include <ctime>

#include "platform/common/score_file.h"

namespace scores {

// The record of the game in the game's record now (after RunGame), ended at `when`.
Record EndedGame(std::time_t when);

// Keeps it: its place on standard output, a failure and any damaged records as lines on
// standard error, each beginning with `programName`.
void KeepEndedGame(const char *programName);

} // namespace scores
