#pragma once

#include <string_view>

namespace kestrix {

// The raw-data resources embedded in the executables at build time. Throws
// std::runtime_error for a name the program does not carry.
[[nodiscard]] std::string_view GetRawResource(std::string_view name);

}  // namespace kestrix
