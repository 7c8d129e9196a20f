#include <string>

#include <gtest/gtest.h>

#include "cli/unitJsonText.h"

namespace kestrix {
namespace {

// Only quotation marks, backslashes and controls are escaped, wherever they stand; every byte
// from 80 hex passes as it is, UTF-8 or single-byte text alike.
TEST(AppendJsonString, EscapesQuotesBackslashesAndControlsOnly)
{
    const struct
    {
        std::string text;
        std::string expected;
    } cases[] = {
        {"", "\"\""},
        {"plain", "\"plain\""},
        {"\"\\", "\"\\\"\\\\\""},
        {std::string("\0a\x1F\x7F", 4), "\"\\u0000a\\u001f\x7F\""},
        {"caf\xC3\xA9 \x80\xE9\n", "\"caf\xC3\xA9 \x80\xE9\\u000a\""},
    };
    for (const auto& c : cases) {
        TSecretString string = "[";
        AppendJsonString(string, c.text);
        EXPECT_EQ(std::string(string.begin(), string.end()), "[" + c.expected) << c.text;
        TSecretString escaped = "[";
        AppendJsonEscaped(escaped, c.text);
        EXPECT_EQ(std::string(escaped.begin(), escaped.end()),
                  "[" + c.expected.substr(1, c.expected.size() - 2))
            << c.text;
    }
}

}  // namespace
}  // namespace kestrix
