// A row of the game's own screen as its code page 437 bytes: what the benchmark's player reads
// when it plays on the scripted platform.
#pragma once

#include <cstddef>
#include <string>

#include "screen/text_screen.h"

namespace bench {

inline std::string ScreenRow(int row) {
    std::string text;
    for (int col = 0; col < MaxScreenCols; ++col)
        text +=
            static_cast<char>(CellChar(ScreenBuffer[static_cast<std::size_t>(row * MaxScreenCols + col)]));
    return text;
}

} // namespace bench
