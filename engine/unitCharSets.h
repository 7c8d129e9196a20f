#pragma once

#include <array>
#include <string>
#include <string_view>

namespace kestrix {

// The four character classes, in menu order.
inline constexpr std::string_view kLowercaseChars = "abcdefghijklmnopqrstuvwxyz";
inline constexpr std::string_view kUppercaseChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
inline constexpr std::string_view kNumberChars = "0123456789";
// Every printable ASCII character that is neither a letter, nor a digit, nor the space.
inline constexpr std::string_view kSpecialChars = "+/`-=~!@#$%^&*()_{}[];:,.<>?\"|\\'";

// The allowed-characters text before any saved one is restored: the 95 printable ASCII
// characters, the space after the second special character, ended by a line break.
inline constexpr std::string_view kDefaultAllowedChars =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
    "+/ `-=~!@#$%^&*()_{}[];:,.<>?\"|\\'\r\n";

// Characters people confuse when they read a password aloud or type it from paper.
inline constexpr std::string_view kLookAlikeChars = "B8G6I1l|0OQDS5Z2`'\"";

struct TCharClass
{
    std::string_view Caption;
    std::string_view Chars;
};

// The classes the include and exclude menus offer, in their order.
inline constexpr std::array<TCharClass, 4> kCharClasses{{
    {"Lowercase", kLowercaseChars},
    {"Uppercase", kUppercaseChars},
    {"Numbers", kNumberChars},
    {"Special", kSpecialChars},
}};

struct TCharPreset
{
    std::string_view Caption;
    std::string_view Text;
};

// The presets menu: each replaces the whole allowed text, without a line break.
inline constexpr std::array<TCharPreset, 7> kCharPresets{{
    {"Lowercase", "abcdefghijklmnopqrstuvwxyz"},
    {"Lowercase + Numbers", "abcdefghijklmnopqrstuvwxyz0123456789"},
    {"Uppercase", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
    {"Uppercase + Numbers", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"},
    {"Alphabetic", "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"},
    {"Alphanumeric", "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"},
    {"Alphanumeric + Special",
     "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
     "+/`-=~!@#$%^&*()_{}[];:,.<>?\"|\\'"},
}};

// The text without CR and LF, each character kept at its first occurrence only.
[[nodiscard]] std::string NormalizeChars(std::string_view text);
// The text without CR, LF and every character of charClass; repeats of the text stay.
[[nodiscard]] std::string ExcludeChars(std::string_view text, std::string_view charClass);
// The class first, then the characters of the text not yet present, without line breaks.
[[nodiscard]] std::string IncludeChars(std::string_view text, std::string_view charClass);

}  // namespace kestrix
