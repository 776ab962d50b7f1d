// The run of the program: start-up lines, the title, play, the ending and the final score.
#pragma once

#include <cstdint>

#include "platform/game_result.h"

struct GameState;

// Runs the whole game, from the start-up lines to the released screen, and hands back how it
// ended. The program's exit code is then 0, whatever the result.
GameResult RunGame();

// RunGame on a program state zeroed first, as DOS loaded a program afresh: for a process that
// plays more than one game (replays checked one after another).
GameResult RunGameAfresh();

enum class Ending : std::uint8_t { Caught, Master, Lamer };

// The ending the game's final values call for: after RunGame, the one that was told.
Ending EndingOf(const GameState &game);

// How the game in `game` ended, for the hall of fame: the ending, and of the prison ending
// which of its two stories.
GameEnd EndOf(const GameState &game);

// The overall grade from the final values.
double FinalGrade(std::int32_t fame, std::int32_t money, std::int32_t skill);
