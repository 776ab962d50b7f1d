// Shared test fixture: program state zeroed, the scripted platform reset, and helpers to read
// the 80 x 25 screen.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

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

inline std::uint8_t AttrAt(int col, int row) { return CellAttr(ScreenBuffer[row * ScreenCols + col]); }

// True when `text` stands at (col, row).
inline bool TextAt(int col, int row, std::string_view text) {
    return RowText(row).substr(static_cast<std::size_t>(col), text.size()) == text;
}
