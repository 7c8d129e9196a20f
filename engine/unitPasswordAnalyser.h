#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/unitPasswordRoutines.h"

namespace kestrix {

class TIssueList;
class TWordIndex;

// Asked at fixed points of a rating and every few thousand steps of the dictionary step, so
// that even a long text gives up within milliseconds; true makes the rating give up. A
// failure counts as false.
using TAbortPredicate = std::function<bool()>;

// Finds the dictionary word the rating counts next in lower-cased text: the text itself
// when it is a word, otherwise the longest word in it, the earlier list entry winning a
// tie; empty text for none. The view must stay valid until the next call.
using TWordFinder = std::function<std::string_view(std::string_view text)>;

// Rates a password: bits may be slightly negative, quality is 0..100. Findings go to issues
// when given. True when the rating ran to the end; bits and quality are written only then.
// words may be null: no dictionary words are found then.
bool AnalysePassword(std::string_view password, const TWordIndex* words, std::int32_t& bits,
                     std::int32_t& quality, TIssueList* issues, const TAbortPredicate& isAborted);

// Where a rating's findings go as they are made, in the order they are listed: the kind
// (kIssueSuggestion or kIssueWarning) and the single-byte text in parts, to be joined. The
// parts quote the password and live only for the call.
class TFindingSink
{
public:
    virtual void Add(std::int32_t kind, std::initializer_list<std::string_view> parts) = 0;

protected:
    ~TFindingSink() = default;
};

// The same rating with its findings handed to findings instead of kept as records.
bool AnalysePassword(std::string_view password, const TWordIndex* words, std::int32_t& bits,
                     std::int32_t& quality, TFindingSink& findings,
                     const TAbortPredicate& isAborted);

// The same rating with another way of finding words (a plain scan of a list, say).
bool AnalysePassword(std::string_view password, const TWordFinder& findWord, std::int32_t& bits,
                     std::int32_t& quality, TIssueList* issues, const TAbortPredicate& isAborted);

// See TWordIndex::FindLongestWord; empty when words is null.
[[nodiscard]] std::string_view FindDictionaryWord(std::string_view text, const TWordIndex* words);

// A reference text of the run detectors made ready at compile time: which bytes are in it and
// which neighbours each has there. Its characters other than spaces must all differ, so that a
// run is a chain of neighbours: the run from one position is the run from the next one
// longer, when the two are neighbours. Spaces split it; no run crosses one.
class TRunReference final
{
public:
    static constexpr std::size_t kMaxLength = 255;  // so that a run fits a byte

    consteval explicit TRunReference(std::string_view text) : Text(text)
    {
        if (text.size() > kMaxLength) {
            throw "a run reference is at most kMaxLength characters long";
        }
        Members.fill(false);
        Next.fill(kNoNeighbour);
        Previous.fill(kNoNeighbour);
        for (std::size_t p = 0; p < text.size(); ++p) {
            const auto c = static_cast<unsigned char>(text[p]);
            if (c == ' ') {
                continue;
            }
            if (Members[c]) {
                throw "the characters of a run reference must differ";
            }
            Members[c] = true;
            if (p + 1 < text.size() && text[p + 1] != ' ') {
                Next[c] = static_cast<unsigned char>(text[p + 1]);
            }
            if (p > 0 && text[p - 1] != ' ') {
                Previous[c] = static_cast<unsigned char>(text[p - 1]);
            }
        }
    }

    [[nodiscard]] std::string_view GetText() const { return Text; }
    [[nodiscard]] bool IsMember(unsigned char c) const { return Members[c]; }
    // Whether b follows a, forwards or backwards, in the reference.
    [[nodiscard]] bool Follows(unsigned char a, unsigned char b) const { return Next[a] == b; }
    [[nodiscard]] bool Precedes(unsigned char a, unsigned char b) const { return Previous[a] == b; }

private:
    static constexpr std::uint16_t kNoNeighbour = 0x100;  // equals no byte

    std::string_view Text;
    std::array<bool, 256> Members{};
    std::array<std::uint16_t, 256> Next{};
    std::array<std::uint16_t, 256> Previous{};
};

inline constexpr TRunReference kKeyboardReference(kKeyboardRows);
inline constexpr TRunReference kAlphabetReference(kAlphabet);

// Finds the runs that calling FindSequence(text, reference, run) again and again finds, in
// the same order and blanking them the same way, in one pass: each position's run is worked
// out once, by chaining neighbours from the end of the text, and the longest one picked: by a
// look over all of them in a short text, by one sweep of the text per length, longest first,
// in a long one. A run is never longer than the reference, so blanking one only shortens runs
// that start less than that before it, and only those are worked out again.
class TRunFinder final
{
public:
    // What FindNext answers when the predicate told it to give up.
    static constexpr std::int32_t kGaveUp = -1;
    // Steps (a position worked out or swept past) between two askings of the predicate: well
    // under a millisecond apart.
    static constexpr std::size_t kAbortInterval = 4096;

    // Blanks runs in text as they are found; text, reference and isAborted must outlive the
    // finder, and text must change only through it. isAborted, when given, is asked every
    // kAbortInterval steps, the first FindNext working out every position's run.
    TRunFinder(std::span<char> text, const TRunReference& reference,
               const std::function<bool()>* isAborted = nullptr);
    TRunFinder(const TRunFinder&) = delete;
    TRunFinder& operator=(const TRunFinder&) = delete;

    // What FindSequence(text, reference, run) answers on the text as blanked so far: a run's
    // length (2 or more, the run copied to run and blanked), else 1 or 0 with run empty; or
    // kGaveUp, with nothing more blanked, when the predicate answered true.
    std::int32_t FindNext(std::string& run);

private:
    // Texts up to this long keep their runs in place and are looked over whole for the
    // longest: passwords of usual length, which are rated by the thousand.
    static constexpr std::size_t kInPlaceLength = 128;

    std::span<char> Text;
    const TRunReference& Reference;
    const std::function<bool()>* IsAborted;
    std::size_t UntilAsking = kAbortInterval;
    bool Prepared = false;
    std::array<std::uint8_t, kInPlaceLength> InPlaceLengths;  // longest run from each position
    std::vector<std::uint8_t> LongLengths;
    std::uint8_t* Lengths = nullptr;  // one of the two
    std::size_t Remaining = 0;        // unblanked characters of Text that occur in Reference
    // Of a long text: how many positions have a run of each length, the length being swept for
    // and where the sweep has got to. Runs only ever shorten, so none as long starts before it.
    std::array<std::size_t, 256> LengthCounts;
    std::size_t SweptLength = 0;
    std::size_t SweptTo = 0;

    // False when the predicate answered true.
    [[nodiscard]] bool Prepare();
    // Counts steps done; asks when kAbortInterval have passed since it last asked.
    [[nodiscard]] bool AskNow(std::size_t steps);
    // Where the earliest longest run starts; Text.size() when none is 2 or more long.
    [[nodiscard]] std::size_t FindLongestInPlace() const;
    // The same by sweeping; false when the predicate answered true.
    [[nodiscard]] bool SweepLongest(std::size_t& start);
    // Sets a position's run length, keeping LengthCounts of a long text.
    void SetLength(std::size_t start, std::size_t length);
    void Take(std::size_t start, std::string& run);
};

// The plain-language verdict for a strength in whole bits: the step of ten bits it lies in,
// "nobody" below 10 bits (negative strengths included), "mortal civilizations" from 110.
[[nodiscard]] std::string_view GetVerdict(std::int32_t bits);

}  // namespace kestrix
