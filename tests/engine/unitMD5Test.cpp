#include <openssl/evp.h>

#include <string>

#include <gtest/gtest.h>

#include "engine/unitMD5.h"

namespace kestrix {
namespace {

TEST(MD5HexText, UpperCaseDigitsHighNibbleFirst)
{
    std::string allBytes;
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

// Every size up to three blocks, so each place of the padding's marker and length is met.
TEST(MD5HexText, MatchesAnIndependentImplementationAtEverySize)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string input;
    for (std::size_t size = 0; size <= 192; ++size) {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int digestSize = 0;
        ASSERT_EQ(EVP_Digest(input.data(), input.size(), digest, &digestSize, EVP_md5(), nullptr),
                  1);
        std::string expected;
        for (unsigned int i = 0; i < digestSize; ++i) {
            expected += kDigits[digest[i] >> 4];
            expected += kDigits[digest[i] & 15];
        }
        EXPECT_EQ(MD5HexText(input), expected) << "size " << size;
        input += static_cast<char>(size * 53 + 7);
    }
}

}  // namespace
}  // namespace kestrix
