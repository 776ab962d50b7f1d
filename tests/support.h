// Shared test fixture: program state zeroed, the scripted platform reset, and helpers to read
// the 80 x 25 screen, a snapshot of it and its BottomArea.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/game_state.h"
#include "platform/scripted/scripted_platform.h"
#include "screen/pstring.h"
#include "screen/text_screen.h"

class GameTest : public testing::Test {
  protected:
    void SetUp() override {
        ZeroProgramState();
        scripted::Reset();
        ReadScreenGeometry();
    }
};

// A parameterised test's case name from a description: "1000 minutes, lucky" is
// "1000MinutesLucky" (gtest takes letters, digits and '_'; "1.4" becomes "1_4").
inline std::string IdentifierOf(std::string_view text) {
    std::string name;
    bool wordStart = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (std::isalnum(static_cast<unsigned char>(c))) {
            name += wordStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
            wordStart = false;
        } else {
            const bool betweenDigits = i > 0 && i + 1 < text.size() &&
                                       std::isdigit(static_cast<unsigned char>(text[i - 1])) &&
                                       std::isdigit(static_cast<unsigned char>(text[i + 1]));
            if (betweenDigits) name += '_';
            wordStart = true;
        }
    }
    return name;
}

// The tests' case structs live in their files' unnamed namespace, which is this one: a case is
// labelled by its NameOf when its file gives one, else by its Name field, and gtest finds the
// PrintTo here and prints the label instead of the case's bytes.
namespace {
template <class Case> std::string CaseLabel(const Case &c) {
    if constexpr (requires { NameOf(c); })
        return NameOf(c);
    else
        return std::string(c.Name);
}
template <class Case>
requires requires(const Case &c) { CaseLabel(c); }
void PrintTo(const Case &c, std::ostream *os) { *os << CaseLabel(c); }
} // namespace

// Names each case of a parameterised test by its label.
inline constexpr auto CaseName = [](const auto &info) { return IdentifierOf(CaseLabel(info.param)); };

// The values the start-up gives (without the start-up's stock draws).
inline void SetStartValues() {
    Game.Skill = 1;
    Game.Money = 500;
    Game.Fame = 0;
    Game.PoliceDistance = 3000;
    Game.RestockCount = 2;
}

// Row `row` as code page 437 bytes, trailing blanks kept.
inline std::string RowText(int row) {
    std::string s;
    for (int col = 0; col < ScreenCols; ++col)
        s += static_cast<char>(CellChar(ScreenBuffer[row * ScreenCols + col]));
    return s;
}

// Row `row` with trailing blanks (and NULs) removed.
inline std::string RowTrimmed(int row) {
    std::string s = RowText(row);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
}

inline Cell CellAt(int col, int row) {
    return ScreenBuffer[static_cast<std::size_t>(row * ScreenCols + col)];
}
inline std::uint8_t AttrAt(int col, int row) { return CellAttr(ScreenBuffer[row * ScreenCols + col]); }

// True when `text` stands at (col, row).
inline bool TextAt(int col, int row, std::string_view text) {
    return RowText(row).substr(static_cast<std::size_t>(col), text.size()) == text;
}

// A copy of the whole screen, taken while the game runs.
using ScreenSnapshot = std::array<Cell, MaxScreenCols * MaxScreenRows>;

// Row `row` of `screen` with trailing blanks (and NULs) removed.
inline std::string RowOf(const ScreenSnapshot &screen, int row) {
    std::string s;
    for (int col = 0; col < MaxScreenCols; ++col)
        s += static_cast<char>(CellChar(screen[static_cast<std::size_t>(row * MaxScreenCols + col)]));
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
}

// The BottomArea (the last six rows) of `screen`, oldest row first, trailing blanks removed.
inline std::vector<std::string> BottomOf(const ScreenSnapshot &screen) {
    std::vector<std::string> rows;
    for (int row = MaxScreenRows - 6; row < MaxScreenRows; ++row) rows.push_back(RowOf(screen, row));
    return rows;
}
inline std::vector<std::string> BottomRows() { return BottomOf(ScreenBuffer); }

// What the BottomArea shows after `lines` were written into an empty one.
inline std::vector<std::string> Shown(std::vector<std::string> lines) {
    while (lines.size() < 6) lines.insert(lines.begin(), "");
    return std::vector<std::string>(lines.end() - 6, lines.end());
}

// A code page 437 text as a std::string. clang 14 crashes on a "..."_cp literal anywhere inside
// the initialiser of a std::vector or a std::string variable (even wrapped in a call): such texts
// are named first, `constexpr std::string_view Name = "..."_cp;`, and the name is used there.
inline std::string Cp(std::string_view text) { return std::string(text); }
