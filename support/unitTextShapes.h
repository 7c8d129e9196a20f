#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrix {

// Texts worded with %1 ... %9 where parts go in: a number, a name, a piece of a password.

// text with each %1 ... %9 replaced by its part, in one pass, so that a part that holds "%2"
// itself stays as it is; a placeholder without a part stays too.
[[nodiscard]] std::string FillPlaceholders(std::string_view text,
                                           std::span<const std::string> parts);

// The parts of line where shape has its placeholders, in the order of their numbers, or none
// when line is not of that shape. A part takes as much as it can, from the first on, as a
// greedy pattern would.
[[nodiscard]] std::optional<std::vector<std::string>> MatchShape(std::string_view shape,
                                                                 std::string_view line);

}  // namespace kestrix
