/*
 * Checks the character-set helpers against literal expectations: NormalizeChars keeps the first of
 * each character and drops line breaks, ExcludeChars and IncludeChars rewrite a text by a
 * character class, and the default text and the presets have fixed sizes and a fixed order.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/unitCharSets.h"

namespace kestrix {
namespace {

TEST(NormalizeChars, DropsLineBreaksAndLaterRepeats)
{
    const struct
    {
        const char* input;
        const char* expected;
    } cases[] = {
        {"", ""},           {"\r\n\n\r", ""},      {"abcabc", "abc"},
        {"ab\r\nab", "ab"}, {"a b\ta b", "a b\t"}, {"\xE9\xE9z\x80", "\xE9z\x80"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NormalizeChars(c.input), c.expected) << "input: " << c.input;
    }
}

TEST(CharClasses, DefaultTextHoldsThe95PrintableCharacters)
{
    EXPECT_EQ(kSpecialChars.size(), 32U);
    const std::string normal = NormalizeChars(kDefaultAllowedChars);
    EXPECT_EQ(normal.size(), 95U);
    // The default text ends in CR LF, which NormalizeChars drops, so those two characters are not
    // among the 95.
    EXPECT_TRUE(kDefaultAllowedChars.ends_with("\r\n"));
    for (char ch = ' '; ch <= '~'; ++ch) {
        EXPECT_NE(normal.find(ch), std::string::npos) << "missing: " << ch;
    }
    // Index 62 comes right after 26 lower-case letters, 26 upper-case letters and 10 digits (26 +
    // 26 + 10 = 62).
    EXPECT_EQ(normal.substr(62, 4), "+/ `");
}

TEST(ExcludeChars, RemovesClassAndLineBreaksKeepsRepeats)
{
    const struct
    {
        std::string_view text;
        std::string_view charClass;
        std::string expected;
    } cases[] = {
        {kDefaultAllowedChars, kSpecialChars,
         "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 "},
        {"aab", kNumberChars, "aab"},
        {"a1\r\nb2", kNumberChars, "ab"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExcludeChars(c.text, c.charClass), c.expected) << "text: " << c.text;
    }
    // Taking out every class in turn leaves only the space, so the space belongs to none of
    // kCharClasses.
    std::string text(kDefaultAllowedChars);
    for (const TCharClass& charClass : kCharClasses) {
        text = ExcludeChars(text, charClass.Chars);
    }
    EXPECT_EQ(text, " ");
}

TEST(IncludeChars, PutsClassFirstThenTheRestInOldOrder)
{
    EXPECT_EQ(IncludeChars(kDefaultAllowedChars, kNumberChars),
              "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
              "+/ `-=~!@#$%^&*()_{}[];:,.<>?\"|\\'");
    // Unlike ExcludeChars, repeats in the old text are dropped: "aab" keeps a single a after the
    // digits.
    EXPECT_EQ(IncludeChars("aab", kNumberChars), "0123456789ab");
    EXPECT_EQ(IncludeChars("x9y0", kNumberChars), "0123456789xy");
}

TEST(CharPresets, CaptionsAndTexts)
{
    const struct
    {
        std::string_view caption;
        std::size_t size;
    } expected[] = {
        {"Lowercase", 26},
        {"Lowercase + Numbers", 36},
        {"Uppercase", 26},
        {"Uppercase + Numbers", 36},
        {"Alphabetic", 52},
        {"Alphanumeric", 62},
        {"Alphanumeric + Special", 94},
    };
    ASSERT_EQ(kCharPresets.size(), std::size(expected));
    for (std::size_t i = 0; i < kCharPresets.size(); ++i) {
        EXPECT_EQ(kCharPresets[i].Caption, expected[i].caption);
        EXPECT_EQ(kCharPresets[i].Text.size(), expected[i].size) << expected[i].caption;
        EXPECT_EQ(NormalizeChars(kCharPresets[i].Text), kCharPresets[i].Text);
    }
    // The last preset is the default text without the space: 95 - 1 = 94, the size expected for it
    // above.
    EXPECT_EQ(kCharPresets[6].Text, ExcludeChars(kDefaultAllowedChars, " "));
}

}  // namespace
}  // namespace kestrix
