#include "cli/unitCommandLine.h"

#include <algorithm>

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
