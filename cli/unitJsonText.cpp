#include "cli/unitJsonText.h"

#include "support/unitTextConversion.h"

namespace kestrix {
namespace {

// Appends text up to the first byte that needs escaping or converting, and returns what is left
// from that byte on.
std::string_view AppendPlainRun(TSecretString& out, std::string_view text, bool singleByte)
{
    std::size_t plain = 0;
    while (plain < text.size()) {
        const auto code = static_cast<unsigned char>(text[plain]);
        if (code < 0x20 || code == '"' || code == '\\' || (singleByte && code >= 0x80)) {
            break;
        }
        ++plain;
    }
    out.append(text.data(), plain);
    return text.substr(plain);
}

void AppendEscaped(TSecretString& out, std::string_view text, bool singleByte)
{
    static constexpr char kHex[] = "0123456789abcdef";
    while (!(text = AppendPlainRun(out, text, singleByte)).empty()) {
        const char c = text.front();
        const auto code = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (code < 0x20) {
            out += "\\u00";
            out += kHex[code >> 4];
            out += kHex[code & 0x0F];
        } else {
            out += Cp1252CharToUtf8(c);
        }
        text.remove_prefix(1);
    }
}

}  // namespace

void AppendJsonString(TSecretString& out, std::string_view text)
{
    out += '"';
    AppendEscaped(out, text, false);
    out += '"';
}

void AppendJsonSingleByteText(TSecretString& out, std::string_view text)
{
    AppendEscaped(out, text, true);
}

}  // namespace kestrix
