#include "engine/unitPasswordRoutines.h"

#include <algorithm>
#include <array>

namespace kestrix {
namespace {

constexpr bool IsUpperAscii(char c)
{
    return c >= 'A' && c <= 'Z';
}
constexpr bool IsLowerAscii(char c)
{
    return c >= 'a' && c <= 'z';
}
constexpr bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

constexpr bool IsBasic(char c)
{
    const auto code = static_cast<unsigned char>(c);
    return code >= 33 && code <= 126;
}

constexpr bool IsSpecial(char c)
{
    return IsBasic(c) && !IsUpperAscii(c) && !IsLowerAscii(c) && !IsDigit(c);
}

template <typename TPredicate>
bool AnyOf(std::string_view text, TPredicate predicate)
{
    for (const char c : text) {
        if (predicate(c)) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::string LowerCaseAscii(std::string_view text)
{
    std::string result(text);
    for (char& c : result) {
        if (IsUpperAscii(c)) {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return result;
}

std::string UpperCaseAscii(std::string_view text)
{
    std::string result(text);
    for (char& c : result) {
        if (IsLowerAscii(c)) {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return result;
}

std::string_view GetSuggestion(std::string_view password, int rule)
{
    return GetSuggestion(password.size(), ClassifyChars(password), rule);
}

TCharClasses ClassifyChars(std::string_view password)
{
    enum : std::uint8_t
    {
        kUpper = 1,
        kLower = 2,
        kDigit = 4,
        kSpecial = 8,
        kNonBasic = 16,
        kExtended = 32,
    };
    static constexpr std::array<std::uint8_t, 256> kClassOf = [] {
        std::array<std::uint8_t, 256> classOf{};
        for (int code = 0; code < 256; ++code) {
            const auto c = static_cast<char>(code);
            classOf[code] = static_cast<std::uint8_t>(
                (IsUpperAscii(c) ? kUpper : 0) | (IsLowerAscii(c) ? kLower : 0) |
                (IsDigit(c) ? kDigit : 0) | (IsSpecial(c) ? kSpecial : 0) |
                (IsBasic(c) ? 0 : kNonBasic) | (code < 32 || code > 127 ? kExtended : 0));
        }
        return classOf;
    }();
    // No early way out: the pass is short, and a branch per byte would cost more than it saves.
    std::uint8_t found = 0;
    for (const char c : password) {
        found |= kClassOf[static_cast<unsigned char>(c)];
    }
    return {(found & kUpper) != 0,   (found & kLower) != 0,    (found & kDigit) != 0,
            (found & kSpecial) != 0, (found & kNonBasic) != 0, (found & kExtended) != 0};
}

std::string_view GetSuggestion(std::size_t length, const TCharClasses& classes, int rule)
{
    switch (rule) {
        case 0:
            if (length < 8) {
                return "Increase the length of your password to 8 or more characters.";
            }
            break;
        case 1:
            if (!classes.Upper) {
                return "Use upper case characters to increase the password strength.";
            }
            break;
        case 2:
            if (!classes.Lower) {
                return "Use lower case characters to increase the password strength.";
            }
            break;
        case 3:
            if (!classes.Special) {
                return "Use special characters to increase the password strength.";
            }
            break;
        case 4:
            if (!classes.Digit) {
                return "Use numbers to increase the password strength.";
            }
            break;
        default:
            break;
    }
    return {};
}

bool HasExtendedChars(std::string_view password)
{
    return AnyOf(password, [](char c) {
        const auto code = static_cast<unsigned char>(c);
        return code < 32 || code > 127;
    });
}

bool HasNonBasicChars(std::string_view password)
{
    return AnyOf(password, [](char c) { return !IsBasic(c); });
}

std::int32_t FindSequence(std::string& text, std::string_view reference, std::string& run)
{
    // First position of each byte in the reference, so each character costs one look-up.
    constexpr std::size_t kAbsent = 0xFFFF;
    std::array<std::uint16_t, 256> positions;
    positions.fill(kAbsent);
    for (std::size_t p = std::min<std::size_t>(reference.size(), kAbsent); p-- > 0;) {
        positions[static_cast<unsigned char>(reference[p])] = static_cast<std::uint16_t>(p);
    }
    const std::size_t length = text.size();
    std::size_t best = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] == ' ') {
            continue;
        }
        const std::size_t p = positions[static_cast<unsigned char>(text[i])];
        if (p == kAbsent) {
            continue;
        }
        std::size_t forward = 1;
        while (i + forward < length && p + forward < reference.size() &&
               reference[p + forward] == text[i + forward] && reference[p + forward] != ' ') {
            ++forward;
        }
        if (forward > best) {
            best = forward;
            start = i;
        }
        std::size_t backward = 1;
        while (i + backward < length && backward <= p &&
               reference[p - backward] == text[i + backward] && reference[p - backward] != ' ') {
            ++backward;
        }
        if (backward > best) {
            best = backward;
            start = i;
        }
    }
    run.clear();
    if (best > 1) {
        run.assign(text, start, best);
        text.replace(start, best, best, ' ');
    }
    return static_cast<std::int32_t>(best);
}

namespace {

// Calls onRepeated(c) for each character that occurs more than once, at its first occurrence;
// counting first, then walking in order, lists them as marking the later copies would,
// without copying the password.
template <typename TOnRepeated>
std::int32_t ForEachRepeated(std::string_view password, TOnRepeated&& onRepeated)
{
    constexpr unsigned char kCountedMarker = 160;
    std::array<std::uint8_t, 256> occurrences{};  // 0, 1, or 2 for more than once
    for (const char c : password) {
        const auto code = static_cast<unsigned char>(c);
        occurrences[code] = static_cast<std::uint8_t>(std::min(occurrences[code] + 1, 2));
    }
    std::int32_t count = 0;
    for (const char c : password) {
        const auto code = static_cast<unsigned char>(c);
        if (code == kCountedMarker || occurrences[code] < 2) {
            continue;
        }
        occurrences[code] = 0;  // listed once, at its first occurrence
        onRepeated(c);
        ++count;
    }
    return count;
}

}  // namespace

std::int32_t FindRepeats(std::string_view password, std::string& listing)
{
    listing.clear();
    return ForEachRepeated(password, [&listing](char c) {
        if (!listing.empty()) {
            listing += ", ";
        }
        listing += '"';
        listing += c;
        listing += '"';
    });
}

std::int32_t CountRepeats(std::string_view password)
{
    return ForEachRepeated(password, [](char) {});
}

}  // namespace kestrix
