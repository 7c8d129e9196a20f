#include <cstdint>

#include <gtest/gtest.h>

#include "engine/mt19937.h"

namespace kestrix {
namespace {

// Reference outputs from an independent implementation of the published algorithm: the
// first, the second and the 625th output (the first of the second twist).
TEST(Tmt19937, MatchesPublishedSequenceForBoundarySeeds)
{
    const struct
    {
        std::uint32_t seed;
        std::uint32_t first, second, after624;
    } cases[] = {
        {0U, 2357136044U, 2546248239U, 341544762U},
        {1U, 1791095845U, 4282876139U, 1104314680U},
        {5489U, 3499211612U, 581869302U, 4178893912U},
        {0xFFFFFFFFU, 419326371U, 479346978U, 3860652269U},
    };
    for (const auto& c : cases) {
        Tmt19937 generator(c.seed);
        EXPECT_EQ(generator.NextUInt32(), c.first) << "seed " << c.seed;
        EXPECT_EQ(generator.NextUInt32(), c.second) << "seed " << c.seed;
        for (int i = 2; i < 624; ++i) {
            (void)generator.NextUInt32();
        }
        EXPECT_EQ(generator.NextUInt32(), c.after624) << "seed " << c.seed;
    }
}

}  // namespace
}  // namespace kestrix
