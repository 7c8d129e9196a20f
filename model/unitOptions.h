#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kestrix {

// Stored form of a setting value: printable ASCII and DEL only, so any value fits on one line.
[[nodiscard]] std::string EncodeValue(std::string_view text);
// Reads the plain form the program writes and the older quoted form ("%...%").
[[nodiscard]] std::string DecodeValue(std::string_view stored);

// A larger settings file is not the program's and counts as missing. Room for the longest
// allowed characters, escaped, beside everything else.
inline constexpr std::int64_t kMaxOptionsFileSize = 256 * 1024;
// The allowed-characters text is a set of at most 256 distinct bytes; a stored text many times
// that long is no setting anybody made and would hold up start-up, so it is neither read nor
// written. The window refuses a longer text where it is typed.
inline constexpr std::size_t kMaxCharsLength = 65536;

class TOptionsError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The lines of the settings file, name=value, with values stored escaped. Names are matched
// without regard to letter case; of several lines with the same name the last one counts.
class TOptionsList
{
public:
    TOptionsList() = default;

    // Replaces all lines with those of the file, less a UTF-8 byte-order mark at its start;
    // throws TOptionsError when it cannot be read, leaving the lines as they were. Anything but a
    // regular file of at most kMaxOptionsFileSize bytes cannot be read (a FIFO is never opened, so
    // start-up never waits for one).
    void LoadFromFile(const std::filesystem::path& fileName);
    // Writes all lines, each ended by CR LF, through a complete new file that then replaces the
    // old one (see ReplaceFile), so a failed save leaves the previous file whole. Writes
    // nothing in place of anything but a regular file of this user, nor over one that could not
    // have been loaded (too large, unreadable), nor more than a load reads. Throws TOptionsError.
    void SaveToFile(const std::filesystem::path& fileName) const;

    // A line ends at CR, LF or CR LF; a zero byte ends the text.
    void SetText(std::string_view text);
    [[nodiscard]] std::string GetText() const;

    [[nodiscard]] int Count() const { return static_cast<int>(Lines.size()); }
    [[nodiscard]] const std::string& GetLine(int index) const { return Lines.at(index); }
    // Index of the last line with that name, or -1.
    [[nodiscard]] int IndexOfName(std::string_view name) const;

    // Empty when there is no such line.
    [[nodiscard]] std::string ReadString(std::string_view name) const;
    // Replaces the line with that name or appends one; an empty value removes the line.
    // The name holds no "=", line break or zero byte.
    void WriteString(std::string_view name, std::string_view value);
    // True only for exactly "TRUE".
    [[nodiscard]] bool ReadBool(std::string_view name) const;
    void WriteBool(std::string_view name, bool flag);

private:
    std::vector<std::string> Lines;
};

// The four remembered settings of the generate page, starting at the page's built-in values.
// Chars is single-byte text, the allowed-characters field's whole text.
struct TGenerateOptions
{
    static constexpr std::int32_t kMinLength = 3;
    static constexpr std::int32_t kMaxLength = 100;
    static constexpr std::int32_t kMinNumber = 1;
    static constexpr std::int32_t kMaxNumber = 1000;
    static constexpr std::string_view kDefaultChars =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
        "+/ `-=~!@#$%^&*()_{}[];:,.<>?\"|\\'\r\n";

    std::int32_t Length = 8;
    std::int32_t Number = 10;
    std::string Chars{kDefaultChars};
    bool Readable = false;
};

// The window's breach list: the path, in the file system's own bytes, of a breach corpus or
// filter that the check page looks passwords up in; no line for none. Older programs keep the
// line as one they do not know.
inline constexpr std::string_view kBreachListSetting = "BreachList";

// Start-up: loads the file into options and applies what it holds to settings, Length and
// Number limited to their ranges, a Chars longer than kMaxCharsLength ignored. The first
// failure ends the sequence; settings not yet reached keep their values. Never throws; false
// when it ended early.
bool LoadOptions(TOptionsList& options, const std::filesystem::path& fileName,
                 TGenerateOptions& settings) noexcept;
// Exit: writes the four settings into options and saves them; a Chars longer than
// kMaxCharsLength leaves the stored one as it was. When the whole would pass
// kMaxOptionsFileSize, lines other than the four settings and kBreachListSetting are left out,
// first ones first. Never
// throws; false when the file was not written.
bool SaveOptions(TOptionsList& options, const std::filesystem::path& fileName,
                 const TGenerateOptions& settings) noexcept;

}  // namespace kestrix
