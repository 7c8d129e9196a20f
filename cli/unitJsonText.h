#pragma once

#include <string_view>

#include "support/unitSecureWipe.h"

namespace kestrix {

// Appends text, valid UTF-8, as a JSON string: quotation mark, backslash and control
// characters escaped, everything else as it is. out may hold a password: it grows wiping.
void AppendJsonString(TSecretString& out, std::string_view text);

// Appends single-byte (Windows-1252) text escaped as inside a JSON string, in UTF-8, without
// the quotation marks around it: a string made of several pieces is escaped piece by piece.
void AppendJsonSingleByteText(TSecretString& out, std::string_view text);

}  // namespace kestrix
