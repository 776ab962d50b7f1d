// The shop's five stock slots, the word tables that name its wares, and the restock.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "screen/pstring.h"

struct StockItem {
    PString Name;       // title, 10 to 92 characters
    std::int16_t Price; // asking price in markkaa
    bool Sold;          // bought since the last restock
};

inline constexpr int StockSlots = 5;

// Slot k of the shop is Stock[k - 1].
using StockSlotsArray = std::array<StockItem, StockSlots>;

extern const std::array<std::string_view, 22> WareWordsA;
extern const std::array<std::string_view, 22> WareWordsB;
extern const std::array<std::string_view, 10> RomanNumerals;

// The price a slot gets: base x RestockCount, held at 32767 once it no longer fits 16 bits.
std::int16_t StockPrice(std::int32_t base, std::int32_t restockCount);

PString RandomWareName();
void RestockShop();
