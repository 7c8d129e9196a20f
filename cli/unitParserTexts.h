#pragma once

#include <string>
#include <string_view>

namespace CLI {
class App;
}

namespace kestrix {

// Puts the parser's own words into the user's language in app and every command under it:
// the help's headings and labels, and the help options' descriptions. Call once every
// command and option is added.
void TranslateParserTexts(CLI::App& app);

// A parse error as the parser words it, in the user's language; one of no known shape stays
// as it is.
[[nodiscard]] std::string TranslateParseError(std::string_view message);

}  // namespace kestrix
