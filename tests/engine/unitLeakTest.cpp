#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "engine/unitLeak.h"

namespace kestrix {
namespace {

std::string HexText(const TSha1Digest& digest)
{
    std::string text;
    for (const std::uint8_t byte : digest) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02X", byte);
        text += pair;
    }
    return text;
}

TEST(LeakHash, HashesTheUtf8FormAsCorporaDo)
{
    EXPECT_EQ(HexText(LeakHash("password")), "5BAA61E4C9B93F3F0682250B6CF8331B7EE68FD8");
    // "café" in Windows-1252 must hash as its UTF-8 bytes, or a breach list never finds it.
    EXPECT_EQ(HexText(LeakHash("caf\xE9")), "F424452A9673918C6F09B0CDD35B20BE8E6AE7D7");
}

}  // namespace
}  // namespace kestrix
