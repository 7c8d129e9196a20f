/*
 * Converts text between UTF-8 and the single-byte form through one table, kHighControls, which
 * gives code points for bytes 80 to 9F hex, while every other byte is its own code point.
 * ToCodePoint and ToByte apply that table in the two directions, and kUtf8Forms holds the UTF-8
 * form of each byte, worked out from it at compile time. The way from UTF-8 and ShowableText both
 * walk the text one sequence at a time with DecodeUtf8, and take a length of 0 as one stray byte.
 * ActsInsteadOfShowing decides which characters a message names by code point alone.
 */
#include "support/unitTextConversion.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace kestrix {
namespace {

// Code points of bytes 80 to 9F hex; the undefined ones keep their own value.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Also what ToByte returns on failure, so a caller tells a real "?" from a failed one by looking
// at the code point as well.
constexpr char kNoForm = '?';

constexpr char32_t ToCodePoint(unsigned char byte)
{
    // Only bytes 80 to 9F are looked up; E9 hex, for one, comes back as code point E9.
    return byte >= 0x80 && byte <= 0x9F ? kHighControls[byte - 0x80] : byte;
}

char ToByte(char32_t codePoint)
{
    // Below 80 and from A0 to FF a code point is its own byte. Anything else is searched for in
    // the table, which also finds the undefined bytes, since they map to themselves: U+0081 is at
    // index 1 and gives byte 81.
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
        return static_cast<char>(codePoint);
    }
    for (std::size_t index = 0; index < kHighControls.size(); ++index) {
        if (kHighControls[index] == codePoint) {
            return static_cast<char>(0x80 + index);
        }
    }
    // Every code point above FF that is not in the table ends here.
    return kNoForm;
}

void AppendUtf8(std::string& out, char32_t codePoint)
{
    // The branch follows the number of bits: up to 7 take one byte, up to 11 two, up to 16 three,
    // the rest four. U+03B1 has 10 bits and gives CE B1.
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// The UTF-8 form of every byte, made at compile time, so that a text converts in one pass
// without decoding anything.
struct TUtf8Form
{
    // Three bytes are enough, because every code point in the table is below 10000 hex; Length
    // says how many of them are used, from 1 to 3.
    std::array<char, 3> Bytes;
    std::uint8_t Length;
};

// The same encoding as AppendUtf8, without the four-byte branch. Byte 41 gets length 1; E9 hex
// gets C3 A9.
constexpr std::array<TUtf8Form, 256> kUtf8Forms = [] {
    std::array<TUtf8Form, 256> forms{};
    for (std::size_t byte = 0; byte < forms.size(); ++byte) {
        const char32_t codePoint = ToCodePoint(static_cast<unsigned char>(byte));
        TUtf8Form& form = forms[byte];
        if (codePoint < 0x80) {
            form = {{static_cast<char>(codePoint)}, 1};
        } else if (codePoint < 0x800) {
            form = {{static_cast<char>(0xC0 | (codePoint >> 6)),
                     static_cast<char>(0x80 | (codePoint & 0x3F))},
                    2};
        } else {
            form = {{static_cast<char>(0xE0 | (codePoint >> 12)),
                     static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)),
                     static_cast<char>(0x80 | (codePoint & 0x3F))},
                    3};
        }
    }
    return forms;
}();

// Where the first byte of 80 hex or above is, looked for eight bytes at a time.
std::string_view::const_iterator FindFirstHigh(std::string_view text)
{
    constexpr std::uint64_t kHighBits = 0x8080808080808080U;
    std::size_t position = 0;
    // memcpy reads the eight bytes at any alignment. A word with any top bit set ends the loop at
    // its start, and find_if then picks out the byte, checking the last bytes that make no full
    // word too. With 10 ASCII bytes, the word at 0 is clean, position becomes 8, the loop stops
    // because 16 > 10, and find_if checks bytes 8 and 9.
    for (std::uint64_t eight = 0; position + sizeof eight <= text.size();
         position += sizeof eight) {
        std::memcpy(&eight, text.data() + position, sizeof eight);
        if ((eight & kHighBits) != 0) {
            break;
        }
    }
    return std::find_if(text.begin() + static_cast<std::ptrdiff_t>(position), text.end(),
                        [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

template <typename TString>
void AppendAsUtf8(TString& out, std::string_view text)
{
    // Findings and most passwords are plain ASCII, the same bytes in both forms: one copy.
    const auto firstHigh = FindFirstHigh(text);
    // The ASCII run goes in with one append. From the first high byte on, each byte, ASCII or not,
    // is looked up in kUtf8Forms.
    out.append(text.begin(), firstHigh);
    for (auto c = firstHigh; c != text.end(); ++c) {
        const TUtf8Form& form = kUtf8Forms[static_cast<unsigned char>(*c)];
        out.append(form.Bytes.data(), form.Length);
    }
}

// Decodes one well-formed sequence at the start of text (no overlong forms, no surrogates,
// nothing above 10FFFF hex); returns its length, or 0 when the first byte starts none.
std::size_t DecodeUtf8(std::string_view text, char32_t& codePoint)
{
    // Callers must pass text that is not empty; both of them call only while it is not.
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    // C0 and C1 are refused as lead bytes because they could only start overlong forms, and F5 and
    // above would go past 10FFFF. Continuation bytes, 80 to BF, also end up returning 0.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        minimum = 0x80;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        minimum = 0x800;
        codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        minimum = 0x10000;
        codePoint = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence cut short by the end of the text counts as one stray lead byte, and the caller
    // starts again at the next byte.
    if (text.size() < length) {
        return 0;
    }
    for (std::size_t index = 1; index < length; ++index) {
        const auto next = static_cast<unsigned char>(text[index]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // minimum turns away overlong forms: E0 80 80 decodes to 0, which is below 800, so it is
    // refused.
    if (codePoint < minimum || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return 0;
    }
    return length;
}

// Characters that do not show as themselves: controls, which a terminal obeys (9B hex opens a
// command as ESC [ does), format characters, which reorder or join the text around them
// (202E turns it around), and characters that show as nothing or as a blank.
bool ActsInsteadOfShowing(char32_t c)
{
    struct TRange
    {
        char32_t First;
        char32_t Last;
    };
    // A straight scan of 30 ranges. 20 hex, the ordinary space, is in none of them, but A0 and
    // 3000 are.
    static constexpr TRange kRanges[] = {
        {0x0000, 0x001F},   {0x007F, 0x009F},   {0x00A0, 0x00A0},   {0x00AD, 0x00AD},
        {0x034F, 0x034F},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},
        {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x115F, 0x1160},
        {0x1680, 0x1680},   {0x17B4, 0x17B5},   {0x180B, 0x180F},   {0x2000, 0x200F},
        {0x2028, 0x202F},   {0x205F, 0x206F},   {0x3000, 0x3000},   {0x3164, 0x3164},
        {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},   {0xFFF0, 0xFFFB},
        {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3},
        {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
    };
    return std::any_of(std::begin(kRanges), std::end(kRanges),
                       [c](const TRange& range) { return c >= range.First && c <= range.Last; });
}

std::string CodePointName(char32_t codePoint)
{
    char name[16];
    // At least four hex digits: 1F becomes U+001F and 10FFFF becomes U+10FFFF, which fits in the
    // 16 bytes.
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(codePoint));
    return name;
}

}  // namespace

TSingleByteConversion ConvertUtf8ToCp1252(std::string_view text)
{
    TSingleByteConversion result;
    // The output is never longer than the input, since each sequence or stray byte gives exactly
    // one byte.
    result.Text.reserve(text.size());
    while (!text.empty()) {
        char32_t codePoint = 0;
        const std::size_t length = DecodeUtf8(text, codePoint);
        if (length == 0) {
            result.Text += kNoForm;  // one for each stray byte; the next one starts afresh
            result.Malformed = true;
            text.remove_prefix(1);
            continue;
        }
        const char byte = ToByte(codePoint);
        if (byte == kNoForm && codePoint != static_cast<char32_t>(kNoForm)) {
            if (result.Unconvertible.find(codePoint) == std::u32string::npos) {
                result.Unconvertible += codePoint;
            }
        }
        // Appended even when the conversion fails, so Text holds one byte per character.
        result.Text += byte;
        text.remove_prefix(length);
    }
    return result;
}

std::string CodePointToUtf8(char32_t codePoint)
{
    std::string result;
    AppendUtf8(result, codePoint);
    return result;
}

std::string Utf8ToCp1252(std::string_view text)
{
    return ConvertUtf8ToCp1252(text).Text;
}

std::string Cp1252ToUtf8(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    // The reserve covers all-ASCII text; each high byte adds up to two bytes more, and the string
    // may grow.
    AppendAsUtf8(result, text);
    return result;
}

void AppendCp1252AsUtf8(TSecretString& out, std::string_view text)
{
    AppendAsUtf8(out, text);
}

std::string NameCharacters(std::u32string_view characters)
{
    std::string names;
    for (const char32_t character : characters) {
        if (!names.empty()) {
            names += ", ";
        }
        // These would act instead of showing, so only the code point goes in: U+202E stays
        // "U+202E", while α becomes "α" (U+03B1), quoted.
        if (ActsInsteadOfShowing(character)) {
            names += CodePointName(character);
            continue;
        }
        names += '"';
        AppendUtf8(names, character);
        names += "\" (";
        names += CodePointName(character);
        names += ')';
    }
    return names;
}

std::string ShowableText(std::string_view text)
{
    std::string shown;
    shown.reserve(text.size());
    while (!text.empty()) {
        char32_t codePoint = 0;
        const std::size_t length = DecodeUtf8(text, codePoint);
        if (length == 0) {
            char name[8];
            // Eight bytes hold "<0xFF>" and its terminator.
            std::snprintf(name, sizeof name, "<0x%02X>", static_cast<unsigned char>(text[0]));
            shown += name;
            text.remove_prefix(1);
            continue;
        }
        if (ActsInsteadOfShowing(codePoint)) {
            // C2 9B decodes to 9B and shows as <U+009B>; any other character is copied as its own
            // bytes.
            shown += '<' + CodePointName(codePoint) + '>';
        } else {
            shown.append(text.substr(0, length));
        }
        text.remove_prefix(length);
    }
    return shown;
}

std::string_view TrimControls(std::string_view text)
{
    // Only bytes up to 20 hex are trimmed. Every byte of a longer UTF-8 sequence is 80 or above,
    // so a trailing no-break space stays.
    const auto isControl = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    while (!text.empty() && isControl(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isControl(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace kestrix
