#include "engine/unitBreachCorpus.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <numeric>
#include <span>
#include <utility>
#include <vector>

namespace kestrix {

namespace {

constexpr std::size_t kHashDigits = 40;
constexpr std::size_t kPrefixDigits = 5;
constexpr std::size_t kSuffixDigits = kHashDigits - kPrefixDigits;
constexpr std::uint32_t kRangeCount = 1U << (4 * kPrefixDigits);
// 40 digits, a colon, a count of at most 20 digits and CR LF: a longer stretch without a line
// feed is no line of a breach list.
constexpr std::size_t kMaxLineBytes = 128;
// Below this many bytes a few lines are read in turn: another guess would cost as much.
constexpr std::size_t kScanBytes = 256;
// Guesses from the spread of the hashes before the search falls back to halving: uniform
// hashes need three or four, so more means the file is not spread as hashes are.
constexpr int kInterpolationProbes = 6;
// A range file holds about a thousand lines; anything far larger is not one.
constexpr off_t kMaxRangeFileBytes = 64 << 20;
// Progress is told, and the pages read let go, every so many bytes of a single file.
constexpr std::size_t kReleaseBytes = 64 << 20;
// Bytes of a line in a real corpus, on average: the hash (or its suffix), a count of two or
// three digits and CR LF.
constexpr std::uint64_t kFileLineBytes = 44;
constexpr std::uint64_t kRangeLineBytes = 39;
constexpr std::uint32_t kProgressRanges = 1 << 12;

using TNibbles = std::array<std::uint8_t, kHashDigits>;

int DigitValue(char digit) noexcept
{
    if (digit >= '0' && digit <= '9') {
        return digit - '0';
    }
    if (digit >= 'A' && digit <= 'F') {
        return digit - 'A' + 10;
    }
    if (digit >= 'a' && digit <= 'f') {
        return digit - 'a' + 10;
    }
    return -1;
}

TNibbles ToNibbles(const TSha1Digest& hash) noexcept
{
    TNibbles nibbles{};
    for (std::size_t index = 0; index < hash.size(); ++index) {
        nibbles[2 * index] = static_cast<std::uint8_t>(hash[index] >> 4);
        nibbles[2 * index + 1] = static_cast<std::uint8_t>(hash[index] & 0x0F);
    }
    return nibbles;
}

struct TLine
{
    const char* Digits = nullptr;
    std::uint64_t Count = 0;
    std::size_t End = 0;  // the start of the next line, or the end of the text
};

enum class TLineFault
{
    None,
    Malformed,
    Truncated,  // the text ends inside the line
};

// Where a search may start: the end of a line that sorts before what is looked for.
struct TLowerBound
{
    std::size_t Start = 0;
    const char* Line = nullptr;  // that line's digits; none at the start of the text
    double Key = 0;              // their leading 64 bits
};

// Text of "DIGITS:COUNT" lines ordered by their digits, searched without reading it whole.
class TSortedLines final
{
public:
    // subject names the file in messages ("The breach list /x"); both outlive the object.
    TSortedLines(std::string_view text, std::size_t digits, const std::string& subject)
        : Text(text), Digits(digits), Subject(subject)
    {
    }

    // Refuses an empty text, a first line of another form and a broken last line: cheap, and
    // a list cut short by a failed download is told at once rather than at the lookup that
    // happens to reach its end.
    void CheckEnds() const
    {
        if (Text.empty()) {
            throw TBreachListError(Subject + " is empty.");
        }
        TLine first;
        if (Parse(0, first) != TLineFault::None) {
            throw TBreachListError(Subject + " is not a breach list: its first line is not " +
                                   (Digits == kHashDigits ? "a SHA-1 hash" : "a hash suffix") +
                                   " and a count.");
        }
        std::size_t end = Text.size();
        if (Text[end - 1] == '\n') {
            --end;
        }
        (void)ParseAt(LineStart(end, 0));
    }

    // The count of the line holding target (Digits values), or nothing. from is a line known
    // to sort before target, or the start of the text; it is moved on to the last line found
    // to sort before target, so that the next search, for a target no smaller, starts there.
    [[nodiscard]] std::optional<std::uint64_t> Find(const std::uint8_t* target,
                                                    TLowerBound& from) const
    {
        std::size_t high = Text.size();
        // The lines just outside [from, high): a line inside that does not sort between them
        // shows a list out of order.
        const char* highLine = nullptr;
        double highKey = 0x1p64;
        const double key = KeyOf(target);
        for (int probe = 0; from.Start < high; ++probe) {
            if (high - from.Start <= kScanBytes) {
                return Scan(high, target, from);
            }
            const std::size_t low = from.Start;
            std::size_t guess = low + (high - low) / 2;
            if (probe < kInterpolationProbes && highKey > from.Key) {
                const double share = std::clamp((key - from.Key) / (highKey - from.Key), 0.0, 1.0);
                guess = low + static_cast<std::size_t>(share * static_cast<double>(high - low));
            }
            const std::size_t start = LineStart(std::min(guess, high - 1), low);
            const TLine line = ParseAt(start);
            if ((from.Line != nullptr && CompareLines(from.Line, line.Digits) > 0) ||
                (highLine != nullptr && CompareLines(line.Digits, highLine) > 0)) {
                throw TBreachListError(Subject + " is not ordered by hash.");
            }
            const int order = Compare(line.Digits, target);
            if (order == 0) {
                return Counted(line);
            }
            if (order < 0) {
                from = {line.End, line.Digits, KeyOf(line.Digits)};
            } else {
                high = start;
                highLine = line.Digits;
                highKey = KeyOf(line.Digits);
            }
        }
        return std::nullopt;
    }

    [[nodiscard]] std::optional<std::uint64_t> Find(const std::uint8_t* target) const
    {
        TLowerBound from;
        return Find(target, from);
    }

    // Every line in order, each checked.
    template <typename TOnLine>
    void ForEach(TOnLine&& onLine) const
    {
        for (std::size_t start = 0; start < Text.size();) {
            const TLine line = ParseAt(start);
            onLine(line, start);
            start = line.End;
        }
    }

private:
    std::optional<std::uint64_t> Scan(std::size_t end, const std::uint8_t* target,
                                      TLowerBound& from) const
    {
        while (from.Start < end) {
            const TLine line = ParseAt(from.Start);
            if (from.Line != nullptr && CompareLines(from.Line, line.Digits) > 0) {
                throw TBreachListError(Subject + " is not ordered by hash.");
            }
            const int order = Compare(line.Digits, target);
            if (order == 0) {
                return Counted(line);
            }
            if (order > 0) {
                break;
            }
            from = {line.End, line.Digits, KeyOf(line.Digits)};
        }
        return std::nullopt;
    }

    // A count of 0 pads a range so that its size tells nothing: no entry.
    static std::optional<std::uint64_t> Counted(const TLine& line)
    {
        return line.Count == 0 ? std::nullopt : std::optional<std::uint64_t>(line.Count);
    }

    TLineFault Parse(std::size_t start, TLine& line) const noexcept
    {
        const char* const end = Text.data() + Text.size();
        const char* digits = Text.data() + start;
        const auto fault = [&] {
            const std::size_t left = static_cast<std::size_t>(end - digits);
            const bool lineFeed =
                std::memchr(digits, '\n', std::min(left, kMaxLineBytes)) != nullptr;
            return !lineFeed && left <= kMaxLineBytes ? TLineFault::Truncated
                                                      : TLineFault::Malformed;
        };
        if (static_cast<std::size_t>(end - digits) <= Digits) {
            return fault();
        }
        for (std::size_t index = 0; index < Digits; ++index) {
            if (DigitValue(digits[index]) < 0) {
                return fault();
            }
        }
        const char* next = digits + Digits;
        if (*next++ != ':') {
            return fault();
        }
        std::uint64_t count = 0;
        const char* const countStart = next;
        for (; next != end && *next >= '0' && *next <= '9'; ++next) {
            const auto value = static_cast<std::uint64_t>(*next - '0');
            if (count > (std::numeric_limits<std::uint64_t>::max() - value) / 10) {
                return TLineFault::Malformed;
            }
            count = count * 10 + value;
        }
        if (next == countStart) {
            return fault();
        }
        if (next != end && *next == '\r') {
            ++next;
        }
        if (next != end) {
            if (*next != '\n') {
                return fault();
            }
            ++next;
        }
        line = {digits, count, static_cast<std::size_t>(next - Text.data())};
        return TLineFault::None;
    }

    TLine ParseAt(std::size_t start) const
    {
        TLine line;
        switch (Parse(start, line)) {
            case TLineFault::None:
                return line;
            case TLineFault::Truncated:
                throw TBreachListError(Subject + " is truncated: its last line is incomplete.");
            case TLineFault::Malformed:
                break;
        }
        throw TBreachListError(Subject + " has a malformed line at byte " + std::to_string(start) +
                               ".");
    }

    // The start of the line holding position, not before low (itself a line start).
    std::size_t LineStart(std::size_t position, std::size_t low) const
    {
        const std::size_t limit = position - std::min(position - low, kMaxLineBytes);
        while (position > low && Text[position - 1] != '\n') {
            if (position == limit) {
                throw TBreachListError(Subject + " has a malformed line at byte " +
                                       std::to_string(position) + ".");
            }
            --position;
        }
        return position;
    }

    int Compare(const char* digits, const std::uint8_t* target) const noexcept
    {
        for (std::size_t index = 0; index < Digits; ++index) {
            const int value = DigitValue(digits[index]);
            if (value != target[index]) {
                return value < target[index] ? -1 : 1;
            }
        }
        return 0;
    }

    int CompareLines(const char* first, const char* second) const noexcept
    {
        for (std::size_t index = 0; index < Digits; ++index) {
            const int one = DigitValue(first[index]);
            const int other = DigitValue(second[index]);
            if (one != other) {
                return one < other ? -1 : 1;
            }
        }
        return 0;
    }

    // The leading 64 bits, where the guess of a line's place is made.
    static double KeyOf(const char* digits) noexcept
    {
        std::uint64_t key = 0;
        for (std::size_t index = 0; index < 16; ++index) {
            key = key << 4 | static_cast<std::uint64_t>(DigitValue(digits[index]));
        }
        return static_cast<double>(key);
    }

    static double KeyOf(const std::uint8_t* nibbles) noexcept
    {
        std::uint64_t key = 0;
        for (std::size_t index = 0; index < 16; ++index) {
            key = key << 4 | nibbles[index];
        }
        return static_cast<double>(key);
    }

    std::string_view Text;
    std::size_t Digits;
    const std::string& Subject;
};

std::optional<TLeak> Found(const std::optional<std::uint64_t>& count)
{
    if (count) {
        return TLeak{TLeakSource::Corpus, count, {}};
    }
    return std::nullopt;
}

class TBreachFile final : public TBreachList
{
public:
    TBreachFile(TReadDescriptor file, const std::string& path)
        : Subject("The breach list " + path),
          Mapping(std::move(file), "the breach list", path, TMappedAccess::Random),
          Lines(Mapping.Bytes(), kHashDigits, Subject)
    {
        Lines.CheckEnds();
    }

    std::optional<TLeak> Find(const TSha1Digest& hash) const override
    {
        return Found(Lines.Find(ToNibbles(hash).data()));
    }

    // In order of hash, each search starting where the last one ended: the guesses then
    // land a few lines from the line sought, and the pages read lie in order, where one
    // lookup alone guesses across the whole file.
    void FindEach(std::span<const TSha1Digest> hashes,
                  std::span<std::optional<TLeak>> found) const override
    {
        std::vector<std::uint32_t> order(hashes.size());
        std::iota(order.begin(), order.end(), 0U);
        std::sort(order.begin(), order.end(), [&](std::uint32_t one, std::uint32_t other) {
            return hashes[one] < hashes[other];
        });
        TLowerBound from;
        for (const std::uint32_t index : order) {
            found[index] = Found(Lines.Find(ToNibbles(hashes[index]).data(), from));
        }
    }

private:
    const std::string Subject;
    const TMappedFile Mapping;
    const TSortedLines Lines;
};

std::string ReadWhole(const TReadDescriptor& file, const std::string& path)
{
    struct stat status
    {
    };
    if (::fstat(file.Get(), &status) != 0) {
        throw TBreachListError("Cannot read the range file " + path + ": " + std::strerror(errno));
    }
    if (!S_ISREG(status.st_mode)) {
        throw TBreachListError("Cannot read the range file " + path + ": not a regular file");
    }
    if (status.st_size > kMaxRangeFileBytes) {
        throw TBreachListError("The range file " + path + " is too large for a range file.");
    }
    std::string text(static_cast<std::size_t>(status.st_size), '\0');
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t count =
            ::pread(file.Get(), text.data() + done, text.size() - done, static_cast<off_t>(done));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            throw TBreachListError("Cannot read the range file " + path + ": " +
                                   std::strerror(errno));
        }
        if (count == 0) {
            text.resize(done);  // cut short while read: its last line tells
            break;
        }
        done += static_cast<std::size_t>(count);
    }
    return text;
}

bool IsRangeName(const char* name) noexcept
{
    return std::strlen(name) == kPrefixDigits + 4 &&
           std::all_of(name, name + kPrefixDigits, [](char c) { return DigitValue(c) >= 0; }) &&
           std::strcmp(name + kPrefixDigits, ".txt") == 0;
}

class TBreachRanges final : public TBreachList
{
public:
    TBreachRanges(TReadDescriptor folder, const std::string& path)
        : Folder(std::move(folder)), Path(path)
    {
        // Only the case of the names is looked for: a full download holds a million files.
        const int copy = ::dup(Folder.Get());
        DIR* entries = copy < 0 ? nullptr : ::fdopendir(copy);
        if (entries == nullptr) {
            const int error = errno;
            if (copy >= 0) {
                ::close(copy);
            }
            throw TBreachListError("Cannot read the folder " + path + ": " + std::strerror(error));
        }
        bool ranges = false;
        while (const dirent* entry = ::readdir(entries)) {
            if (!IsRangeName(entry->d_name)) {
                continue;
            }
            ranges = true;
            const auto letter = std::find_if(entry->d_name, entry->d_name + kPrefixDigits,
                                             [](char c) { return DigitValue(c) >= 10; });
            if (letter != entry->d_name + kPrefixDigits) {
                LowerCase = *letter >= 'a';
                break;
            }
        }
        ::closedir(entries);
        if (!ranges) {
            throw TBreachListError("The folder " + path +
                                   " is not a breach list: it holds no range files such as "
                                   "00000.txt.");
        }
    }

    std::optional<TLeak> Find(const TSha1Digest& hash) const override
    {
        const TNibbles nibbles = ToNibbles(hash);
        std::uint32_t prefix = 0;
        for (std::size_t index = 0; index < kPrefixDigits; ++index) {
            prefix = prefix << 4 | nibbles[index];
        }
        std::string path;
        const std::string text = ReadRange(prefix, path);
        const std::string subject = "The range file " + path;
        const TSortedLines lines(text, kSuffixDigits, subject);
        lines.CheckEnds();
        return Found(lines.Find(nibbles.data() + kPrefixDigits));
    }

    // The whole range file of a five-digit prefix; path is set to its path for messages.
    std::string ReadRange(std::uint32_t prefix, std::string& path) const
    {
        std::string name;
        for (int shift = 4 * static_cast<int>(kPrefixDigits - 1); shift >= 0; shift -= 4) {
            name += (LowerCase ? "0123456789abcdef" : "0123456789ABCDEF")[(prefix >> shift) & 0xF];
        }
        name += ".txt";
        path = Path + "/" + name;
        return ReadWhole(OpenForReading(Folder.Get(), name, "the range file", path), path);
    }

private:
    const TReadDescriptor Folder;
    const std::string Path;
    bool LowerCase = false;
};

std::uint64_t KeyOfDigits(const char* digits, std::size_t count) noexcept
{
    std::uint64_t key = 0;
    for (std::size_t index = 0; index < count; ++index) {
        key = key << 4 | static_cast<std::uint64_t>(DigitValue(digits[index]));
    }
    return key;
}

// Hands the keys of a corpus's entries on in order, and refuses a corpus whose keys go down.
class TOrderedKeys final
{
public:
    explicit TOrderedKeys(const TKeySink& onKey) : OnKey(onKey) {}

    // The key of a line of subject with its count; a count of 0 pads a range: no entry.
    void Take(std::uint64_t key, std::uint64_t count, const std::string& subject)
    {
        if (key < Previous) {
            throw TBreachListError(subject + " is not ordered by hash.");
        }
        Previous = key;
        if (count != 0) {
            OnKey(key);
            ++Count;
        }
    }

    // Entries handed on so far.
    [[nodiscard]] std::uint64_t Taken() const noexcept { return Count; }

private:
    const TKeySink& OnKey;
    std::uint64_t Previous = 0;
    std::uint64_t Count = 0;
};

void ReadFileKeys(TReadDescriptor file, const std::string& path, const TKeySink& onKey,
                  const TBuildProgress& progress)
{
    const std::string subject = "The breach list " + path;
    const TMappedFile mapping(std::move(file), "the breach list", path, TMappedAccess::Sequential);
    const TSortedLines lines(mapping.Bytes(), kHashDigits, subject);
    lines.CheckEnds();
    const double size = static_cast<double>(mapping.Bytes().size());
    TOrderedKeys keys(onKey);
    std::size_t released = 0;
    lines.ForEach([&](const TLine& line, std::size_t start) {
        keys.Take(KeyOfDigits(line.Digits, 16), line.Count, subject);
        if (start >= released + kReleaseBytes) {
            // The pages read stay in the page cache, but no longer count as the build's own.
            released = start;
            mapping.Release(released);
            if (progress) {
                const double done = static_cast<double>(keys.Taken());
                progress(keys.Taken(),
                         static_cast<std::uint64_t>(done * size / static_cast<double>(start)));
            }
        }
    });
    if (progress) {
        progress(keys.Taken(), keys.Taken());
    }
}

void ReadRangeKeys(TReadDescriptor folder, const std::string& path, const TKeySink& onKey,
                   const TBuildProgress& progress)
{
    const TBreachRanges ranges(std::move(folder), path);
    std::string rangePath;
    TOrderedKeys keys(onKey);
    for (std::uint32_t prefix = 0; prefix < kRangeCount; ++prefix) {
        const std::string text = ranges.ReadRange(prefix, rangePath);
        const std::string subject = "The range file " + rangePath;
        const TSortedLines lines(text, kSuffixDigits, subject);
        lines.CheckEnds();
        lines.ForEach([&](const TLine& line, std::size_t) {
            keys.Take(std::uint64_t{prefix} << (64 - 4 * kPrefixDigits) |
                          KeyOfDigits(line.Digits, 16 - kPrefixDigits),
                      line.Count, subject);
        });
        if ((prefix + 1) % kProgressRanges == 0 && progress) {
            progress(keys.Taken(), keys.Taken() * kRangeCount / (prefix + 1));
        }
    }
    if (progress) {
        progress(keys.Taken(), keys.Taken());
    }
}

}  // namespace

void ReadCorpusKeys(const std::string& path, const TKeySink& onKey, const TBuildProgress& progress)
{
    TReadDescriptor source = OpenForReading(-1, path, "the breach list", path);
    struct stat status
    {
    };
    if (::fstat(source.Get(), &status) != 0) {
        throw TBreachListError("Cannot read the breach list " + path + ": " + std::strerror(errno));
    }
    if (S_ISDIR(status.st_mode)) {
        ReadRangeKeys(std::move(source), path, onKey, progress);
    } else {
        ReadFileKeys(std::move(source), path, onKey, progress);
    }
}

std::uint64_t EstimateCorpusEntries(const std::string& path) noexcept
{
    struct stat status
    {
    };
    if (::stat(path.c_str(), &status) != 0) {
        return 0;
    }
    if (!S_ISDIR(status.st_mode)) {
        return static_cast<std::uint64_t>(status.st_size) / kFileLineBytes;
    }
    // The first range file stands for all: the hashes are spread evenly over the prefixes.
    if (::stat((path + "/00000.txt").c_str(), &status) != 0) {
        return 0;
    }
    return static_cast<std::uint64_t>(status.st_size) / kRangeLineBytes * kRangeCount;
}

std::uint64_t LeadingKey(const TSha1Digest& hash) noexcept
{
    std::uint64_t key = 0;
    for (std::size_t index = 0; index < 8; ++index) {
        key = key << 8 | hash[index];
    }
    return key;
}

std::unique_ptr<TBreachList> OpenBreachFile(TReadDescriptor file, const std::string& path)
{
    return std::make_unique<TBreachFile>(std::move(file), path);
}

std::unique_ptr<TBreachList> OpenBreachRanges(TReadDescriptor folder, const std::string& path)
{
    return std::make_unique<TBreachRanges>(std::move(folder), path);
}

}  // namespace kestrix
