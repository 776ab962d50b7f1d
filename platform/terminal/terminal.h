// The terminal around the game: what main calls before and after RunGame.
#pragma once

#include <cstdint>
#include <string>

namespace terminal {

// Called by main for --seed: the game's random draws start from this seed.
void SetSeed(std::uint64_t seed);

// Called by main before the game: sets the locale and checks that standard input and output
// are a terminal that terminfo knows. Empty when all is well, else the problem in a few words.
std::string CheckTerminal();

// Called by main after the game: gives the screen back if the game did not (it always does),
// with the standard output lines kept meanwhile.
void CloseTerminal();

} // namespace terminal
