// The game's draws: every value of a range comes up, and nothing outside it.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/random.h"
#include "shop/shop_visit.h"
#include "shop/stock.h"

namespace {

// The sizes the game draws over: the police's chance, the bugs of a crack, the upload's
// donation, the stock's word count, words, numerals and prices, the seller's quotes and the
// message colours.
const std::vector<std::int32_t> DrawnSizes{
    10, 6, 16, 4, TableSize(WareWordsA), TableSize(RomanNumerals), 5, TableSize(SellerQuotes), 7};

TEST(RandomTest, EveryValueOfEachRangeComesUpAndNoneOutside) {
    Randomize(20240501);
    for (std::int32_t n : DrawnSizes) {
        SCOPED_TRACE(n);
        std::vector<int> seen(static_cast<std::size_t>(n), 0);
        // 200 draws a value: a missing one by chance is below 1 in 10^80.
        for (std::int32_t i = 0; i < 200 * n; ++i) {
            std::int32_t v = Random(n);
            ASSERT_GE(v, 0);
            ASSERT_LT(v, n);
            ++seen[static_cast<std::size_t>(v)];
        }
        for (std::int32_t v = 0; v < n; ++v) EXPECT_GT(seen[static_cast<std::size_t>(v)], 0) << "value " << v;
    }
}

TEST(RandomTest, RangesBelowTwoAlwaysGiveZero) {
    Randomize(7);
    for (std::int32_t n : {1, 0, -3}) EXPECT_EQ(Random(n), 0) << n;
}

TEST(RandomTest, TheSameSeedGivesTheSameDraws) {
    auto draws = [](std::uint64_t seed) {
        Randomize(seed);
        std::vector<std::int32_t> out;
        for (int i = 0; i < 50; ++i) out.push_back(Random(TableSize(SellerQuotes)));
        return out;
    };
    EXPECT_EQ(draws(99), draws(99));
    EXPECT_NE(draws(99), draws(100));
}

} // namespace
