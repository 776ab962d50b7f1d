#include "shop/stock.h"

#include <limits>

#include "game/game_state.h"
#include "game/random.h"
#include "ui/language.h"

// room: 20, the longest of the words: a name never grows past what the original words make
const std::array<std::string_view, 22> WareWordsA = std::to_array<std::string_view>({
    "Curse Of"_cp,
    "Realistic"_cp,
    "Legends Of"_cp,
    "Scary"_cp,
    "Tombs"_cp,
    "Raiders of"_cp,
    "Horrors of"_cp,
    "Realms of"_cp,
    "Magical Mysteries of"_cp,
    "Crazy"_cp,
    "Tremendous"_cp,
    "Return of"_cp,
    "Revenge of"_cp,
    "Mega"_cp,
    "Illusions"_cp,
    "Cyber"_cp,
    "Incredible"_cp,
    "Dark"_cp,
    "Happy Adventures of"_cp,
    "Sick"_cp,
    "Paranormal"_cp,
    "Creepy"_cp,
});

// room: 9
const std::array<std::string_view, 22> WareWordsB = std::to_array<std::string_view>({
    "Quake"_cp,  "DOOM"_cp,      "Tomb"_cp,    "Manic"_cp,   "Miner"_cp,  "Raider"_cp,
    "Prince"_cp, "Earth"_cp,     "Gnome"_cp,   "Legend"_cp,  "Lizard"_cp, "Robot"_cp,
    "Elf"_cp,    "Cyberhero"_cp, "Inva"_cp,    "El Lobo"_cp, "DR.X"_cp,   "Mutants"_cp,
    "Eden"_cp,   "Gay"_cp,       "Monster"_cp, "Hero"_cp,
});

// room: 4
const std::array<std::string_view, 10> RomanNumerals = std::to_array<std::string_view>(
    {"I"_cp, "II"_cp, "III"_cp, "IV"_cp, "V"_cp, "VI"_cp, "VII"_cp, "VIII"_cp, "IX"_cp, "X"_cp});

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
        name.Append(texts::Translated(WareWordsA[static_cast<std::size_t>(k - 1)])).Append(" ");
        previous = k;
    }
    name.Append(texts::Translated(WareWordsB[static_cast<std::size_t>(k - 1)])).Append(" ");
    name.Append(texts::Translated(RomanNumerals[static_cast<std::size_t>(Random(TableSize(RomanNumerals)))]));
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
