#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrix {

// Read-only index over a word list, safe to share between threads once built. It answers
// what a scan of the whole list in stored order answers, in time that grows with the text
// rather than with the list.
class TWordIndex final
{
public:
    // The arrays an index answers from. A trie in flat arrays: node i's children are the
    // edges FirstEdge[i] .. FirstEdge[i + 1], sorted by symbol, and edge e leads to node
    // e + 1; node 0 is the root, whose children are also reachable directly. With up to 32
    // symbols, the kStepWords words of Steps from i * kStepWords hold all a walk needs from
    // node i in one place: its child mask, where bit s tells whether it has a child of symbol
    // s, so that a child is found by counting bits rather than by looking through the edges;
    // its first child; and its entry as in NodeEntries. Below the first levels, Steps numbers
    // the nodes in an order of its own, which suits walking down words.
    static constexpr std::size_t kStepWords = 3;

    struct TTables
    {
        std::string_view Words;                     // the entries back to back
        std::span<const std::uint32_t> WordStarts;  // Count() + 1 offsets into Words
        std::span<const std::uint8_t> Symbols;      // 256: byte of the text -> edge symbol
        std::span<const std::uint32_t> FirstEdge;   // one more than NodeEntries
        std::span<const std::uint8_t> EdgeSymbols;
        std::span<const std::int32_t> NodeEntries;   // earliest entry ending at the node, or -1
        std::span<const std::int32_t> RootChildren;  // 256: byte of the text -> node, or -1
        std::span<const std::uint32_t> Steps;        // kStepWords a node, or none beyond 32 symbols
        // With Steps: the node two symbols lead to (at 32 * first + second), or -1, so that a
        // walk goes two levels down in one step.
        std::span<const std::int32_t> PairChildren;
    };

    // list: entries separated by line feeds (a carriage return before one is dropped).
    explicit TWordIndex(std::string_view list);
    // An index over tables made beforehand (by GetTables of a built one); they must outlive
    // it. Nothing is built: the program's own index comes this way from read-only data.
    explicit TWordIndex(const TTables& tables);
    TWordIndex(const TWordIndex&) = delete;
    TWordIndex& operator=(const TWordIndex&) = delete;
    ~TWordIndex();

    [[nodiscard]] const TTables& GetTables() const { return Tables; }

    [[nodiscard]] int Count() const { return static_cast<int>(Tables.WordStarts.size()) - 1; }
    // The entry at a 0-based position in stored order.
    [[nodiscard]] std::string_view GetWord(int index) const;

    // The text itself when it is an entry, otherwise the longest entry occurring in it, the
    // earlier entry winning a tie; empty when none occurs. The text's A to Z count as lower
    // case. The view stays valid as long as the index. Entries holding a space or an
    // upper-case letter are never found.
    [[nodiscard]] std::string_view FindLongestWord(std::string_view text) const;

    // Lower-cases text (A to Z), then does what calling FindLongestWord until it finds
    // nothing does, blanking the first occurrence of each word found with spaces, in time
    // that does not grow with the number of words found: onWord hears each word in turn.
    // isAborted, when given, is asked after every kAbortInterval steps (a position searched
    // from, an occurrence met or taken); true makes it stop at once and answer false, the
    // words handed out so far blanked. True when it ran to the end.
    bool TakeWords(std::span<char> text, const std::function<void(std::string_view word)>& onWord,
                   const std::function<bool()>& isAborted = {}) const;

    // Steps between two askings of TakeWords' predicate: well under a millisecond apart.
    static constexpr std::size_t kAbortInterval = 4096;
    // Up to this many matches of a text are sorted in one go, within an interval; a text with
    // more is walked twice instead, so that each match costs only its start.
    static constexpr std::size_t kSortedMatches = kAbortInterval;

private:
    static constexpr std::int32_t kNone = -1;
    static constexpr std::uint8_t kNoSymbol = 0xFF;
    static constexpr std::size_t kMaskedSymbols = 32;

    struct TStorage;
    std::unique_ptr<TStorage> Storage;  // the arrays of a built index; none for one made beforehand
    TTables Tables;

    // Through the edges, for an index without Steps.
    [[nodiscard]] std::int32_t Child(std::int32_t node, std::uint8_t symbol) const;
    // Calls onMatch(start, length, entry) for every occurrence of an entry in text; its answer
    // is the shortest length still of interest, so later starts that leave less are skipped.
    // askNow() before each start: true ends the walk.
    template <typename TOnMatch, typename TAskNow>
    void ForEachMatch(std::string_view text, std::size_t minimumLength, TOnMatch&& onMatch,
                      TAskNow&& askNow) const;
    // The same for the occurrences at one start; answers the last answer of onMatch, else
    // minimumLength.
    template <typename TOnMatch>
    std::size_t ForEachMatchAt(std::string_view text, std::size_t start, std::size_t minimumLength,
                               TOnMatch&& onMatch) const;
    // TakeWords for lower-cased text with more than kSortedMatches matches; TStart holds any
    // position of it and the number of its matches.
    template <typename TStart, typename TAskNow>
    bool TakeManyWords(std::span<char> text,
                       const std::function<void(std::string_view word)>& onWord,
                       TAskNow&& askNow) const;
};

// The index over the program's word list, made when the program was built and linked in as
// read-only data: nothing is built at run time.
[[nodiscard]] const TWordIndex& SharedWordIndex();

}  // namespace kestrix
