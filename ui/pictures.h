// The game's pictures as ready screen cells (character low byte, attribute high byte), 80 columns
// wide, row by row from the top-left. They are drawn in ui/pictures/*.art and converted by
// tools/artc at build time; PutBlock puts one on the screen.
#pragma once

#include "screen/text_screen.h"

#include <array>

extern const std::array<Cell, 80 * 25> TitlePicture;  // the whole title screen
extern const std::array<Cell, 80 * 17> LamerPicture;  // quitting the scene
extern const std::array<Cell, 80 * 19> MasterPicture; // making it to the top
extern const std::array<Cell, 80 * 17> CaughtPicture; // the police got you

// After a picture has been put at the top-left: its words in the chosen language, where that
// language has its own (ui/captions.cpp).
void PutCaptions(const Cell *picture);
