/*
 * Checks the two text-shape helpers: FillPlaceholders puts numbered parts into %N placeholders,
 * and MatchShape goes the other way, taking the parts back out of a line that fits a shape, or
 * refusing the line when it does not.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/unitTextShapes.h"

namespace kestrix {
namespace {

TEST(FillPlaceholders, FillsEachPlaceholderOnceLeavingPartsAsTheyAre)
{
    // Part 1 looks like a placeholder itself, so the first case shows that filling is one pass
    // over the original text and never over what it has already put in.
    const std::vector<std::string> parts = {"%2", "b"};
    const struct
    {
        const char* text;
        const char* expected;
    } cases[] = {
        {"%1 and %2", "%2 and b"},  // a part that holds a placeholder is not filled again
        {"%2 before %1", "b before %2"},
        {"%3 has no part; 100%", "%3 has no part; 100%"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FillPlaceholders(c.text, parts), c.expected) << c.text;
    }
}

TEST(MatchShape, TakesThePartsBackOutGreedilyOrRefuses)
{
    using TParts = std::optional<std::vector<std::string>>;
    const struct
    {
        const char* shape;
        const char* line;
        // std::nullopt means the line does not fit the shape, while an empty vector means it fits
        // a shape that has no placeholders.
        TParts expected;
    } cases[] = {
        {"Password contains %1 adjacent characters in sequence (\"%2\")",
         "Password contains 6 adjacent characters in sequence (\"qwerty\")",
         TParts({"6", "qwerty"})},
        // The first part takes as much as it can, as a greedy pattern would.
        {"Password contains %1 repeating characters (%2)",
         "Password contains 3 repeating characters (a) repeating characters (b)",
         TParts({"3 repeating characters (a)", "b"})},
        {"Password strength: %1 bits.", "Password strength:  bits.", TParts({""})},
        {"Password strength: %1 bits.", "Password strength: 41 bit.", std::nullopt},
        {"Password strength: %1 bits.", "Password strength: bits.", std::nullopt},
        {"%2 then %1", "b then a", TParts({"a", "b"})},
        {"Use numbers.", "Use numbers.", TParts(std::vector<std::string>{})},
        {"Use numbers.", "Use numbers", std::nullopt},
    };
    // Parts come back ordered by placeholder number, not by where they appear in the line, as the
    // "%2 then %1" case shows.
    for (const auto& c : cases) {
        EXPECT_EQ(MatchShape(c.shape, c.line), c.expected) << c.line;
    }
}

}  // namespace
}  // namespace kestrix
