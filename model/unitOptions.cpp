/*
 * Keeps a settings file as a list of name=value text lines and maps four generator settings onto
 * it. SetText and GetText turn the file's text into Lines and back, and GetText ends every line
 * with CR LF. Names match without regard to single-byte letter case, and the last line with a
 * given name is the one that counts. Values are stored escaped by EncodeValue and read through
 * DecodeValue, which also accepts a quoted form that EncodeValue never writes. LoadOptions and
 * SaveOptions use the TOptionsList passed in, so lines of the file that are not settings stay in
 * it and a later save writes them back, unless they are dropped to keep the text under the size
 * bound.
 */
#include "model/unitOptions.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <iterator>
#include <system_error>

#include "support/unitSafeFiles.h"

namespace kestrix {
namespace {

// Names of the setting lines; they are matched against the file without regard to letter case.
constexpr std::string_view kNameLength = "Length";
constexpr std::string_view kNameNumber = "Number";
constexpr std::string_view kNameChars = "Chars";
constexpr std::string_view kNameReadable = "Readable";
// ReadBool accepts exactly this text, case included; anything else reads as false, a missing line
// among them.
constexpr std::string_view kTrue = "TRUE";
constexpr std::string_view kFalse = "FALSE";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Stood for a zero byte in values of the quoted form.
constexpr std::string_view kZeroMarker = "=>\x01NULL\x01<=";

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Upper case of the single-byte code page: ASCII letters, the accented letters E0..FE except
// the division sign, and the four letters whose capitals sit in 8A..9F.
unsigned char UpperCaseCp1252(unsigned char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) {
        return static_cast<unsigned char>(c - 0x20);
    }
    // Example: 0xE9 becomes 0xC9 through the test above; the four cases here are the only other
    // bytes that change.
    switch (c) {
        case 0x9A:
        case 0x9C:
        case 0x9E:
            return static_cast<unsigned char>(c - 0x10);
        case 0xFF:
            return 0x9F;
        default:
            return c;
    }
}

bool SameName(std::string_view a, std::string_view b)
{
    // Lengths are compared first, then each byte through UpperCaseCp1252, so "length" and "LENGTH"
    // are the same name.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return UpperCaseCp1252(static_cast<unsigned char>(x)) ==
                      UpperCaseCp1252(static_cast<unsigned char>(y));
           });
}

// Value of an upper-case hexadecimal digit, or -1.
int PlainHexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Lower-case digits are read only in the quoted form; the plain form takes upper case alone, which
// is what EncodeValue writes.
int AnyCaseHexValue(char c)
{
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return PlainHexValue(c);
}

std::string DecodePlain(std::string_view stored)
{
    std::string result;
    result.reserve(stored.size());
    std::size_t i = 0;
    while (i < stored.size()) {
        const char c = stored[i];
        if (c != '%') {
            result += c;
            ++i;
            continue;
        }
        // A '%' not followed by an upper-case hex digit is kept as a literal, and only the '%' is
        // consumed.
        const int high = i + 1 < stored.size() ? PlainHexValue(stored[i + 1]) : -1;
        if (high < 0) {
            result += '%';
            ++i;
            continue;
        }
        // Example: "%41" yields "A", while "%4a" comes out as "%4a" unchanged, because 'a' is not
        // a plain digit.
        const int low = i + 2 < stored.size() ? PlainHexValue(stored[i + 2]) : -1;
        if (low < 0) {
            // An unfinished escape is kept as written, digit included.
            result += '%';
            result += stored[i + 1];
            i += 2;
            continue;
        }
        result += static_cast<char>(high * 16 + low);
        i += 3;
    }
    return result;
}

std::string DecodeQuoted(std::string_view stored)
{
    // The first and last '%' are dropped, so a lone "%" decodes to an empty string.
    const std::string_view inner =
        stored.size() >= 2 ? stored.substr(1, stored.size() - 2) : std::string_view{};
    std::string decoded;
    decoded.reserve(inner.size());
    std::size_t i = 0;
    while (i < inner.size()) {
        const char c = inner[i];
        if (c != '%') {
            decoded += c;
            ++i;
        } else if (i + 1 < inner.size() && inner[i + 1] == '%') {
            decoded += '%';
            i += 2;
        } else if (i + 2 < inner.size() && AnyCaseHexValue(inner[i + 1]) >= 0 &&
                   AnyCaseHexValue(inner[i + 2]) >= 0) {
            decoded += static_cast<char>(AnyCaseHexValue(inner[i + 1]) * 16 +
                                         AnyCaseHexValue(inner[i + 2]));
            i += 3;
        } else {
            decoded += '%';
            ++i;
        }
    }
    // This runs as a second pass, so a zero marker that is partly spelled with escapes still
    // becomes a zero byte.
    std::string result;
    result.reserve(decoded.size());
    for (std::size_t at = 0; at < decoded.size();) {
        if (std::string_view(decoded).substr(at, kZeroMarker.size()) == kZeroMarker) {
            result += '\0';
            at += kZeroMarker.size();
        } else {
            result += decoded[at++];
        }
    }
    return result;
}

// A whole decimal number with an optional sign, or the fallback.
std::int32_t ParseInteger(std::string_view text, std::int32_t fallback)
{
    // from_chars accepts a leading '-' but not '+', so a '+' is stripped here and "+-5" is
    // refused. Example: "+12" gives 12, while " 12", "12x" and out-of-range text give the
    // fallback.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') {
            return fallback;
        }
    }
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
        return fallback;
    }
    return value;
}

}  // namespace

std::string EncodeValue(std::string_view text)
{
    std::string result;
    result.reserve(text.size() * 3);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Printable ASCII and 0x7F pass through; every other byte, '%' included as %25, becomes
        // %hh in upper case. The output therefore never ends with '%' and always decodes through
        // the plain form.
        if (byte >= 0x20 && byte <= 0x7F && byte != '%') {
            result += c;
        } else {
            result += '%';
            result += kHexDigits[byte >> 4];
            result += kHexDigits[byte & 0x0F];
        }
    }
    return result;
}

std::string DecodeValue(std::string_view stored)
{
    // A value is taken as the quoted form only when it both starts and ends with '%'.
    if (!stored.empty() && stored.front() == '%' && stored.back() == '%') {
        return DecodeQuoted(stored);
    }
    return DecodePlain(stored);
}

void TOptionsList::LoadFromFile(const std::filesystem::path& fileName)
{
    std::string text;
    try {
        // The read is bounded by kMaxOptionsFileSize, the same bound that SaveToFile enforces.
        text = ReadRegularFile(fileName, kMaxOptionsFileSize);
    } catch (const TSafeFileError& failure) {
        throw TOptionsError(std::string("Cannot read the options file: ") + failure.what());
    }
    // Editors that save "UTF-8 with BOM" put it before the first name, which would then match
    // no setting.
    if (text.starts_with(kByteOrderMark)) {
        text.erase(0, kByteOrderMark.size());
    }
    SetText(text);
}

void TOptionsList::SaveToFile(const std::filesystem::path& fileName) const
{
    const std::string text = GetText();
    // Only what a load can read back is written, and a file that a load could not have read
    // (too large, or unreadable) holds lines this list never saw: it is left as it is.
    if (text.size() > static_cast<std::size_t>(kMaxOptionsFileSize)) {
        throw TOptionsError("Cannot write the options file: it could not be read back");
    }
    try {
        ReplaceFile(fileName, text, TFileAccess::KeepExisting, kMaxOptionsFileSize);
    } catch (const TSafeFileError& failure) {
        throw TOptionsError(std::string("Cannot write the options file: ") + failure.what());
    }
}

void TOptionsList::SetText(std::string_view text)
{
    // Everything from the first zero byte onward is ignored.
    if (const std::size_t zero = text.find('\0'); zero != std::string_view::npos) {
        text = text.substr(0, zero);
    }
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        // CR, LF and CR LF each end a line, LF CR counts as two breaks, and a final break adds no
        // empty line. Example: "a", CR LF, CR LF, "b" gives the lines "a", "" and "b".
        const std::size_t end = std::min(text.find_first_of("\r\n", at), text.size());
        lines.emplace_back(text.substr(at, end - at));
        at = end;
        if (at < text.size() && text[at] == '\r') {
            ++at;
        }
        if (at < text.size() && text[at] == '\n') {
            ++at;
        }
    }
    // The old lines are replaced only after all the new ones have been split.
    Lines = std::move(lines);
}

std::string TOptionsList::GetText() const
{
    std::string text;
    for (const std::string& line : Lines) {
        text += line;
        // Each line costs its length plus two bytes, which is the figure MakeRoomForSettings
        // subtracts per dropped line.
        text += "\r\n";
    }
    return text;
}

int TOptionsList::IndexOfName(std::string_view name) const
{
    // The search runs from the last line back, so among duplicate names the last one wins. The
    // name is the text before the first '=', and lines without '=' never match.
    for (int index = Count() - 1; index >= 0; --index) {
        const std::string_view line = Lines[index];
        const std::size_t equals = line.find('=');
        if (equals != std::string_view::npos && SameName(line.substr(0, equals), name)) {
            return index;
        }
    }
    return -1;
}

std::string TOptionsList::ReadString(std::string_view name) const
{
    const int index = IndexOfName(name);
    if (index < 0) {
        return {};
    }
    const std::string_view line = Lines[index];
    // The value is everything after the first '=', so it may itself contain '='; a missing name
    // reads as an empty string.
    return DecodeValue(line.substr(line.find('=') + 1));
}

void TOptionsList::WriteString(std::string_view name, std::string_view value)
{
    // This is checked only in debug builds: a name holding '=' or a line break would split or
    // misread the stored line.
    assert(name.find_first_of(std::string_view("=\r\n\0", 4)) == std::string_view::npos);
    const std::string encoded = EncodeValue(value);
    const int index = IndexOfName(name);
    // An empty value is stored by removing the line. Only the last line with that name goes, so an
    // earlier duplicate becomes the one that is read.
    if (encoded.empty()) {
        if (index >= 0) {
            Lines.erase(Lines.begin() + index);
        }
        return;
    }
    std::string line;
    line.reserve(name.size() + 1 + encoded.size());
    line.append(name).append("=").append(encoded);
    // An existing line is replaced where it stands, now spelled with the name exactly as given; a
    // new line goes at the end.
    if (index >= 0) {
        Lines[index] = std::move(line);
    } else {
        Lines.push_back(std::move(line));
    }
}

bool TOptionsList::ReadBool(std::string_view name) const
{
    return ReadString(name) == kTrue;
}

void TOptionsList::WriteBool(std::string_view name, bool flag)
{
    WriteString(name, flag ? kTrue : kFalse);
}

namespace {

// A file near the bound grows past it when the settings grow or its bare LF breaks become
// CR LF, and would then never be saved again: the settings take precedence over the
// other lines, which go from the first on until the whole fits.
void MakeRoomForSettings(TOptionsList& options)
{
    const std::string text = options.GetText();
    if (text.size() <= static_cast<std::size_t>(kMaxOptionsFileSize)) {
        return;
    }
    // Example: with a bound of 100 and text of 130 the excess is 30. Non-setting lines of 18, 5
    // and 20 bytes (plus CR LF each) bring it to 10, 3 and 0, and all later lines stay.
    std::size_t excess = text.size() - static_cast<std::size_t>(kMaxOptionsFileSize);
    // A missing setting gives -1, which matches no index. Setting lines are never dropped, so if
    // they alone exceed the bound, SaveToFile still refuses.
    const int settings[] = {options.IndexOfName(kNameLength), options.IndexOfName(kNameNumber),
                            options.IndexOfName(kNameChars), options.IndexOfName(kNameReadable),
                            options.IndexOfName(kBreachListSetting)};
    std::string kept;
    kept.reserve(text.size() - excess);
    for (int index = 0; index < options.Count(); ++index) {
        const std::string& line = options.GetLine(index);
        if (excess > 0 &&
            std::find(std::begin(settings), std::end(settings), index) == std::end(settings)) {
            // min keeps the unsigned count from wrapping below zero.
            excess -= std::min(excess, line.size() + 2);
            continue;
        }
        kept.append(line).append("\r\n");
    }
    options.SetText(kept);
}

}  // namespace

bool LoadOptions(TOptionsList& options, const std::filesystem::path& fileName,
                 TGenerateOptions& settings) noexcept
{
    try {
        // If this read fails, settings is left untouched, since nothing is assigned before it.
        options.LoadFromFile(fileName);
        // Missing or unparsable values fall back to 8 and 10 before clamping. A number in the file
        // that is out of range is pulled to the nearest bound rather than replaced by the default.
        settings.Length = std::clamp(ParseInteger(options.ReadString(kNameLength), 8),
                                     TGenerateOptions::kMinLength, TGenerateOptions::kMaxLength);
        settings.Number = std::clamp(ParseInteger(options.ReadString(kNameNumber), 10),
                                     TGenerateOptions::kMinNumber, TGenerateOptions::kMaxNumber);
        // Chars keeps its current value when the line is missing, empty or longer than
        // kMaxCharsLength. Readable is always overwritten and becomes false when its line is
        // missing.
        if (std::string chars = options.ReadString(kNameChars);
            !chars.empty() && chars.size() <= kMaxCharsLength) {
            settings.Chars = std::move(chars);
        }
        settings.Readable = options.ReadBool(kNameReadable);
        return true;
    } catch (...) {
        return false;  // settings are a convenience: the page keeps what it has
    }
}

bool SaveOptions(TOptionsList& options, const std::filesystem::path& fileName,
                 const TGenerateOptions& settings) noexcept
{
    try {
        options.WriteString(kNameLength, std::to_string(settings.Length));
        options.WriteString(kNameNumber, std::to_string(settings.Number));
        // Overlong Chars is not written, so any line already in the list is saved unchanged; empty
        // Chars removes the line.
        if (settings.Chars.size() <= kMaxCharsLength) {
            options.WriteString(kNameChars, settings.Chars);
        }
        options.WriteBool(kNameReadable, settings.Readable);
        // Trimming comes after the writes, so the new settings count toward the size that
        // SaveToFile checks.
        MakeRoomForSettings(options);
        options.SaveToFile(fileName);
        return true;
    } catch (...) {
        return false;  // losing one run's settings must not stop the program from closing
    }
}

}  // namespace kestrix
