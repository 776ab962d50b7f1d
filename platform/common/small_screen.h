// The notice a front end shows in the game's place while its screen is smaller than 80 x 25 (the
// game waits meanwhile): three sentences in Finnish, or in English where the game's language is
// "en", each wrapped to the width there is, in code page 437 as the cells take them.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc_types.h"
#include "screen/pstring.h"

namespace frontend {

// What is too small, as the sentences name it.
enum class SmallScreen { Terminal, ConsoleWindow };

struct SmallScreenName {
    std::string_view English;
    std::string_view FinnishObject;  // "Peli tarvitsee ... merkin päätteen."
    std::string_view FinnishSubject; // "Peli odottaa, kunnes pääte on suurempi."
};

inline constexpr std::array<SmallScreenName, 2> SmallScreenNames{{
    {"a terminal", "päätteen"_cp, "pääte"_cp},                       // Terminal
    {"a console window", "konsoli-ikkunan"_cp, "konsoli-ikkuna"_cp}, // ConsoleWindow
}};

// `cols` x `rows` is the size the screen has.
inline std::array<std::string, 3> SmallScreenSentences(SmallScreen screen, std::string_view language,
                                                       int cols, int rows) {
    const SmallScreenName &name = SmallScreenNames[static_cast<std::size_t>(screen)];
    const std::string needed = std::to_string(MaxScreenCols) + " x " + std::to_string(MaxScreenRows);
    const std::string has = std::to_string(cols) + " x " + std::to_string(rows);
    if (language == "en")
        return {"This game needs " + std::string(name.English) + " of at least " + needed + " characters.",
                "This one is " + has + ".", "The game waits until it is larger."};
    return {std::string("Peli tarvitsee vähintään "_cp) + needed + " merkin " +
                std::string(name.FinnishObject) + ".",
            std::string("Tämä on "_cp) + has + ".",
            "Peli odottaa, kunnes " + std::string(name.FinnishSubject) + " on suurempi."};
}

// Words to lines of at most `width` characters; a word longer than that is cut.
inline std::vector<std::string> WrapWords(std::string_view text, int width) {
    std::vector<std::string> lines;
    const auto w = static_cast<std::size_t>(std::max(width, 1));
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        const std::string_view word = text.substr(at, end - at);
        at = end + 1;
        if (word.empty()) continue;
        if (!lines.empty() && lines.back().size() + 1 + word.size() <= w)
            lines.back().append(" ").append(word);
        else
            lines.emplace_back(word.substr(0, w));
    }
    return lines;
}

// The notice's lines, each sentence starting a line of its own.
inline std::vector<std::string> SmallScreenNotice(SmallScreen screen, std::string_view language, int cols,
                                                  int rows, int width) {
    std::vector<std::string> lines;
    for (const std::string &sentence : SmallScreenSentences(screen, language, cols, rows))
        for (std::string &line : WrapWords(sentence, width)) lines.push_back(std::move(line));
    return lines;
}

// The notice's lines centred on a screen of cols x rows: put(row, col, byte) for each of their
// characters that falls on it.
template <typename Put> void PlaceNotice(const std::vector<std::string> &lines, int cols, int rows, Put put) {
    int row = std::max(0, (rows - static_cast<int>(lines.size())) / 2);
    for (const std::string &line : lines) {
        if (row >= rows) break;
        const int col = std::max(0, (cols - static_cast<int>(line.size())) / 2);
        for (std::size_t i = 0; i < line.size() && col + static_cast<int>(i) < cols; ++i)
            put(row, col + static_cast<int>(i), static_cast<unsigned char>(line[i]));
        ++row;
    }
}

} // namespace frontend
