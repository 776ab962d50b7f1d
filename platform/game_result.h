// The ended game as the game hands it back to the front end that ran it: what the hall of fame
// keeps and the place line tells. Nothing of the game's own record crosses the seam.
#pragma once

#include <cstdint>

// How the game ended.
enum class GameEnd : std::uint8_t {
    Quit,        // Esc below the top skill: the lamer ending
    Caught,      // the police reached the player: the prison ending, ten years
    Surrendered, // money and fame both 0: the prison ending, five years
    Master,      // the top skill, by Esc or by a long crack: the master ending
};

struct GameResult {
    std::int32_t Money = 0;
    std::int32_t Fame = 0;
    std::int32_t Skill = 0;
    double Grade = 0; // as the score screen shows it, before rounding
    GameEnd End = GameEnd::Quit;
};
