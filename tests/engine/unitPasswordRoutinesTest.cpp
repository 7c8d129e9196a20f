/*
 * Tests the password-checking helpers: which suggestion rules fire, the extended and non-basic
 * character checks, sequence and repeat detection, and ASCII case conversion. Each test runs a
 * table of cases through one or two functions and checks every result.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/unitPasswordRoutines.h"

namespace kestrix {
namespace {

TEST(GetSuggestion, EachRuleFiresOnlyOnItsCondition)
{
    // Which of rules 0..4 fire, as a string of '1' and '0'.
    const struct
    {
        const char* password;
        // One character per rule, from 0 to kLastSuggestionRule: '1' where GetSuggestion gives a
        // non-empty text.
        const char* fires;
    } cases[] = {
        {"", "11111"},
        {"abcdefgh", "01011"},
        {"ABCDEFGH", "00111"},
        {"1234567", "11110"},
        {"!@#$%^&*", "01101"},
        {"aB3~aB3~", "00000"},
        {"\xC9\xE9 xY7", "10010"},  // only ASCII letters count as letters
        {" \x7F", "11111"},         // a space and byte 127 are in no class
    };
    for (const auto& c : cases) {
        std::string fires;
        for (int rule = 0; rule <= kLastSuggestionRule; ++rule) {
            fires += GetSuggestion(c.password, rule).empty() ? '0' : '1';
        }
        EXPECT_EQ(fires, c.fires) << "password: " << c.password;
    }
    // The empty password fires every rule in range, so these empty results come from the rule
    // number alone.
    EXPECT_EQ(GetSuggestion("", 5), "");
    EXPECT_EQ(GetSuggestion("", -1), "");
}

TEST(HasExtendedChars, BoundariesOfTheBasicAndExtendedSets)
{
    const struct
    {
        std::string password;
        bool extended;
        // Per the cases, both checks flag control bytes below 32 and bytes from 128 up; only the
        // non-basic check also flags space and byte 127.
        bool nonBasic;
    } cases[] = {
        {"!~", false, false},
        {"a b", false, true},
        {"\x7F", false, true},
        {"\x1F", true, true},
        {std::string(1, '\0'), true, true},
        {"\x80", true, true},
        {"\xFF", true, true},
        {"", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HasExtendedChars(c.password), c.extended) << c.password;
        EXPECT_EQ(HasNonBasicChars(c.password), c.nonBasic) << c.password;
    }
}

// FindSequence returns the run's length, sets run to it and blanks it in text; a length of 1 or 0
// leaves run empty and the text as it was.
TEST(FindSequence, FindsEarliestLongestRunEitherWayAndBlanksIt)
{
    const struct
    {
        const char* text;
        std::string_view reference;
        int length;
        const char* run;
        const char* blanked;
    } cases[] = {
        {"x0987y", kKeyboardRows, 4, "0987", "x    y"},
        {"lkjh", kKeyboardRows, 4, "lkjh", "    "},
        {"90", kKeyboardRows, 2, "90", "  "},
        {"0q", kKeyboardRows, 1, "", "0q"},  // no run across the gap between rows
        {"pa", kKeyboardRows, 1, "", "pa"},
        {"zyx", kAlphabet, 3, "zyx", "   "},
        {"abxyzmn", kAlphabet, 3, "xyz", "ab   mn"},
        {"abmn", kAlphabet, 2, "ab", "  mn"},  // a tie goes to the earlier run
        {"a  b", kAlphabet, 1, "", "a  b"},    // blanks break runs
        {"!?", kAlphabet, 0, "", "!?"},
        {"", kAlphabet, 0, "", ""},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        // Starting from "stale" shows that run is overwritten even when no run is found.
        std::string run = "stale";
        EXPECT_EQ(FindSequence(text, c.reference, run), c.length) << c.text;
        EXPECT_EQ(run, c.run) << c.text;
        EXPECT_EQ(text, c.blanked) << c.text;
    }
}

TEST(FindRepeats, CountsDistinctRepeatedCharactersInFirstOccurrenceOrder)
{
    const struct
    {
        const char* password;
        int count;
        // Each repeated character appears once, quoted, comma-separated, in order of first
        // occurrence.
        const char* listing;
    } cases[] = {
        {"", 0, ""},
        {"abc", 0, ""},
        {"aaaa", 1, "\"a\""},
        {"bAaBab", 2, "\"b\", \"a\""},  // letter case counts
        {"x\xA0y\xA0x", 1, "\"x\""},    // byte 160 is never counted
        {"  ", 1, "\" \""},
        {"\xFF?\x01\xFF\x01?", 3, "\"\xFF\", \"?\", \"\x01\""},  // bytes far apart
    };
    for (const auto& c : cases) {
        std::string listing = "stale";
        EXPECT_EQ(FindRepeats(c.password, listing), c.count) << c.password;
        EXPECT_EQ(listing, c.listing) << c.password;
        // CountRepeats must give the same count as FindRepeats without building the listing.
        EXPECT_EQ(CountRepeats(c.password), c.count) << c.password;
    }
}

TEST(LowerCaseAscii, ChangesOnlyAsciiLetters)
{
    // '@', '[', '`' and '{' sit just outside the letter ranges, and bytes 0xC9 and 0xE9 lie above
    // ASCII, so all of them stay unchanged.
    EXPECT_EQ(LowerCaseAscii("AZaz@[\xC9\xE9"), "azaz@[\xC9\xE9");
    EXPECT_EQ(UpperCaseAscii("AZaz`{\xC9\xE9"), "AZAZ`{\xC9\xE9");
}

}  // namespace
}  // namespace kestrix
