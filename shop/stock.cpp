#include "shop/stock.h"

#include <limits>

#include "game/game_state.h"
#include "game/random.h"

const std::array<std::string_view, 22> WareWordsA = std::to_array<std::string_view>({
    "Curse Of",
    "Realistic",
    "Legends Of",
    "Scary",
    "Tombs",
    "Raiders of",
    "Horrors of",
    "Realms of",
    "Magical Mysteries of",
    "Crazy",
    "Tremendous",
    "Return of",
    "Revenge of",
    "Mega",
    "Illusions",
    "Cyber",
    "Incredible",
    "Dark",
    "Happy Adventures of",
    "Sick",
    "Paranormal",
    "Creepy",
});

const std::array<std::string_view, 22> WareWordsB = std::to_array<std::string_view>({
    "Quake", "DOOM",    "Tomb",   "Manic", "Miner",   "Raider",    "Prince", "Earth",
    "Gnome", "Legend",  "Lizard", "Robot", "Elf",     "Cyberhero", "Inva",   "El Lobo",
    "DR.X",  "Mutants", "Eden",   "Gay",   "Monster", "Hero",
});

const std::array<std::string_view, 10> RomanNumerals =
    std::to_array<std::string_view>({"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X"});

std::int16_t StockPrice(std::int32_t base, std::int32_t restockCount) {
    // From the 132nd stock on the product no longer fits a 16-bit price; wrapping it would show
    // nonsense and, read as signed, pay the player for buying. The price stops at the top.
    std::int64_t price = std::int64_t{base} * restockCount;
    constexpr std::int64_t top = std::numeric_limits<std::int16_t>::max();
    return static_cast<std::int16_t>(price > top ? top : price);
}

// One draw picks the last A word and the B word alike.
static_assert(WareWordsA.size() == WareWordsB.size());

PString RandomWareName() {
    std::int32_t n = Random(4) + 1;
    PString name;
    std::int32_t previous = 0;
    std::int32_t k = 0;
    for (std::int32_t i = 0; i < n; ++i) {
        do {
            k = Random(TableSize(WareWordsA)) + 1;
        } while (k == previous);
        name.Append(WareWordsA[static_cast<std::size_t>(k - 1)]).Append(" ");
        previous = k;
    }
    name.Append(WareWordsB[static_cast<std::size_t>(k - 1)]).Append(" ");
    name.Append(RomanNumerals[static_cast<std::size_t>(Random(TableSize(RomanNumerals)))]);
    return name;
}

void RestockShop() {
    for (StockItem &slot : Game.Stock) {
        slot.Name = RandomWareName();
        std::int32_t base = (Random(5) + 1) * 50;
        slot.Price = StockPrice(base, Game.RestockCount);
        slot.Sold = false;
    }
    Game.RestockCount = SaturatingAdd(Game.RestockCount, 1);
}
