#pragma once

#include <optional>
#include <string_view>

#include "engine/unitLeak.h"

namespace kestrix {

// Looks a Windows-1252 password up in the built-in list of the most common leaked passwords,
// as it stands and with the usual disguises undone.
[[nodiscard]] std::optional<TLeak> FindCommonPassword(std::string_view password);

}  // namespace kestrix
