#pragma once

#include <string>
#include <string_view>

namespace kestrix {

// Field `index` (from 0) of a text split at `separator`; empty when the text has fewer fields.
[[nodiscard]] std::string ExtractField(std::string_view text, int index, char separator);

// The program's four-field file version ("1.3.0.29"), fixed when it was built.
[[nodiscard]] std::string_view FileVersion();

// The start-up step: takes the version (fields 1 and 2, "1.3") and the build (field 4, "29")
// from the file version. Called once by main before any window exists; never throws.
void ReadApplicationVersion() noexcept;
void ReadApplicationVersion(std::string_view fileVersion) noexcept;
// The last step before the program ends.
void ClearApplicationVersion() noexcept;

// Empty until the start-up step has run; written only by it, so readers take no lock.
[[nodiscard]] const std::string& ApplicationVersion();
[[nodiscard]] const std::string& ApplicationBuild();

}  // namespace kestrix
