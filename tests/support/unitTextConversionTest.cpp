#include <string>

#include <gtest/gtest.h>

#include "support/unitTextConversion.h"

namespace kestrix {
namespace {

TEST(Cp1252ToUtf8, EveryByteSurvivesTheRoundTrip)
{
    std::string bytes;
    for (int code = 0; code < 256; ++code) {
        bytes += static_cast<char>(code);
    }
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(bytes)), bytes);
    // Appended, the same forms follow what was there.
    TSecretString appended = "x";
    AppendCp1252AsUtf8(appended, bytes);
    EXPECT_EQ(std::string(appended.begin(), appended.end()), "x" + Cp1252ToUtf8(bytes));
}

TEST(Cp1252ToUtf8, MapsTheHighControlRangeByTable)
{
    const struct
    {
        const char* cp1252;
        const char* utf8;
    } cases[] = {
        {"\x80", "\u20AC"},   {"\x81", "\xC2\x81"}, {"\x8D", "\xC2\x8D"}, {"\x8F", "\xC2\x8F"},
        {"\x90", "\xC2\x90"}, {"\x9D", "\xC2\x9D"}, {"\x92", "\u2019"},   {"\x9F", "\u0178"},
        {"\xA0", "\xC2\xA0"}, {"\xE9", "\xC3\xA9"}, {"\xFF", "\xC3\xBF"}, {"a~\x7F", "a~\x7F"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Cp1252ToUtf8(c.cp1252), c.utf8) << c.utf8;
        EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252) << c.utf8;
    }
}

TEST(Utf8ToCp1252, CharactersWithoutFormAndBadBytesBecomeQuestionMarks)
{
    const struct
    {
        std::string utf8;
        std::string cp1252;
    } cases[] = {
        {"\u65E5\u672C", "??"},  // no single-byte form
        {"\U0001F600x", "?x"},   // one mark for a four-byte character
        {"\xC2\x80", "?"},       // U+0080 has no form: byte 80 is the euro sign
        {"\xC3", "?"},           // cut short at the end
        {"\xE2\x82"
         "A",
         "??A"},                       // cut short before a plain character
        {"\xC0\xAF", "??"},            // overlong
        {"\xED\xA0\x80", "???"},       // surrogate
        {"\xF4\x90\x80\x80", "????"},  // beyond U+10FFFF
        {"\xFF\xFE", "??"},
        {"\x80", "?"},  // stray continuation byte
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252) << c.utf8;
    }
}

TEST(ConvertUtf8ToCp1252, NamesWhatItCouldNotConvert)
{
    const struct
    {
        std::string utf8;
        std::u32string unconvertible;
        bool malformed;
    } cases[] = {
        {"a?\u00E9\u20AC", U"", false},  // a typed "?" is convertible
        {"\u03B1\u03B2\u03B1x\u03B3", U"\u03B1\u03B2\u03B3", false},
        {"\xD0\xBF\xD0\xB0"
         "123",
         U"\u043F\u0430", false},
        {"\xC2\x80\U0001F600", U"\u0080\U0001F600", false},
        {"ab\xFF", U"", true},
        {"\xE2\x82 \u65E5", U"\u65E5", true},
    };
    for (const auto& c : cases) {
        const TSingleByteConversion conversion = ConvertUtf8ToCp1252(c.utf8);
        EXPECT_EQ(conversion.Text, Utf8ToCp1252(c.utf8)) << c.utf8;
        EXPECT_EQ(conversion.Unconvertible, c.unconvertible) << c.utf8;
        EXPECT_EQ(conversion.Malformed, c.malformed) << c.utf8;
        EXPECT_EQ(conversion.Exact(), c.unconvertible.empty() && !c.malformed) << c.utf8;
        // Each named character is given back in the very bytes it was typed in.
        for (const char32_t character : conversion.Unconvertible) {
            EXPECT_NE(c.utf8.find(CodePointToUtf8(character)), std::string::npos) << c.utf8;
        }
    }
}

// What a terminal would obey, or what would turn or hide the text around it, is named by its
// code point alone; the rest is quoted as typed.
TEST(NameCharacters, NamesHiddenCharactersByCodePointOnly)
{
    const struct
    {
        std::u32string characters;
        const char* expected;
    } cases[] = {
        {U"", ""},
        {U"\u03B1\U0001F511", "\"\xCE\xB1\" (U+03B1), \"\xF0\x9F\x94\x91\" (U+1F511)"},
        {U"\u009B\u0085", "U+009B, U+0085"},
        {U"\u200B\u200F\u202A\u202E\u2066\u2069\uFEFF\u2060\u2028\u3000",
         "U+200B, U+200F, U+202A, U+202E, U+2066, U+2069, U+FEFF, U+2060, U+2028, U+3000"},
        {U"\u061C\u180E\uFE0F\U000E0041\u3164", "U+061C, U+180E, U+FE0F, U+E0041, U+3164"},
        {U"\u2010\u2070", "\"\xE2\x80\x90\" (U+2010), \"\xE2\x81\xB0\" (U+2070)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NameCharacters(c.characters), c.expected);
    }
    // Free text, such as an argument quoted in a message, is shown the same way; a byte that
    // is not UTF-8 by its value.
    EXPECT_EQ(ShowableText("a\x1B[2J\xC2\xAD\xC2\x9B"
                           "b\xFF\xE2\x80\xAE\xC3\xA9"),
              "a<U+001B>[2J<U+00AD><U+009B>b<0xFF><U+202E>\xC3\xA9");
}

TEST(TrimControls, StripsCharactersUpToTheSpaceAtBothEndsOnly)
{
    const struct
    {
        const char* input;
        const char* expected;
    } cases[] = {
        {"", ""},
        {" \t\r\n\x01", ""},
        {"\x1f a b \x20", "a b"},
        {"\xa0x\x7f", "\xa0x\x7f"},  // a no-break space and DEL are not stripped
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TrimControls(c.input), c.expected) << "input: " << c.input;
    }
}

}  // namespace
}  // namespace kestrix
