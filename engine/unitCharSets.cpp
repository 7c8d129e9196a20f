/*
 * Edits the allowed-characters text; every function here drops CR and LF. NormalizeChars keeps
 * each byte at its first occurrence, ExcludeChars removes the bytes of a class, and IncludeChars
 * puts the class first and then normalizes.
 */
#include "engine/unitCharSets.h"

#include <array>

namespace kestrix {
namespace {

bool IsLineBreak(char ch)
{
    return ch == '\r' || ch == '\n';
}

}  // namespace

std::string NormalizeChars(std::string_view text)
{
    // One flag for each unsigned byte value, so bytes above 127 stay in range; for example, aba
    // followed by CR LF gives ab.
    std::array<bool, 256> seen{};
    std::string result;
    for (const char ch : text) {
        const auto code = static_cast<unsigned char>(ch);
        if (!IsLineBreak(ch) && !seen[code]) {
            seen[code] = true;
            result += ch;
        }
    }
    return result;
}

std::string ExcludeChars(std::string_view text, std::string_view charClass)
{
    std::string result;
    for (const char ch : text) {
        if (!IsLineBreak(ch) && charClass.find(ch) == std::string_view::npos) {
            result += ch;
        }
    }
    return result;
}

std::string IncludeChars(std::string_view text, std::string_view charClass)
{
    std::string joined(charClass);
    joined += text;
    return NormalizeChars(joined);
}

}  // namespace kestrix
