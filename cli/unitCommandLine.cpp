#include "cli/unitCommandLine.h"

#include <cstdio>

namespace kestrix {

CLI::Validator DecimalNumber()
{
    return CLI::Validator(
        [](std::string& input) -> std::string {
            if (input.empty() || input.find_first_not_of("0123456789") != std::string::npos) {
                return "Not a decimal number: " + input;
            }
            input.erase(0, std::min(input.find_first_not_of('0'), input.size() - 1));
            return {};
        },
        "", "DECIMAL");
}

std::string NameCharacters(std::string_view text)
{
    std::string names;
    while (!text.empty()) {
        // The length of a sequence comes from its lead byte; a stray byte stands alone.
        const auto lead = static_cast<unsigned char>(text.front());
        std::size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        length = std::min(length, text.size());
        char32_t codePoint = length == 1 ? lead : lead & (0x3F >> (length - 1));
        for (std::size_t index = 1; index < length; ++index) {
            codePoint = (codePoint << 6) | (static_cast<unsigned char>(text[index]) & 0x3F);
        }
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(codePoint));
        if (!names.empty()) {
            names += ", ";
        }
        names += '"';
        names += text.substr(0, length);
        names += "\" (";
        names += code;
        names += ')';
        text.remove_prefix(length);
    }
    return names;
}

std::string DescribeConversionFault(const TSingleByteConversion& conversion,
                                    std::string_view subject)
{
    // A malformed text is named as such alone: its "characters" would be guesses.
    if (conversion.Malformed) {
        return std::string(subject) + " is not valid UTF-8";
    }
    if (!conversion.Unconvertible.empty()) {
        return std::string(subject) + " holds characters without a Windows-1252 form: " +
               NameCharacters(conversion.Unconvertible);
    }
    return {};
}

}  // namespace kestrix
