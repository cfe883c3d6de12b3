// The generator that feeds Random(n) when the simulator's draw tape is empty; outside tools
// check traces against these values.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "rules/random.h"

namespace plimbo {
namespace {

struct CheckValues {
    std::uint64_t seed;
    std::array<std::uint32_t, 3> values;
};

class SplitMix64CheckValues : public ::testing::TestWithParam<CheckValues> {};

TEST_P(SplitMix64CheckValues, GivesTheKnownFirstValues) {
    TSplitMix64 generator(GetParam().seed);
    for (const std::uint32_t expected : GetParam().values)
        EXPECT_EQ(generator.Next(), expected);
}

INSTANTIATE_TEST_SUITE_P(Seeds, SplitMix64CheckValues,
                         ::testing::Values(CheckValues{1, {2433363436u, 3203108257u, 4170425070u}},
                                           CheckValues{0, {3793791033u, 1853398634u, 113532184u}}));

TEST(TSplitMix64, DefaultsToSeedOneAndReseedsFromTheStart) {
    TSplitMix64 generator;
    EXPECT_EQ(generator.Next(), 2433363436u);
    generator.Seed(0);
    EXPECT_EQ(generator.Next(), 3793791033u);
    generator.Seed(1);
    EXPECT_EQ(generator.Next(), 2433363436u);
}

// Random(n) takes the tape first, then the generator, each value mod n; the clock seeding
// at window creation changes neither.
TEST(TTapeRandom, TakesTheTapeThenTheGenerator) {
    TTapeRandom random;
    random.Append(1000);
    random.Append(18446744073709551615u);  // 2^64 - 1 = 616 * k + 15
    random.Randomize();
    EXPECT_EQ(random.Random(7), 1000 % 7);
    EXPECT_EQ(random.Random(616), 15);
    EXPECT_EQ(random.Random(616), static_cast<int>(2433363436u % 616));
    random.Seed(0);
    EXPECT_EQ(random.Random(2), static_cast<int>(3793791033u % 2));
}

// Many draws made at once are the draws made one by one, from the tape and the generator
// alike, and each is reported.
TEST(TTapeRandom, FillsAsManyDrawsAsCallsWould) {
    for (const int n : {1, 2, 3, 5, 7, 22, 616, 1000003, 2147483647, 0, -4}) {
        SCOPED_TRACE(n);
        TTapeRandom one;
        TTapeRandom many;
        std::vector<std::pair<int, int>> told;
        many.onDraw = [&told](int drawn, int result) { told.emplace_back(drawn, result); };
        for (TTapeRandom* random : {&one, &many}) {
            random->Seed(0x1234'5678'9ABC'DEF0u);
            random->Append(18446744073709551615u);
            random->Append(12345);
        }
        std::vector<int> expected(700);
        for (int& d : expected)
            d = one.Random(n);
        std::vector<int> drawn(700, -1);
        many.RandomFill(n, drawn);
        EXPECT_EQ(drawn, expected);
        ASSERT_EQ(told.size(), 700u);
        for (std::size_t k = 0; k < told.size(); ++k) {
            EXPECT_EQ(told[k], std::make_pair(n, expected[k])) << "draw " << k;
        }
    }
}

}  // namespace
}  // namespace plimbo
