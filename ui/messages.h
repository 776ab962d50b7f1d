// The two text regions: the MessageWindow (rows 10 to R - 7) holds lists written line by line,
// the BottomArea (the last six rows) is a scrolling log with a random colour per row. Also the
// story's typewriter and its pauses.
#pragma once

#include <cstdint>
#include <string_view>

extern std::int16_t MessageRow; // window row of the next MessageLine

void ScrollBottom();
void BottomMessage(std::string_view text);
void ClearMessageWindow();
void NextMessageRow();
void MessageLine(std::string_view text);
void TypeLine(std::string_view text);
void WaitTicksOrKey(std::int32_t n);
void FlushKeys();
