#include <gtest/gtest.h>

#include "model/unitCRC32.h"

namespace kestrix {
namespace {

TEST(CalcCRC32, MatchesTheCommonCheckValues)
{
    EXPECT_EQ(CalcCRC32("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(CalcCRC32("", 0), 0u);
    EXPECT_EQ(CalcCRC32(nullptr, 0), 0u);
    EXPECT_EQ(CalcCRC32("a", 1), 0xE8B7BE43u);
}

}  // namespace
}  // namespace kestrix
