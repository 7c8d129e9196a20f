#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "support/unitRandom.h"

namespace kestrix {
namespace {

// Reads that straddle the 4 KiB blocks the source fetches must come out whole and never
// hand the same bytes out twice.
TEST(TSystemRandomSource, FillsEveryRequestAcrossBlocks)
{
    TSystemRandomSource source;
    // Keyed by a fixed-size head: GCC 12 at -O3 warns of an unbounded memcmp between vectors.
    std::set<std::array<std::uint8_t, 32>> seen;
    for (const std::size_t size : {32U, 4000U, 200U, 9000U, 32U}) {
        std::vector<std::uint8_t> bytes(size, 0);
        EXPECT_EQ(source.GetBytes(bytes), size);
        EXPECT_TRUE(std::any_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b; }));
        std::array<std::uint8_t, 32> head{};
        std::copy_n(bytes.begin(), head.size(), head.begin());
        EXPECT_TRUE(seen.insert(head).second);
    }
    std::vector<std::uint8_t> none;
    EXPECT_EQ(source.GetBytes(none), 0U);
}

TEST(GeneralRandom, SeededDrawsRepeatAndStayInRange)
{
    SeedGeneralRandom(7);
    std::vector<std::uint32_t> first;
    for (int i = 0; i < 100; ++i) {
        first.push_back(GeneralRandom(10));
    }
    SeedGeneralRandom(7);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(GeneralRandom(10), first[static_cast<std::size_t>(i)]);
    }
    EXPECT_TRUE(std::all_of(first.begin(), first.end(), [](std::uint32_t v) { return v < 10; }));
    EXPECT_EQ(std::set<std::uint32_t>(first.begin(), first.end()).size(), 10U);
    EXPECT_EQ(GeneralRandom(1), 0U);
    EXPECT_EQ(GeneralRandom(0), 0U);
}

TEST(SystemRandom, DrawsEveryValueOfTheRangeAndNoOther)
{
    for (const std::uint32_t range : {2U, 7U, 200U}) {
        std::set<std::uint32_t> seen;
        for (int i = 0; i < 5000; ++i) {
            const std::uint32_t value = SystemRandom(range);
            ASSERT_LT(value, range);
            seen.insert(value);
        }
        EXPECT_EQ(seen.size(), range);
    }
    EXPECT_EQ(SystemRandom(1), 0U);
    EXPECT_EQ(SystemRandom(0), 0U);
    EXPECT_LT(SystemRandom(0xFFFFFFFFU), 0xFFFFFFFFU);
}

}  // namespace
}  // namespace kestrix
