// What the command line asked of a game (options.cpp takes it) and the game run so (session.cpp):
// a new game recorded, a replay played back or checked, a cut-off game continued.
#pragma once

#include <optional>
#include <string>

#include "platform/common/replay.h"

#include "platform/common/frontend.h"

namespace frontend {

struct Request {
    bool NoRecord = false;
    bool Resume = false;
    std::optional<std::string> ReplayFile;  // --replay FILE
    std::optional<std::size_t> ReplayPlace; // --replay N
    std::optional<replay::Replay> Replay;   // what --replay names, read before the screen is taken
    std::string ReplayName;
};

// A game was cut off that --resume can continue.
bool CanResume();

// Reads what --replay names into Asked(): "" or the one line of why it cannot be played.
std::string LoadAskedReplay();

Request &Asked();

// --verify FILE: the exit status (0 the score holds, 1 it does not, 2 the file is damaged).
int VerifyFile(const Build &build, const std::string &path);
// After --scores: the line that tells of a game cut off that --resume continues, if any.
void TellCutOff(const Build &build);

// --scores --verify: every kept game with a replay.
int VerifyKept(const Build &build);

} // namespace frontend
