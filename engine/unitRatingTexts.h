#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace kestrix {

// Marks a text of the rating for the catalogues of both programs; context names its group in
// the window's. The text itself is what it gives: the engine words its findings in English.
[[nodiscard]] constexpr const char* RatingText(const char* /*context*/, const char* english)
{
    return english;
}

// Who a strength protects against, as the verdict line names them.
inline constexpr const char* kVerdictTexts[] = {
    RatingText("kestrix::Verdicts", "nobody"),
    RatingText("kestrix::Verdicts", "younger brother or sister"),
    RatingText("kestrix::Verdicts", "most people"),
    RatingText("kestrix::Verdicts", "impatient script kiddies"),
    RatingText("kestrix::Verdicts", "patient script kiddies"),
    RatingText("kestrix::Verdicts", "undedicated hackers"),
    RatingText("kestrix::Verdicts", "dedicated hackers"),
    RatingText("kestrix::Verdicts", "most corporations"),
    RatingText("kestrix::Verdicts", "most governments"),
    RatingText("kestrix::Verdicts", "today's world"),
    RatingText("kestrix::Verdicts", "tomorrow's world"),
    RatingText("kestrix::Verdicts", "mortal civilizations"),
};

inline constexpr const char kVerdictLine[] = "Should protect you against %1.";

// Every shape of line the rating is shown in; %1 and %2 stand for the parts taken from the
// password or the rating, which are never translated.
inline constexpr const char* kRatingLines[] = {
    // Whole, before the general verdict line: a language may need the reason after the verb.
    RatingText("kestrix::Findings",
               "Should protect you against nobody: this password is known to attackers."),
    RatingText("kestrix::Findings", "Should protect you against %1."),
    RatingText("kestrix::Findings", "Password strength: %1 bits."),
    RatingText("kestrix::Findings",
               "Increase the length of your password to 8 or more characters."),
    RatingText("kestrix::Findings", "Use upper case characters to increase the password strength."),
    RatingText("kestrix::Findings", "Use lower case characters to increase the password strength."),
    RatingText("kestrix::Findings", "Use special characters to increase the password strength."),
    RatingText("kestrix::Findings", "Use numbers to increase the password strength."),
    RatingText("kestrix::Findings", "Password contains the extended ASCII characters"),
    RatingText("kestrix::Findings", "Password contains the dictionary word \"%1\""),
    RatingText("kestrix::Findings",
               "Password contains %1 adjacent characters in sequence (\"%2\")"),
    RatingText("kestrix::Findings",
               "Password contains %1 alphabetic characters in sequence (\"%2\")"),
    RatingText("kestrix::Findings", "Password contains %1 repeating characters (%2)"),
    RatingText("kestrix::Findings", "This is a common leaked password in disguise (\"%1\")."),
    RatingText("kestrix::Findings", "This is one of the most common leaked passwords."),
    RatingText("kestrix::Findings", "This password has appeared %1 time in data breaches."),
    RatingText("kestrix::Findings", "This password has appeared %1 times in data breaches."),
    RatingText("kestrix::Findings", "This password appears in the breach list."),
};

// A text of the rating in the user's language, in UTF-8: the program's catalogue looked up by
// the context and the English text of a RatingText.
using TRatingTranslator = std::function<std::string(const char* context, const char* english)>;

// A line of the rating (a finding, the strength, the verdict), worded in English by the
// engine, in the user's language; a line of no known shape stays as it is. The line may quote
// the password: the caller wipes what it is given back, and nothing else stays behind.
[[nodiscard]] std::string TranslateRatingLine(std::string_view line,
                                              const TRatingTranslator& translate);

}  // namespace kestrix
