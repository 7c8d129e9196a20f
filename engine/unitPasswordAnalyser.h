#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace kestrix {

class TIssueList;
class TWordIndex;

// Asked at fixed points of a rating; true makes the rating give up. A failure counts as false.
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

// The plain-language verdict for a strength in whole bits: the step of ten bits it lies in,
// "nobody" below 10 bits (negative strengths included), "mortal civilizations" from 110.
[[nodiscard]] std::string_view GetVerdict(std::int32_t bits);

}  // namespace kestrix
