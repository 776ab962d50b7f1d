// The one record of the game. Every game procedure reads and writes it directly.
#pragma once

#include <cstdint>
#include <limits>

#include "screen/pstring.h"
#include "shop/stock.h"

struct GameState {
    bool GameOver;               // leave the main loop at the end of this pass
    PString WareName;            // title of the held ware
    bool UploadFresh;            // within one upload: the trade counts as fresh
    bool UploadPaid;             // an upload of the held ware has already paid
    bool WareProtected;          // the held ware still has its copy protection
    bool HaveWare;               // a ware is held
    std::int32_t WareHours;      // whole hours of work and age of the held ware
    std::int32_t WareMinutes;    // minutes part of the ware time, never carried into hours
    std::int32_t RestockCount;   // number of the next restock; multiplies all stock prices
    std::int32_t WarePrice;      // price paid for the held ware
    std::int32_t Money;          // cash in markkaa
    std::int32_t Fame;           // fame points, never below 0
    std::int32_t Skill;          // experience level 1 to 10
    std::int32_t Bugs;           // bugs left in the held ware
    std::int32_t PoliceDistance; // how far the police are; 0 means caught
    double WareQuality;          // quality points of the held ware, then the payout
    double WareTime;             // hours of the last job, then the total ware time in minutes
    StockSlotsArray Stock;       // the shop's five slots
};

extern GameState Game;

// Sets all program state to what it is when the program starts: everything zero.
void ZeroProgramState();

// Money, fame and distance only grow by additions like this one; they stop at the largest
// 32-bit value instead of overflowing.
constexpr std::int32_t SaturatingAdd(std::int32_t a, std::int64_t b) {
    std::int64_t sum = static_cast<std::int64_t>(a) + b;
    if (sum > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (sum < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(sum);
}
