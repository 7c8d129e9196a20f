/*
 * Checks that MD5HexText gives the digest as 32 upper-case hex digits, for the empty input, "abc"
 * and every byte from 0 to 127.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/unitMD5.h"

namespace kestrix {
namespace {

TEST(MD5HexText, UpperCaseDigitsHighNibbleFirst)
{
    std::string allBytes;
    // This input starts with a zero byte, so it is built as a std::string and not as a C string.
    for (int i = 0; i < 128; ++i) {
        allBytes += static_cast<char>(i);
    }
    const struct
    {
        std::string input;
        const char* expected;
    } cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {allBytes, "37EFF01866BA3F538421B30B7CBEFCAC"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MD5HexText(c.input), c.expected) << "input size " << c.input.size();
    }
}

}  // namespace
}  // namespace kestrix
