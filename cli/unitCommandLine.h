#pragma once

#include <CLI/CLI.hpp>

#include "cli/unitMessages.h"
#include "support/unitTextConversion.h"

namespace kestrix {

// Accepts whole decimal numbers only, digits without sign or prefix, and strips leading
// zeros: the parser would otherwise read "010" as eight and "0x10" as sixteen.
[[nodiscard]] CLI::Validator DecimalNumber();

// Why text that has no exact single-byte form cannot be used: "<subject> is not valid UTF-8"
// or "<subject> holds characters without a Windows-1252 form: ..." naming each.
[[nodiscard]] TMessage DescribeConversionFault(const TSingleByteConversion& conversion,
                                               const TMessage& subject);

}  // namespace kestrix
