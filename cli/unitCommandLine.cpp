/*
 * Admits option values of unsigned decimal digits only, rewritten without leading zeros, and
 * explains why UTF-8 text failed its single-byte conversion.
 */
#include "cli/unitCommandLine.h"

#include <algorithm>

#include "cli/unitMessages.h"

namespace kestrix {

CLI::Validator DecimalNumber()
{
    return CLI::Validator(
        [](std::string& input) -> std::string {
            if (input.empty() || input.find_first_not_of("0123456789") != std::string::npos) {
                return TranslateWith("Not a decimal number: %1", {input});
            }
            // Keeps at least the last digit: "0010" erases its two zeros to give "10", while "000"
            // has no other digit, so the minimum with size minus one erases two and leaves "0".
            input.erase(0, std::min(input.find_first_not_of('0'), input.size() - 1));
            return {};
        },
        "", "DECIMAL");
}

TMessage DescribeConversionFault(const TSingleByteConversion& conversion, const TMessage& subject)
{
    // A malformed text is named as such alone: its "characters" would be guesses.
    if (conversion.Malformed) {
        return TMessage("%1 is not valid UTF-8", {subject});
    }
    return TMessage("%1 holds characters without a Windows-1252 form: %2",
                    {subject, TMessage::Verbatim(NameCharacters(conversion.Unconvertible))});
}

}  // namespace kestrix
