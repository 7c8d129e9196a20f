#pragma once

#include <string_view>

#include "support/unitSecureWipe.h"

namespace kestrix {

// Appends text, valid UTF-8, as a JSON string: quotation mark, backslash and control
// characters escaped, everything else as it is. out may hold a password: it grows wiping.
void AppendJsonString(TSecretString& out, std::string_view text);

// Appends text escaped as inside a JSON string, without the quotation marks around it. Only
// bytes below 80 hex are escaped, so single-byte text may be escaped first and converted to
// UTF-8 after, and a string made of several pieces escaped piece by piece.
void AppendJsonEscaped(TSecretString& out, std::string_view text);

}  // namespace kestrix
