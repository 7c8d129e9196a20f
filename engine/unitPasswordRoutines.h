#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrix {

// Reference texts of the run detectors; the spaces split the keyboard rows, and no run
// crosses one.
inline constexpr std::string_view kKeyboardRows = "1234567890 qwertyuiop asdfghjkl zxcvbnm";
inline constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyz";

// Highest rule number GetSuggestion knows; rules run from 0.
inline constexpr int kLastSuggestionRule = 4;

// Only A to Z and a to z change; every other byte, those above 127 included, stays.
[[nodiscard]] std::string LowerCaseAscii(std::string_view text);
[[nodiscard]] std::string UpperCaseAscii(std::string_view text);

// The advice text of a rule (0 length, 1 upper case, 2 lower case, 3 special characters,
// 4 digits), or empty text when the rule does not fire or is unknown.
[[nodiscard]] std::string_view GetSuggestion(std::string_view password, int rule);

// What kinds of character a password holds, as the rules and tests below see them.
struct TCharClasses
{
    bool Upper = false;
    bool Lower = false;
    bool Digit = false;
    bool Special = false;
    bool NonBasic = false;  // as HasNonBasicChars
    bool Extended = false;  // as HasExtendedChars
};
// All classes in one pass over the password.
[[nodiscard]] TCharClasses ClassifyChars(std::string_view password);
// GetSuggestion for a password of this length and these classes.
[[nodiscard]] std::string_view GetSuggestion(std::size_t length, const TCharClasses& classes,
                                             int rule);

// True when a byte is below 32 or above 127.
[[nodiscard]] bool HasExtendedChars(std::string_view password);
// True when a byte lies outside 33..126: a space, byte 127 or an extended character.
[[nodiscard]] bool HasNonBasicChars(std::string_view password);

// The length of the earliest longest run of text that follows reference forwards or
// backwards. A run of two or more is copied to run and blanked with spaces in text; run is
// left empty otherwise. 0 means no character of text occurs in reference.
std::int32_t FindSequence(std::string& text, std::string_view reference, std::string& run);

// The number of distinct characters that occur more than once, letter case counting, and
// their listing in order of first occurrence ("a", "B"). Byte 160 is never counted.
std::int32_t FindRepeats(std::string_view password, std::string& listing);
// The same count without the listing.
[[nodiscard]] std::int32_t CountRepeats(std::string_view password);

}  // namespace kestrix
