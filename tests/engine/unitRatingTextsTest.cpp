#include <string>

#include <gtest/gtest.h>

#include "engine/unitLeakedPasswords.h"
#include "engine/unitPasswordAnalyser.h"
#include "engine/unitRatingTexts.h"

namespace kestrix {
namespace {

// Marks what it was asked for, so that each lookup and its context show in the result.
std::string Bracketed(const char* context, const char* english)
{
    return std::string(context) + '[' + english + ']';
}

TEST(TranslateRatingLine, TranslatesTheWordingAndTheVerdictButNoPieceOfThePassword)
{
    const struct
    {
        std::string line;
        std::string expected;
    } cases[] = {
        {"Password strength: 41 bits.", "kestrix::Findings[Password strength: 41 bits.]"},
        {"Should protect you against " + std::string(GetVerdict(75)) + '.',
         "kestrix::Findings[Should protect you against kestrix::Verdicts[most corporations].]"},
        // Whole: the leaked verdict has a line of its own.
        {"Should protect you against " + std::string(kLeakedVerdict) + '.',
         "kestrix::Findings[Should protect you against nobody: this password is known to "
         "attackers.]"},
        // A piece that holds a placeholder or a verdict of its own stays as typed.
        {"Password contains 3 repeating characters (%2)",
         "kestrix::Findings[Password contains 3 repeating characters (%2)]"},
        {"Password contains the dictionary word \"nobody\"",
         "kestrix::Findings[Password contains the dictionary word \"nobody\"]"},
        {"A line of no known shape.", "A line of no known shape."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TranslateRatingLine(c.line, Bracketed), c.expected) << c.line;
    }
}

}  // namespace
}  // namespace kestrix
