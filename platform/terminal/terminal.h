// The terminal around the game: what main does before RunGame and after it.
#pragma once

#include <string>

namespace terminal {

// Called by main before RunGame: sets the locale and checks that standard input and output are
// a terminal that terminfo knows. Empty when all is well, else the problem in a few words.
std::string CheckTerminal();

// Called by main after RunGame: leaves the screen if it was taken over, prints the final
// screen's rows above the cursor and then the standard output lines kept meanwhile.
void Finish();

} // namespace terminal
