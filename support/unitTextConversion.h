#pragma once

#include <string>
#include <string_view>

#include "support/unitSecureWipe.h"

namespace kestrix {

// The program's single-byte text is Windows-1252. Bytes 81, 8D, 8F, 90 and 9D hex, which
// that code page leaves undefined, stand for the code points of the same value both ways,
// so every byte survives a round trip.

// A character without a single-byte form becomes "?", and so does each byte that is not
// part of a well-formed UTF-8 sequence.
[[nodiscard]] std::string Utf8ToCp1252(std::string_view text);

// A conversion that says what it could not convert, for callers that must refuse such text
// rather than work on "?" the user never typed.
struct TSingleByteConversion
{
    std::string Text;              // as Utf8ToCp1252 gives it
    std::u32string Unconvertible;  // each character without a single-byte form, once, in
                                   // order of first appearance
    bool Malformed = false;        // some bytes were not well-formed UTF-8

    [[nodiscard]] bool Exact() const { return Unconvertible.empty() && !Malformed; }
};

[[nodiscard]] TSingleByteConversion ConvertUtf8ToCp1252(std::string_view text);

// The UTF-8 form of one code point (up to 10FFFF hex, no surrogate).
[[nodiscard]] std::string CodePointToUtf8(char32_t codePoint);

[[nodiscard]] std::string Cp1252ToUtf8(std::string_view text);
// The same appended to out, which may hold a password: nothing is copied on the way.
void AppendCp1252AsUtf8(TSecretString& out, std::string_view text);

// Each character for a message, separated by ", ": quoted in UTF-8 with its code point, "α"
// (U+03B1), or by its code point alone, U+202E, when it would act on the terminal or on the
// text around it instead of showing (controls, format and direction marks, invisible and
// blank characters other than the space).
[[nodiscard]] std::string NameCharacters(std::u32string_view characters);

// UTF-8 text as a message may show it: each character that NameCharacters names by its code
// point alone as <U+009B>, and each byte that is not well-formed UTF-8 as <0xFF>.
[[nodiscard]] std::string ShowableText(std::string_view text);

// Strips leading and trailing characters up to 32 (spaces and control characters), as every
// entry is read before it is tested for emptiness.
[[nodiscard]] std::string_view TrimControls(std::string_view text);

}  // namespace kestrix
