#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <string_view>

#include "support/unitTextConversion.h"

namespace kestrix {

// Accepts whole decimal numbers only, digits without sign or prefix, and strips leading
// zeros: the parser would otherwise read "010" as eight and "0x10" as sixteen.
[[nodiscard]] CLI::Validator DecimalNumber();

// Why text cannot be used as single-byte text: "<subject> is not valid UTF-8" or "<subject>
// holds characters without a Windows-1252 form: ..." naming each; empty when it can.
[[nodiscard]] std::string DescribeConversionFault(const TSingleByteConversion& conversion,
                                                  std::string_view subject);

}  // namespace kestrix
