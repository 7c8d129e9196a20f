#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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

// The same rating with another way of finding words (a plain scan of a list, say).
bool AnalysePassword(std::string_view password, const TWordFinder& findWord, std::int32_t& bits,
                     std::int32_t& quality, TIssueList* issues, const TAbortPredicate& isAborted);

// See TWordIndex::FindLongestWord; empty when words is null.
[[nodiscard]] std::string_view FindDictionaryWord(std::string_view text, const TWordIndex* words);

// Finds the runs that calling FindSequence(text, reference, run) again and again finds, in
// the same order and blanking them the same way, in one pass: each position's run is worked
// out once and kept in a queue by length and start. A run is never longer than the reference,
// so blanking one only shortens runs that start less than that before it, and only those are
// worked out again.
class TRunFinder final
{
public:
    // Blanks runs in text as they are found; text and reference must outlive the finder, and
    // text must change only through it. Runs are kept in 16 bits: only the first 65,535
    // characters of reference count.
    TRunFinder(std::string& text, std::string_view reference);
    TRunFinder(const TRunFinder&) = delete;
    TRunFinder& operator=(const TRunFinder&) = delete;

    // What FindSequence(text, reference, run) answers on the text as blanked so far: a run's
    // length (2 or more, the run copied to run and blanked), else 1 or 0 with run empty.
    std::int32_t FindNext(std::string& run);

private:
    static constexpr std::uint16_t kAbsent = 0xFFFF;

    std::string& Text;
    std::string_view Reference;
    std::array<std::uint16_t, 256> Positions;  // byte -> first position in Reference
    // Longest run from each position of Text: in place for passwords of usual length, which
    // are rated by the thousand, else on the heap.
    std::array<std::uint16_t, 128> ShortLengths;
    std::vector<std::uint16_t> LongLengths;
    std::uint16_t* Lengths = nullptr;  // one of the two
    std::vector<std::uint64_t> Queue;  // heap of runs of 2 or more: length, then start
    std::size_t Remaining = 0;         // unblanked characters of Text that occur in Reference

    [[nodiscard]] std::uint16_t RunAt(std::size_t start) const;
    void Push(std::size_t start);
};

// The plain-language verdict for a strength in whole bits: the step of ten bits it lies in,
// "nobody" below 10 bits (negative strengths included), "mortal civilizations" from 110.
[[nodiscard]] std::string_view GetVerdict(std::int32_t bits);

}  // namespace kestrix
