/*
 * Holds the character tests of the password rating: ASCII case mapping, one-pass class flags with
 * the suggestion rules built on them, a run finder that matches text against a reference forwards
 * or backwards, and two counters of repeated characters. The string GetSuggestion classifies the
 * password and hands off to the length-and-classes overload. FindSequence blanks each run it
 * reports, and because spaces are skipped, calling it again on the same text finds the next run.
 */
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

constexpr bool IsBasic(char c)
{
    const auto code = static_cast<unsigned char>(c);
    // Printable ASCII without the space.
    return code >= 33 && code <= 126;
}

template <typename TPredicate>
bool AnyOf(std::string_view text, TPredicate predicate)
{
    // Stops at the first match; empty text gives false.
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
    // Comparisons only, no table and no early way out: the compiler turns this into a few
    // vector operations per 16 bytes, and a branch per byte would cost more than it saves.
    unsigned upper = 0;
    unsigned lower = 0;
    unsigned digit = 0;
    unsigned special = 0;
    unsigned nonBasic = 0;
    unsigned extended = 0;
    for (const char c : password) {
        const auto code = static_cast<unsigned char>(c);
        // Subtracting in unsigned char wraps codes below the range to high values: '5' (53) minus
        // 'A' (65) gives 244, which is not below 26.
        const auto isUpper = static_cast<unsigned>(static_cast<unsigned char>(code - 'A') < 26);
        const auto isLower = static_cast<unsigned>(static_cast<unsigned char>(code - 'a') < 26);
        const auto isDigit = static_cast<unsigned>(static_cast<unsigned char>(code - '0') < 10);
        const auto isBasic = static_cast<unsigned>(static_cast<unsigned char>(code - 33) < 94);
        upper |= isUpper;
        lower |= isLower;
        digit |= isDigit;
        // Basic but neither letter nor digit, as '!' or '~'.
        special |= isBasic & ~(isUpper | isLower | isDigit);
        // isBasic is 0 or 1, so XOR with 1 negates it.
        nonBasic |= isBasic ^ 1;
        // Below 32 or above 127: 32..127 moved to 0..95.
        extended |= static_cast<unsigned>(static_cast<unsigned char>(code - 32) >= 96);
    }
    return {upper != 0, lower != 0, digit != 0, special != 0, nonBasic != 0, extended != 0};
}

std::string_view GetSuggestion(std::size_t length, const TCharClasses& classes, int rule)
{
    // Each rule returns its text only when the password fails it; unknown rules fall through to
    // empty.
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
        // Byte 127 is not extended here, but it is non-basic.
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
    // Walking from the end down lets earlier positions overwrite later ones, so each byte keeps
    // its first position; only the first 0xFFFF positions are indexed.
    for (std::size_t p = std::min<std::size_t>(reference.size(), kAbsent); p-- > 0;) {
        positions[static_cast<unsigned char>(reference[p])] = static_cast<std::uint16_t>(p);
    }
    const std::size_t length = text.size();
    std::size_t best = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < length; ++i) {
        // Spaces are blanked runs or row gaps, and start nothing.
        if (text[i] == ' ') {
            continue;
        }
        const std::size_t p = positions[static_cast<unsigned char>(text[i])];
        if (p == kAbsent) {
            continue;
        }
        // With kAlphabet and text "xabcd", at 'a' (position 0) the letters b, c and d follow, so
        // forward reaches 4.
        std::size_t forward = 1;
        while (i + forward < length && p + forward < reference.size() &&
               reference[p + forward] == text[i + forward] && reference[p + forward] != ' ') {
            ++forward;
        }
        // Strict comparison keeps the earliest of equally long runs.
        if (forward > best) {
            best = forward;
            start = i;
        }
        std::size_t backward = 1;
        // backward <= p keeps p - backward from wrapping. With text "cba", at 'c' (position 2) b
        // and then a match, giving 3.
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
    // A lone match returns 1 but leaves both text and run untouched.
    if (best > 1) {
        run.assign(text, start, best);
        // The replacement has the same length, so later characters keep their positions.
        text.replace(start, best, best, ' ');
    }
    return static_cast<std::int32_t>(best);
}

std::int32_t FindRepeats(std::string_view password, std::string& listing)
{
    // Counting first, then walking in order, lists each repeated character at its first
    // occurrence, as marking the later copies would, without copying the password.
    constexpr unsigned char kCountedMarker = 160;
    // Example "abAab": a and b occur twice and A once, so the listing is "a", "b" and the count is
    // 2.
    std::array<std::size_t, 256> occurrences{};
    for (const char c : password) {
        ++occurrences[static_cast<unsigned char>(c)];
    }
    std::int32_t count = 0;
    listing.clear();
    for (const char c : password) {
        const auto code = static_cast<unsigned char>(c);
        // Byte 160 is skipped, as in CountRepeats.
        if (code == kCountedMarker || occurrences[code] < 2) {
            continue;
        }
        occurrences[code] = 0;  // listed once, at its first occurrence
        if (!listing.empty()) {
            listing += ", ";
        }
        listing += '"';
        listing += c;
        listing += '"';
        ++count;
    }
    return count;
}

std::int32_t CountRepeats(std::string_view password)
{
    // Two sets of bytes, seen and seen again, in bits: no table to clear, no order to keep.
    constexpr unsigned char kCountedMarker = 160;
    std::array<std::uint64_t, 4> seen{};
    std::array<std::uint64_t, 4> repeated{};
    std::int32_t count = 0;
    for (const char c : password) {
        const auto code = static_cast<unsigned char>(c);
        // Four 64-bit words cover all 256 byte values; code 160 sits in word 2, bit 32.
        const std::uint64_t bit = std::uint64_t{1} << (code % 64);
        std::uint64_t& seenWord = seen[code / 64];
        std::uint64_t& repeatedWord = repeated[code / 64];
        // A byte is counted only on its first repeat: in "aaa" it counts at the second a, whose
        // bit then enters repeated, so the third adds nothing.
        count += (seenWord & ~repeatedWord & bit) != 0 ? 1 : 0;
        repeatedWord |= seenWord & bit;
        seenWord |= bit;
    }
    // Takes back the one count a repeated byte 160 added, so the result agrees with FindRepeats.
    const bool markerRepeated = (repeated[kCountedMarker / 64] >> (kCountedMarker % 64) & 1) != 0;
    return count - (markerRepeated ? 1 : 0);
}

}  // namespace kestrix
