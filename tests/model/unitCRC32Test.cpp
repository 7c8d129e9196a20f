/*
 * Checks CalcCRC32 against fixed values, including zero for empty or null input, and its
 * continuation from an earlier result.
 */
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

TEST(CalcCRC32, GoesOnPieceByPiece)
{
    for (std::size_t split = 0; split <= 9; ++split) {
        const char* text = "123456789";
        // Every split, 0 and 9 included, must give the checksum of the whole text.
        EXPECT_EQ(CalcCRC32(text + split, 9 - split, CalcCRC32(text, split)), 0xCBF43926u)
            << split;
    }
}

}  // namespace
}  // namespace kestrix
