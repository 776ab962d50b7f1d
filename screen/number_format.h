// Numbers as the game shows them: money, fame, skill, prices, times, quality points and the
// grade, each made into a PString by one of these four.
#pragma once

#include <cstdint>

#include "screen/pstring.h"

PString IntToStr(std::uint16_t value);
PString LongToStr(std::int32_t value);
PString RealToStr(double value, int width, int decimals);
PString HexWord(std::uint16_t value);
