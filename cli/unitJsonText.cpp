/*
 * Escapes text for a JSON string by appending each run of bytes that needs no escape in one piece,
 * with the escaped quotation mark, backslash or control byte written between runs;
 * AppendJsonString puts quotation marks around it.
 */
#include "cli/unitJsonText.h"

namespace kestrix {

void AppendJsonEscaped(TSecretString& out, std::string_view text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::size_t plain = 0;  // bytes from the start of text that need no escape
    for (std::size_t position = 0; position < text.size(); ++position) {
        const char c = text[position];
        const auto code = static_cast<unsigned char>(c);
        if (c != '"' && c != '\\' && code >= 0x20) {
            continue;
        }
        out.append(text.data() + plain, position - plain);
        plain = position + 1;
        if (code < 0x20) {
            out += "\\u00";
            out += kHex[code >> 4];
            out += kHex[code & 0x0F];
        } else {
            out += '\\';
            out += c;
        }
    }
    out.append(text.data() + plain, text.size() - plain);
}

void AppendJsonString(TSecretString& out, std::string_view text)
{
    out += '"';
    AppendJsonEscaped(out, text);
    out += '"';
}

}  // namespace kestrix
