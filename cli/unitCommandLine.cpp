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

std::string NameCharacters(std::u32string_view characters)
{
    std::string names;
    for (const char32_t character : characters) {
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(character));
        if (!names.empty()) {
            names += ", ";
        }
        names += '"';
        names += CodePointToUtf8(character);
        names += "\" (";
        names += code;
        names += ')';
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
