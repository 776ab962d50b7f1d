// The run of the program: start-up lines, the title, play, the ending and the final score.
#pragma once

#include <cstdint>

#include "game/game_state.h"
#include "game/rules.h"

// Runs the whole game and returns the exit code (always 0).
int RunGame();

enum class Ending : std::uint8_t { Caught, Master, Lamer };

// The ending the game's final values call for: after RunGame, the one that was told.
Ending EndingOf(const GameState &game);

// The overall grade from the final values.
double FinalGrade(std::int32_t fame, std::int32_t money, std::int32_t skill);
