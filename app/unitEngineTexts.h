#pragma once

#include <string_view>

#include <QString>

namespace kestrix {

// The caption of a character class or preset in the user's language; one the window does not
// know stays as the engine has it.
[[nodiscard]] QString TranslateCharSetCaption(std::string_view caption);

// A finding or result line, worded in English by the engine and the check page, in the user's
// language; a line of no known shape stays as it is. The records keep the English.
[[nodiscard]] QString TranslateFinding(const QString& text);

}  // namespace kestrix
