// The terminal around the game: what main does instead of calling RunGame itself.
#pragma once

namespace terminal {

// Called by main once the arguments are dealt with: checks that standard input and output are a
// terminal that terminfo knows (else one line on standard error and 2), runs the game, then
// leaves the screen, prints the final screen's rows above the cursor and the standard output
// lines kept meanwhile. Returns the exit status.
int PlayGame();

} // namespace terminal
