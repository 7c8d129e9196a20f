#include "engine/unitBreachCorpus.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <numeric>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/unitPositionedReads.h"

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
// A single file is read in blocks of this size when it is walked whole, and progress told
// after each.
constexpr std::size_t kReadBlockBytes = std::size_t{4} << 20;
// Bytes of a line in a real corpus, on average: the hash (or its suffix), a count of two or
// three digits and CR LF.
constexpr std::uint64_t kFileLineBytes = 44;
constexpr std::uint64_t kRangeLineBytes = 39;
constexpr std::uint32_t kProgressRanges = 1 << 12;
// Lines seen are remembered one for each block of at least 4 KB, a page on this platform, and
// for no more than 2 million blocks (16 MB).
constexpr unsigned kSeenBlockShift = 12;
constexpr std::size_t kMaxSeenBlocks = std::size_t{1} << 21;
// How many blocks either side of a guess are looked at for a line seen before.
constexpr std::size_t kSeenReach = 64;
// A window read for a lookup: about forty-five lines of a corpus. A larger one settles a few
// more lookups at once, but costs more to copy than the second window it saves.
constexpr std::size_t kWindowBytes = 2048;
// Windows read at once, and rounds of them before a lookup is left to the mapping.
constexpr std::size_t kWindowsAtOnce = 256;
constexpr int kWindowRounds = 4;
// Rounds after which a lookup is still open only in a file out of order: halving 2 KB windows
// settles any file within 64 rounds.
constexpr int kMaxWindowRounds = 64;

using TNibbles = std::array<std::uint8_t, kHashDigits>;

// The value of each byte as a hexadecimal digit, -1 for any other: looked up for every digit
// of every line a search reads.
constexpr std::array<std::int8_t, 256> kDigitValues = [] {
    std::array<std::int8_t, 256> values{};
    values.fill(-1);
    for (int digit = 0; digit < 10; ++digit) {
        values['0' + digit] = static_cast<std::int8_t>(digit);
    }
    for (int digit = 0; digit < 6; ++digit) {
        values['A' + digit] = values['a' + digit] = static_cast<std::int8_t>(10 + digit);
    }
    return values;
}();

int DigitValue(char digit) noexcept
{
    return kDigitValues[static_cast<unsigned char>(digit)];
}

// The value of the first count hexadecimal digits of a line, or of a target's digit values.
std::uint64_t ValueOf(const char* digits, std::size_t count) noexcept
{
    std::uint64_t value = 0;
    for (std::size_t index = 0; index < count; ++index) {
        value = value << 4 | static_cast<std::uint64_t>(DigitValue(digits[index]));
    }
    return value;
}

std::uint64_t ValueOf(const std::uint8_t* nibbles, std::size_t count) noexcept
{
    std::uint64_t value = 0;
    for (std::size_t index = 0; index < count; ++index) {
        value = value << 4 | nibbles[index];
    }
    return value;
}

// Where in [low, high) a key should lie, going by the keys just outside both ends: hashes
// spread evenly.
std::size_t Interpolate(std::size_t low, std::size_t high, double key, double lowKey,
                        double highKey) noexcept
{
    const double share = std::clamp((key - lowKey) / (highKey - lowKey), 0.0, 1.0);
    return low + static_cast<std::size_t>(share * static_cast<double>(high - low));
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

// Where a search may end: the start of a line that sorts after what is looked for.
struct TUpperBound
{
    std::size_t Start = 0;
    const char* Line = nullptr;  // that line's digits; none at the end of the text
    double Key = 0x1p64;
};

// A line seen in each block of a text searched many times, the first found there: where it
// starts and the leading bits of its hash. A search that starts between lines already seen,
// without reading them again, reads the block that holds its line first far more often than
// a guess from the spread of the hashes alone. Searches on several threads share it.
class TSeenLines final
{
public:
    static constexpr unsigned kKeyBits = 40;

    struct TSeen
    {
        std::size_t Start;
        std::uint64_t Key;  // the leading kKeyBits bits of the line's hash
    };

    explicit TSeenLines(std::size_t bytes) : Shift(ShiftFor(bytes)), Slots((bytes >> Shift) + 1) {}

    [[nodiscard]] std::size_t BlockOf(std::size_t position) const noexcept
    {
        return position >> Shift;
    }

    void Note(std::size_t start, std::uint64_t key) noexcept
    {
        std::atomic<std::uint64_t>& slot = Slots[BlockOf(start)];
        if (slot.load(std::memory_order_relaxed) == 0) {
            slot.store(key << (Shift + 1) | (start & Mask()) << 1 | 1, std::memory_order_relaxed);
        }
    }

    [[nodiscard]] std::optional<TSeen> In(std::size_t block) const noexcept
    {
        const std::uint64_t slot = Slots[block].load(std::memory_order_relaxed);
        if (slot == 0) {
            return std::nullopt;
        }
        return TSeen{(block << Shift) + (slot >> 1 & Mask()), slot >> (Shift + 1)};
    }

    [[nodiscard]] std::size_t Blocks() const noexcept { return Slots.size(); }

private:
    static unsigned ShiftFor(std::size_t bytes) noexcept
    {
        unsigned shift = kSeenBlockShift;
        while ((bytes >> shift) >= kMaxSeenBlocks) {
            ++shift;
        }
        return shift;
    }

    [[nodiscard]] std::size_t Mask() const noexcept { return (std::size_t{1} << Shift) - 1; }

    const unsigned Shift;
    std::vector<std::atomic<std::uint64_t>> Slots;  // 0: none seen
};

// Text of "DIGITS:COUNT" lines ordered by their digits, searched without reading it whole.
class TSortedLines final
{
public:
    // subject names the file in messages ("The breach list /x"); both outlive the object.
    // base is where text starts in the file, for messages.
    TSortedLines(std::string_view text, std::size_t digits, const std::string& subject,
                 std::size_t base = 0)
        : Text(text), Digits(digits), Subject(subject), Base(base)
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
    // to sort before target, or the start of the text, and upper the start of a line known to
    // sort after it, or the end of the text.
    [[nodiscard]] std::optional<std::uint64_t> Find(const std::uint8_t* target, TLowerBound from,
                                                    TUpperBound upper) const
    {
        const double key = KeyOf(target);
        std::size_t& high = upper.Start;
        // The lines just outside [from, high): a line inside that does not sort between them
        // shows a list out of order.
        const char*& highLine = upper.Line;
        double& highKey = upper.Key;
        for (int probe = 0; from.Start < high; ++probe) {
            if (high - from.Start <= kScanBytes) {
                return Scan(high, target, from);
            }
            const std::size_t low = from.Start;
            std::size_t guess = low + (high - low) / 2;
            if (probe < kInterpolationProbes && highKey > from.Key) {
                guess = Interpolate(low, high, key, from.Key, highKey);
            }
            const std::size_t start = LineStart(std::min(guess, high - 1), low);
            const TLine line = ParseAt(start);
            CheckBetween(line, from, highLine);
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
        return Find(target, {}, {Text.size(), nullptr, 0x1p64});
    }

    // Where target lies against the whole lines of window, the bytes of this text from
    // offset, read apart from it: a window may start and end inside lines. Returns true when
    // the window settles the lookup, the count then in count; otherwise from or upper is moved
    // to the window's first or last line. The lines it holds are checked against from and
    // upper, and its first is added to seen when given.
    bool Settle(const std::uint8_t* target, std::string_view window, std::size_t offset,
                TLowerBound& from, TUpperBound& upper, TSeenLines* seen,
                std::optional<std::uint64_t>& count) const
    {
        std::size_t begin = 0;
        if (offset != from.Start) {
            begin = window.find('\n');
            if (begin == std::string_view::npos) {
                if (window.size() > kMaxLineBytes) {
                    throw TBreachListError(Subject + " has a malformed line at byte " +
                                           std::to_string(Base + offset) + ".");
                }
                return false;
            }
            ++begin;
        }
        std::size_t end = window.size();
        if (offset + end != upper.Start && offset + end != Text.size()) {
            end = window.rfind('\n') + 1;
        }
        if (end <= begin) {
            return false;
        }
        const TSortedLines lines(window.substr(begin, end - begin), Digits, Subject,
                                 Base + offset + begin);
        const TLine first = lines.ParseAt(0);
        const std::size_t lastStart = lines.LineStart(
            lines.Text.back() == '\n' ? lines.Text.size() - 1 : lines.Text.size(), 0);
        const TLine last = lines.ParseAt(lastStart);
        const double firstKey = KeyOf(first.Digits);
        const double lastKey = KeyOf(last.Digits);
        if (firstKey < from.Key || lastKey > upper.Key ||
            CompareLines(first.Digits, last.Digits) > 0) {
            throw TBreachListError(Subject + " is not ordered by hash.");
        }
        if (seen != nullptr) {
            seen->Note(offset + begin, LeadingBits(first.Digits));
        }
        count.reset();
        if (const int order = Compare(first.Digits, target); order >= 0) {
            if (order == 0) {
                count = Counted(first);
                return true;
            }
            upper = {offset + begin, nullptr, firstKey};
            return offset + begin == from.Start;  // nothing lies between
        }
        if (const int order = Compare(last.Digits, target); order <= 0) {
            if (order == 0) {
                count = Counted(last);
                return true;
            }
            from = {offset + begin + last.End, nullptr, lastKey};
            return from.Start >= upper.Start || from.Start >= Text.size();
        }
        count = lines.Find(target, {first.End, first.Digits, firstKey},
                           {lastStart, last.Digits, lastKey});
        return true;
    }

    // Moves from and upper to the nearest lines seen around where target should lie; a seen
    // line whose leading bits are target's tells nothing and is passed over.
    void Narrow(const std::uint8_t* target, double key, const TSeenLines& seen, TLowerBound& from,
                TUpperBound& upper) const
    {
        const std::size_t low = from.Start;
        const std::size_t guess = Interpolate(low, upper.Start, key, from.Key, upper.Key);
        const std::size_t guessBlock = std::min(seen.BlockOf(guess), seen.Blocks() - 1);
        const std::uint64_t targetKey = LeadingBits(target);
        // Bounds on the keys of the lines at and after a seen line (its leading bits, the rest
        // zero), and before it (the rest all ones: a neighbour may share the leading bits).
        const auto keyFrom = [](std::uint64_t leading) {
            return std::ldexp(static_cast<double>(leading), 64 - TSeenLines::kKeyBits);
        };
        const auto keyBefore = [](std::uint64_t leading) {
            return std::ldexp(static_cast<double>(leading + 1), 64 - TSeenLines::kKeyBits);
        };
        const std::size_t lowBlock = seen.BlockOf(low);
        for (std::size_t steps = 0; steps < kSeenReach && steps <= guessBlock - lowBlock; ++steps) {
            const std::optional<TSeenLines::TSeen> line = seen.In(guessBlock - steps);
            if (!line || line->Start < from.Start || line->Start >= upper.Start) {
                continue;
            }
            if (line->Key < targetKey) {
                from = {line->Start, nullptr, keyFrom(line->Key)};
                break;
            }
            if (line->Key > targetKey) {
                upper = {line->Start, nullptr, keyBefore(line->Key)};
            }
        }
        for (std::size_t block = guessBlock + 1, steps = 0;
             block < seen.Blocks() && steps < kSeenReach; ++block, ++steps) {
            const std::optional<TSeenLines::TSeen> line = seen.In(block);
            if (!line || line->Start < from.Start) {
                continue;
            }
            if (line->Start >= upper.Start) {
                break;
            }
            if (line->Key > targetKey) {
                upper = {line->Start, nullptr, keyBefore(line->Key)};
                break;
            }
            if (line->Key < targetKey) {
                from = {line->Start, nullptr, keyFrom(line->Key)};
            }
        }
    }

    // The leading 64 bits of target, where the guess of its place is made.
    static double KeyOf(const std::uint8_t* nibbles) noexcept
    {
        return static_cast<double>(ValueOf(nibbles, 16));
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
    void CheckBetween(const TLine& line, const TLowerBound& from, const char* highLine) const
    {
        if ((from.Line != nullptr && CompareLines(from.Line, line.Digits) > 0) ||
            (highLine != nullptr && CompareLines(line.Digits, highLine) > 0)) {
            throw TBreachListError(Subject + " is not ordered by hash.");
        }
    }

    std::optional<std::uint64_t> Scan(std::size_t end, const std::uint8_t* target,
                                      TLowerBound& from) const
    {
        while (from.Start < end) {
            const TLine line = ParseAt(from.Start);
            CheckBetween(line, from, nullptr);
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
        throw TBreachListError(Subject + " has a malformed line at byte " +
                               std::to_string(Base + start) + ".");
    }

    // The start of the line holding position, not before low (itself a line start).
    std::size_t LineStart(std::size_t position, std::size_t low) const
    {
        const std::size_t limit = position - std::min(position - low, kMaxLineBytes);
        while (position > low && Text[position - 1] != '\n') {
            if (position == limit) {
                throw TBreachListError(Subject + " has a malformed line at byte " +
                                       std::to_string(Base + position) + ".");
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
        return static_cast<double>(ValueOf(digits, 16));
    }

    // The leading bits the lines seen keep.
    template <typename TDigits>
    static std::uint64_t LeadingBits(const TDigits* digits) noexcept
    {
        return ValueOf(digits, TSeenLines::kKeyBits / 4);
    }

    std::string_view Text;
    std::size_t Digits;
    const std::string& Subject;
    std::size_t Base;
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
        : Path(path),
          Subject("The breach list " + path),
          Mapping(std::move(file), "the breach list", path),
          Lines(Mapping.Bytes(), kHashDigits, Subject)
    {
        Lines.CheckEnds();
    }

    // Read, as a batch is, rather than through the mapping: a file cut short meanwhile is
    // told, where a page of the mapping no longer there would end the program.
    std::optional<TLeak> Find(const TSha1Digest& hash) const override
    {
        std::optional<TLeak> found;
        FindEach({&hash, 1}, {&found, 1});
        return found;
    }

    // In order of hash, in rounds: each round reads a window around the guess of every
    // lookup still open, all at once, and narrows the lookup to where its window says. A
    // guess is made between lines earlier windows of a batch showed, so most lookups are
    // settled by their first window; a lookup the guesses do not settle is halved to its line.
    void FindEach(std::span<const TSha1Digest> hashes,
                  std::span<std::optional<TLeak>> found) const override
    {
        const std::size_t size = Mapping.Bytes().size();
        // A single lookup reads a window or two: not worth a queue or the lines seen.
        const bool batch = hashes.size() > 1;
        if (batch) {
            std::call_once(SeenMade, [this, size] { Seen = std::make_unique<TSeenLines>(size); });
        }
        TSeenLines* const seen = batch ? Seen.get() : nullptr;
        std::vector<TOpenLookup> open(hashes.size());
        for (std::size_t index = 0; index < hashes.size(); ++index) {
            open[index] = {ToNibbles(hashes[index]),
                           static_cast<std::uint32_t>(index),
                           {},
                           {size, nullptr, 0x1p64}};
        }
        std::sort(open.begin(), open.end(), [](const TOpenLookup& one, const TOpenLookup& other) {
            return one.Target < other.Target;
        });
        // A thread keeps its queue for its life: set up once, not for every batch, and never
        // taken down while another thread's could be set up in its place.
        thread_local TPositionedReads queued;
        TPositionedReads oneByOne(false);
        TPositionedReads& reader = batch ? queued : oneByOne;
        const std::size_t atOnce = std::min(kWindowsAtOnce, open.size());
        std::vector<char> buffer(atOnce * kWindowBytes);
        std::vector<TPositionedRead> windows(atOnce);
        for (int round = 0; !open.empty(); ++round) {
            if (round == kMaxWindowRounds) {
                throw TBreachListError(Subject + " is not ordered by hash.");
            }
            std::size_t kept = 0;
            for (std::size_t first = 0; first < open.size(); first += atOnce) {
                const std::size_t count = std::min(atOnce, open.size() - first);
                for (std::size_t index = 0; index < count; ++index) {
                    windows[index] = WindowOf(open[first + index], round < kWindowRounds, seen,
                                              buffer.data() + index * kWindowBytes);
                }
                if (const int error =
                        reader.ReadAll(Mapping.Descriptor(), std::span(windows).first(count));
                    error != 0) {
                    throw TBreachListError("Cannot read the breach list " + Path + ": " +
                                           std::strerror(error));
                }
                for (std::size_t index = 0; index < count; ++index) {
                    TOpenLookup& lookup = open[first + index];
                    const TPositionedRead& window = windows[index];
                    if (window.Done != window.Length) {
                        throw TBreachListError(Subject +
                                               " is truncated: it was cut short while in use.");
                    }
                    std::optional<std::uint64_t> answer;
                    if (lookup.From.Start >= lookup.Upper.Start ||
                        Lines.Settle(lookup.Target.data(), {window.Buffer, window.Done},
                                     window.Offset, lookup.From, lookup.Upper, seen, answer)) {
                        found[lookup.Index] = Found(answer);
                    } else {
                        open[kept++] = lookup;
                    }
                }
            }
            open.resize(kept);
        }
    }

private:
    struct TOpenLookup
    {
        TNibbles Target;
        std::uint32_t Index;  // of the hash in the batch
        TLowerBound From;
        TUpperBound Upper;
    };

    // The window to read next for lookup, into buffer: all of what is left of its range when
    // that is small, else a window around the guess from the hashes' spread, or around the
    // middle once guessing has not settled it.
    TPositionedRead WindowOf(TOpenLookup& lookup, bool guess, TSeenLines* seen, char* buffer) const
    {
        const double key = TSortedLines::KeyOf(lookup.Target.data());
        if (seen != nullptr) {
            Lines.Narrow(lookup.Target.data(), key, *seen, lookup.From, lookup.Upper);
        }
        const std::size_t low = lookup.From.Start;
        const std::size_t high = std::max(low, lookup.Upper.Start);
        if (high - low <= kWindowBytes) {
            return {low, high - low, buffer, 0};
        }
        const std::size_t middle =
            guess && lookup.Upper.Key > lookup.From.Key
                ? Interpolate(low, high, key, lookup.From.Key, lookup.Upper.Key)
                : low + (high - low) / 2;
        const std::size_t start =
            std::clamp(middle - std::min(middle, kWindowBytes / 2), low, high - kWindowBytes);
        return {start, kWindowBytes, buffer, 0};
    }

    const std::string Path;
    const std::string Subject;
    const TMappedFile Mapping;
    const TSortedLines Lines;
    // Made by the first batch: single lookups do without it.
    mutable std::once_flag SeenMade;
    mutable std::unique_ptr<TSeenLines> Seen;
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

// Read, not mapped: a file cut short during the walk ends it with the reason, where a page of
// a mapping no longer there would end the program.
void ReadFileKeys(TReadDescriptor file, const std::string& path, std::uint64_t size,
                  const TKeySink& onKey, const TBuildProgress& progress)
{
    const std::string subject = "The breach list " + path;
    ::posix_fadvise(file.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    TOrderedKeys keys(onKey);
    // The start of a line the last read cut short, then what the next read brings.
    std::vector<char> block(kReadBlockBytes);
    std::size_t held = 0;
    std::uint64_t base = 0;  // where block starts in the file
    for (bool atEnd = false; !atEnd;) {
        ssize_t got = 0;
        do {
            got = ::read(file.Get(), block.data() + held, block.size() - held);
        } while (got < 0 && errno == EINTR);
        if (got < 0) {
            throw TBreachListError("Cannot read the breach list " + path + ": " +
                                   std::strerror(errno));
        }
        held += static_cast<std::size_t>(got);
        atEnd = got == 0;
        const std::string_view text(block.data(), held);
        std::size_t whole = held;
        if (!atEnd) {
            const std::size_t lineFeed = text.rfind('\n');
            whole = lineFeed == std::string_view::npos ? 0 : lineFeed + 1;
            if (whole == 0 && held <= kMaxLineBytes) {
                continue;  // a short read in the middle of the first line
            }
            if (held - whole > kMaxLineBytes) {
                whole = held;  // no line is this long: parsing names the fault
            }
        }
        if (whole == 0 && base > 0) {
            break;
        }
        const TSortedLines lines(text.substr(0, whole), kHashDigits, subject, base);
        if (base == 0) {
            lines.CheckEnds();
        }
        lines.ForEach([&](const TLine& line, std::size_t) {
            keys.Take(ValueOf(line.Digits, 16), line.Count, subject);
        });
        std::memmove(block.data(), block.data() + whole, held - whole);
        held -= whole;
        base += whole;
        if (progress) {
            const double done = static_cast<double>(keys.Taken());
            progress(keys.Taken(), static_cast<std::uint64_t>(done * static_cast<double>(size) /
                                                              static_cast<double>(base)));
        }
    }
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
                          ValueOf(line.Digits, 16 - kPrefixDigits),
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
    } else if (S_ISREG(status.st_mode)) {
        ReadFileKeys(std::move(source), path, static_cast<std::uint64_t>(status.st_size), onKey,
                     progress);
    } else {
        throw TBreachListError("Cannot read the breach list " + path + ": not a regular file");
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
