// The notice a front end shows in the game's place while its screen is smaller than 80 x 25 (the
// game waits meanwhile): its sentences wrapped to the width there is.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc_types.h"

namespace frontend {

// `screen` names what is too small ("a terminal", "a console window"); it is cols x rows, and
// the lines are at most `width` characters.
inline std::vector<std::string> SmallScreenNotice(std::string_view screen, int cols, int rows, int width) {
    std::vector<std::string> lines;
    const auto w = static_cast<std::size_t>(std::max(width, 1));
    for (const std::string &sentence :
         {"This game needs " + std::string(screen) + " of at least " + std::to_string(MaxScreenCols) + " x " +
              std::to_string(MaxScreenRows) + " characters.",
          "This one is " + std::to_string(cols) + " x " + std::to_string(rows) + ".",
          std::string("The game waits until it is larger.")}) {
        bool first = true;
        for (std::size_t at = 0; at < sentence.size();) {
            const std::size_t end = std::min(sentence.find(' ', at), sentence.size());
            const std::string word = sentence.substr(at, end - at);
            at = end + 1;
            if (word.empty()) continue;
            if (!first && lines.back().size() + 1 + word.size() <= w)
                lines.back() += " " + word;
            else
                lines.push_back(word.substr(0, w));
            first = false;
        }
    }
    return lines;
}

} // namespace frontend
