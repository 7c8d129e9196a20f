#include <string>

#include <gtest/gtest.h>

#include "cli/unitJsonText.h"

namespace kestrix {
namespace {

std::string Plain(const TSecretString& text)
{
    return {text.begin(), text.end()};
}

TEST(AppendJsonString, EscapesQuotesBackslashesAndControlsOnly)
{
    TSecretString out = "[";
    AppendJsonString(out, "a\"b\\c\x01\x1F\x7F \xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(Plain(out), "[\"a\\\"b\\\\c\\u0001\\u001f\x7F \xC3\xA9\xE2\x82\xAC\"");
}

// Single-byte text comes out as UTF-8 escaped the same way, piece after piece.
TEST(AppendJsonSingleByteText, ConvertsAndEscapesInOnePass)
{
    const struct
    {
        std::string text;
        std::string expected;
    } cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"\"\\", "\\\"\\\\"},
        {std::string("\0\x1F\x7F", 3), "\\u0000\\u001f\x7F"},
        {"\x80\x81\x9F\xA0\xE9\xFF", "\xE2\x82\xAC\xC2\x81\xC5\xB8\xC2\xA0\xC3\xA9\xC3\xBF"},
        {"caf\xE9 \"\x80\"\n", "caf\xC3\xA9 \\\"\xE2\x82\xAC\\\"\\u000a"},
    };
    for (const auto& c : cases) {
        TSecretString out = "x";
        AppendJsonSingleByteText(out, c.text);
        EXPECT_EQ(Plain(out), "x" + c.expected) << c.text;
    }
}

}  // namespace
}  // namespace kestrix
