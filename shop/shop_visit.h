// The shop visit: the stock list, the chattering seller and at most one purchase.
#pragma once

#include <array>
#include <string_view>

#include "screen/pstring.h"

extern const std::array<std::string_view, 21> SellerQuotes;

void SellerSays(std::string_view text);
PString StockLine(int slot);
void VisitShop();
