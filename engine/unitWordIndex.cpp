#include "engine/unitWordIndex.h"

#include <algorithm>
#include <cassert>
#include <limits>
#include <memory>
#include <utility>

namespace kestrix {
namespace {

constexpr unsigned char LowerAscii(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// std::popcount, without the library call a build for every x86-64 processor makes of it:
// the word walk counts bits at nearly every step. The compilers make the processor's own
// instruction of it where a function is built for one that has it.
constexpr int CountBits(std::uint32_t mask)
{
    mask -= (mask >> 1) & 0x55555555U;
    mask = (mask & 0x33333333U) + ((mask >> 2) & 0x33333333U);
    return static_cast<int>((((mask + (mask >> 4)) & 0x0F0F0F0FU) * 0x01010101U) >> 24);
}

// An occurrence of an entry in the text being searched.
struct TMatch
{
    // Leaves the fields unset, so that the buffer every rating keeps in place is not filled
    // with zeros before it is filled with matches.
    TMatch() {}  // NOLINT(modernize-use-equals-default): = default would zero them
    TMatch(std::uint32_t length, std::int32_t entry, std::size_t start)
        : Length(length), Entry(entry), Start(start)
    {
    }

    std::uint32_t Length;
    std::int32_t Entry;
    std::size_t Start;
};

// Sorts matches met in the order of the text into the order of taking (longest first, then the
// earlier entry, then the earlier start) by inserting each on one key that leaves the text's
// order alone among equals: for a few matches, far fewer comparisons to guess wrong than a sort
// that compares three fields.
void SortFewMatches(std::span<TMatch> matches)
{
    const auto key = [](const TMatch& match) {
        return (std::uint64_t{~match.Length} << 32) | static_cast<std::uint32_t>(match.Entry);
    };
    for (std::size_t next = 1; next < matches.size(); ++next) {
        const TMatch moved = matches[next];
        const std::uint64_t movedKey = key(moved);
        std::size_t place = next;
        for (; place > 0 && key(matches[place - 1]) > movedKey; --place) {
            matches[place] = matches[place - 1];
        }
        matches[place] = moved;
    }
}

// Where each node of a trie numbered level by level (its children the nodes firstEdge[node] + 1
// .. firstEdge[node + 1]) goes in the order a walk reads best: the nodes up to kShallowDepth,
// met by nearly every walk, stay as they are, all together; below them each node's children
// stay together and in order, but come right after the descendants of their elder siblings,
// depth first, so that a walk down a word mostly reads neighbouring places where the order of
// levels scatters its steps over the whole table.
std::vector<std::uint32_t> PlaceForWalking(std::span<const std::uint32_t> firstEdge)
{
    constexpr std::uint8_t kShallowDepth = 3;
    const std::size_t nodeCount = firstEdge.size() - 1;
    std::vector<std::uint8_t> depths(nodeCount, 0);  // beyond kShallowDepth, one more
    std::size_t shallowEnd = nodeCount;
    for (std::size_t node = 0; node < nodeCount; ++node) {
        if (depths[node] > kShallowDepth) {
            shallowEnd = std::min(shallowEnd, node);
        }
        for (std::uint32_t child = firstEdge[node] + 1; child <= firstEdge[node + 1]; ++child) {
            depths[child] = std::min<std::uint8_t>(depths[node] + 1, kShallowDepth + 1);
        }
    }
    std::vector<std::uint32_t> places(nodeCount, 0);
    std::vector<std::uint32_t> pending;  // nodes whose children are yet to be placed, next last
    for (std::size_t node = 0; node < shallowEnd; ++node) {
        places[node] = static_cast<std::uint32_t>(node);
        pending.push_back(static_cast<std::uint32_t>(shallowEnd - 1 - node));
    }
    for (auto next = static_cast<std::uint32_t>(shallowEnd); !pending.empty();) {
        const std::uint32_t node = pending.back();
        pending.pop_back();
        if (depths[node] < kShallowDepth) {
            continue;  // its children are shallow, already in place
        }
        for (std::uint32_t child = firstEdge[node] + 1; child <= firstEdge[node + 1]; ++child) {
            places[child] = next++;
        }
        for (std::uint32_t child = firstEdge[node + 1]; child > firstEdge[node]; --child) {
            pending.push_back(child);
        }
    }
    return places;
}

}  // namespace

// The arrays of an index built at run time, which its tables view.
struct TWordIndex::TStorage
{
    std::string Words;
    std::vector<std::uint32_t> WordStarts;
    std::array<std::uint8_t, 256> Symbols{};
    std::vector<std::uint32_t> FirstEdge;
    std::vector<std::uint8_t> EdgeSymbols;
    std::vector<std::int32_t> NodeEntries;
    std::array<std::int32_t, 256> RootChildren{};
    std::vector<std::uint32_t> Steps;
    std::vector<std::int32_t> PairChildren;
};

TWordIndex::TWordIndex(std::string_view list) : Storage(std::make_unique<TStorage>())
{
    Storage->Words.reserve(list.size());
    Storage->WordStarts.push_back(0);
    while (!list.empty()) {
        const std::size_t end = std::min(list.find('\n'), list.size());
        std::string_view word = list.substr(0, end);
        if (!word.empty() && word.back() == '\r') {
            word.remove_suffix(1);
        }
        Storage->Words.append(word);
        Storage->WordStarts.push_back(static_cast<std::uint32_t>(Storage->Words.size()));
        list.remove_prefix(end == list.size() ? end : end + 1);
    }
    Tables.Words = Storage->Words;
    Tables.WordStarts = Storage->WordStarts;

    // Symbols follow byte order, so sorting entries by bytes sorts them by symbols too.
    std::array<bool, 256> used{};
    for (const char c : Storage->Words) {
        used[static_cast<unsigned char>(c)] = true;
    }
    Storage->Symbols.fill(kNoSymbol);
    std::uint8_t symbolCount = 0;
    for (int c = 0; c < 256 && symbolCount < kNoSymbol; ++c) {
        if (used[c] && !(c >= 'A' && c <= 'Z')) {
            Storage->Symbols[c] = symbolCount++;
        }
    }
    // The text is lower-cased as it is read; an entry holding an upper-case letter (or a
    // byte beyond the symbols) can never match lower-cased text, as in a plain comparison.
    for (int c = 'A'; c <= 'Z'; ++c) {
        Storage->Symbols[c] = Storage->Symbols[LowerAscii(static_cast<unsigned char>(c))];
    }
    const auto isReachable = [this](std::string_view word) {
        return !word.empty() && std::all_of(word.begin(), word.end(), [this](char c) {
            return Storage->Symbols[static_cast<unsigned char>(c)] != kNoSymbol &&
                   !(c >= 'A' && c <= 'Z') && c != ' ';
        });
    };

    // Entries sorted by bytes, the earlier one first among equals.
    std::vector<std::int32_t> order;
    order.reserve(static_cast<std::size_t>(Count()));
    for (int index = 0; index < Count(); ++index) {
        if (isReachable(GetWord(index))) {
            order.push_back(index);
        }
    }
    const auto byWord = [this](std::int32_t left, std::int32_t right) {
        return GetWord(left) < GetWord(right);
    };
    if (!std::is_sorted(order.begin(), order.end(), byWord)) {
        std::stable_sort(order.begin(), order.end(), byWord);
    }

    // Level by level, the sorted entries give each depth's distinct prefixes grouped by
    // parent in parent order: numbering nodes in that order keeps every node's children
    // together and sorted, and makes edge e the one leading to node e + 1.
    Storage->NodeEntries.reserve(Storage->Words.size() + 1);
    Storage->EdgeSymbols.reserve(Storage->Words.size());
    Storage->NodeEntries.push_back(kNone);
    std::vector<std::uint32_t> childCounts(1, 0);
    childCounts.reserve(Storage->Words.size() + 1);
    std::vector<std::int32_t> nodes(order.size(), 0);  // node of each sorted entry's prefix
    std::vector<std::size_t> active(order.size());     // sorted entries at least depth long
    for (std::size_t k = 0; k < active.size(); ++k) {
        active[k] = k;
    }
    for (std::size_t depth = 1; !active.empty(); ++depth) {
        std::int32_t lastParent = kNone;
        std::uint8_t lastSymbol = kNoSymbol;
        std::size_t kept = 0;
        for (const std::size_t k : active) {
            const std::int32_t entry = order[k];
            const std::string_view word = GetWord(entry);
            const std::uint8_t symbol =
                Storage->Symbols[static_cast<unsigned char>(word[depth - 1])];
            const std::int32_t parent = nodes[k];
            if (parent != lastParent || symbol != lastSymbol) {
                Storage->EdgeSymbols.push_back(symbol);
                Storage->NodeEntries.push_back(kNone);
                childCounts.push_back(0);
                ++childCounts[static_cast<std::size_t>(parent)];
                lastParent = parent;
                lastSymbol = symbol;
            }
            const auto node = static_cast<std::int32_t>(Storage->NodeEntries.size() - 1);
            nodes[k] = node;
            if (word.size() == depth) {
                std::int32_t& nodeEntry = Storage->NodeEntries[static_cast<std::size_t>(node)];
                if (nodeEntry == kNone) {
                    nodeEntry = entry;  // a later duplicate never wins a tie
                }
            } else {
                active[kept++] = k;
            }
        }
        active.resize(kept);
    }
    Storage->FirstEdge.reserve(Storage->NodeEntries.size() + 1);
    Storage->FirstEdge.push_back(0);
    for (const std::uint32_t count : childCounts) {
        Storage->FirstEdge.push_back(Storage->FirstEdge.back() + count);
    }

    Tables.Symbols = Storage->Symbols;
    Tables.FirstEdge = Storage->FirstEdge;
    Tables.EdgeSymbols = Storage->EdgeSymbols;
    Tables.NodeEntries = Storage->NodeEntries;
    Storage->RootChildren.fill(kNone);
    for (int c = 0; c < 256; ++c) {
        if (Storage->Symbols[c] != kNoSymbol) {
            Storage->RootChildren[c] = Child(0, Storage->Symbols[c]);
        }
    }
    Tables.RootChildren = Storage->RootChildren;
    if (symbolCount <= kMaskedSymbols) {
        const std::vector<std::uint32_t> places = PlaceForWalking(Storage->FirstEdge);
        Storage->Steps.resize(places.size() * kStepWords);
        for (std::size_t node = 0; node < places.size(); ++node) {
            const std::uint32_t firstEdge = Storage->FirstEdge[node];
            std::uint32_t mask = 0;
            for (std::uint32_t edge = firstEdge; edge < Storage->FirstEdge[node + 1]; ++edge) {
                mask |= std::uint32_t{1} << Storage->EdgeSymbols[edge];
            }
            std::uint32_t* const step = &Storage->Steps[places[node] * kStepWords];
            step[0] = mask;
            step[1] = mask != 0 ? places[firstEdge + 1] : 0;
            step[2] = static_cast<std::uint32_t>(Storage->NodeEntries[node]);
        }
        Tables.Steps = Storage->Steps;
        Storage->PairChildren.assign(kMaskedSymbols * kMaskedSymbols, kNone);
        for (std::uint8_t first = 0; first < symbolCount; ++first) {
            const std::int32_t node = Child(0, first);
            for (std::uint8_t second = 0; node != kNone && second < symbolCount; ++second) {
                Storage->PairChildren[first * kMaskedSymbols + second] = Child(node, second);
            }
        }
        Tables.PairChildren = Storage->PairChildren;
    }
}

TWordIndex::TWordIndex(const TTables& tables) : Tables(tables)
{
    assert(Tables.Symbols.size() == 256 && Tables.RootChildren.size() == 256);
    assert(!Tables.WordStarts.empty() && Tables.FirstEdge.size() == Tables.NodeEntries.size() + 1);
    assert(Tables.Steps.empty() || Tables.Steps.size() == Tables.NodeEntries.size() * kStepWords);
    assert(Tables.PairChildren.size() ==
           (Tables.Steps.empty() ? 0 : kMaskedSymbols * kMaskedSymbols));
}

TWordIndex::~TWordIndex() = default;

std::string_view TWordIndex::GetWord(int index) const
{
    const auto position = static_cast<std::size_t>(index);
    return std::string_view(Tables.Words)
        .substr(Tables.WordStarts[position],
                Tables.WordStarts[position + 1] - Tables.WordStarts[position]);
}

std::int32_t TWordIndex::Child(std::int32_t node, std::uint8_t symbol) const
{
    const auto index = static_cast<std::size_t>(node);
    const auto begin = Tables.EdgeSymbols.begin() + Tables.FirstEdge[index];
    const auto end = Tables.EdgeSymbols.begin() + Tables.FirstEdge[index + 1];
    for (auto edge = begin; edge != end; ++edge) {
        if (*edge >= symbol) {
            return *edge == symbol
                       ? static_cast<std::int32_t>(edge - Tables.EdgeSymbols.begin()) + 1
                       : kNone;
        }
    }
    return kNone;
}

// Every entry occurring in the text ends on the trie path from one of its positions, so
// walking from each start meets them all. Always inlined, so that the walk is built for the
// processor its caller is built for.
template <typename TOnMatch, typename TAskNow>
[[gnu::always_inline]] inline void TWordIndex::ForEachMatch(std::string_view text,
                                                            std::size_t minimumLength,
                                                            TOnMatch&& onMatch,
                                                            TAskNow&& askNow) const
{
    const std::size_t length = text.size();
    for (std::size_t start = 0; start < length && length - start >= minimumLength; ++start) {
        if (askNow()) {
            return;
        }
        minimumLength = ForEachMatchAt(text, start, minimumLength, onMatch);
    }
}

template <typename TOnMatch>
[[gnu::always_inline]] inline std::size_t TWordIndex::ForEachMatchAt(std::string_view text,
                                                                     std::size_t start,
                                                                     std::size_t minimumLength,
                                                                     TOnMatch&& onMatch) const
{
    const std::size_t length = text.size();
    std::int32_t node = Tables.RootChildren[static_cast<unsigned char>(text[start])];
    if (node == kNone) {
        return minimumLength;
    }
    std::size_t position = start + 1;
    if (!Tables.Steps.empty()) {
        // One read of one place per step, the node's entry included; the first two levels in
        // one step, the first one's entry read beside it.
        const std::uint32_t* const steps = Tables.Steps.data();
        if (const auto entry =
                static_cast<std::int32_t>(steps[static_cast<std::size_t>(node) * kStepWords + 2]);
            entry != kNone) {
            minimumLength = onMatch(start, 1, entry);
        }
        if (position == length) {
            return minimumLength;
        }
        const unsigned first = Tables.Symbols[static_cast<unsigned char>(text[start])];
        const unsigned second = Tables.Symbols[static_cast<unsigned char>(text[position])];
        if (second >= kMaskedSymbols) {
            return minimumLength;
        }
        node = Tables.PairChildren[first * kMaskedSymbols + second];
        if (node == kNone) {
            return minimumLength;
        }
        ++position;
        for (;;) {
            const std::uint32_t* const step = steps + static_cast<std::size_t>(node) * kStepWords;
            if (const auto entry = static_cast<std::int32_t>(step[2]); entry != kNone) {
                minimumLength = onMatch(start, position - start, entry);
            }
            if (position == length) {
                return minimumLength;
            }
            // A byte beyond the symbols (kNoSymbol) tests a bit above the mask, which is clear.
            const unsigned symbol =
                Tables.Symbols[static_cast<unsigned char>(text[position])] & 63U;
            const std::uint32_t mask = step[0];
            if (((std::uint64_t{mask} >> symbol) & 1U) == 0) {
                return minimumLength;
            }
            // The children before this one are the set bits below it.
            node = static_cast<std::int32_t>(step[1]) +
                   CountBits(mask & ((std::uint32_t{1} << symbol) - 1));
            ++position;
        }
    }
    for (;;) {
        const std::int32_t entry = Tables.NodeEntries[static_cast<std::size_t>(node)];
        if (entry != kNone) {
            minimumLength = onMatch(start, position - start, entry);
        }
        if (position == length) {
            return minimumLength;
        }
        const std::uint8_t symbol = Tables.Symbols[static_cast<unsigned char>(text[position])];
        if (symbol == kNoSymbol) {
            return minimumLength;
        }
        node = Child(node, symbol);
        if (node == kNone) {
            return minimumLength;
        }
        ++position;
    }
}

std::string_view TWordIndex::FindLongestWord(std::string_view text) const
{
    // The whole-text match needs no case of its own: no other entry can be longer, and a
    // duplicate keeps the earlier position.
    std::size_t bestLength = 0;
    std::int32_t bestEntry = kNone;
    ForEachMatch(
        text, 0,
        [&](std::size_t, std::size_t wordLength, std::int32_t entry) {
            if (wordLength > bestLength || (wordLength == bestLength && entry < bestEntry)) {
                bestLength = wordLength;
                bestEntry = entry;
            }
            return bestLength;  // starts too close to the end cannot win any more
        },
        [] { return false; });
    return bestEntry == kNone ? std::string_view() : GetWord(bestEntry);
}

// The walk counts bits at nearly every step: where the processor has an instruction for it, as
// nearly all do, the count is one step instead of a dozen. The build for ThreadSanitizer keeps
// to one version: the loader runs the code that picks one before that checker is ready for it.
// So does clang's: it makes the versions of a member function but not the code that picks one.
#if defined(__x86_64__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
[[gnu::target_clones("popcnt", "default")]]
#endif
bool TWordIndex::TakeWords(std::span<char> text,
                           const std::function<void(std::string_view word)>& onWord,
                           const std::function<bool()>& isAborted) const
{
    for (char& c : text) {
        c = static_cast<char>(LowerAscii(static_cast<unsigned char>(c)));
    }
    const std::string_view searched(text.data(), text.size());
    std::size_t untilAsking = kAbortInterval;
    bool aborted = false;
    const auto askNow = [&] {
        if (--untilAsking == 0) {
            untilAsking = kAbortInterval;
            aborted = isAborted && isAborted();
        }
        return aborted;
    };
    // A password of usual length meets a few words at most: its matches stay in place; a
    // longer text's, up to a few thousand, are sorted in a buffer in one go.
    std::array<TMatch, 32> inPlace;
    std::size_t inPlaceCount = 0;
    std::vector<TMatch> spilled;
    bool tooMany = false;
    const std::size_t pastEveryStart = text.size() + 1;  // the walk ends at once
    ForEachMatch(
        searched, 0,
        [&](std::size_t start, std::size_t length, std::int32_t entry) {
            const TMatch match(static_cast<std::uint32_t>(length), entry, start);
            if (inPlaceCount < inPlace.size()) {
                inPlace[inPlaceCount++] = match;
            } else if (spilled.size() < kSortedMatches) {
                if (spilled.empty()) {
                    spilled.assign(inPlace.begin(), inPlace.end());
                }
                spilled.push_back(match);
            } else {
                tooMany = true;
                return pastEveryStart;
            }
            return askNow() ? pastEveryStart : std::size_t{0};
        },
        askNow);
    if (aborted) {
        return false;
    }
    if (tooMany) {
        spilled = {};
        // Matches are counted as well as placed: no more can start at a position than the
        // longest entry has characters.
        std::size_t longestEntry = 1;
        for (int index = 0; index < Count(); ++index) {
            longestEntry = std::max(longestEntry, GetWord(index).size());
        }
        return text.size() <= std::numeric_limits<std::uint32_t>::max() / longestEntry
                   ? TakeManyWords<std::uint32_t>(text, onWord, askNow)
                   : TakeManyWords<std::size_t>(text, onWord, askNow);
    }
    // Blanking only ever removes occurrences (no entry holds a space), so repeated searches
    // pick the matches in this fixed order, each if it is still intact: the longest word,
    // the earlier entry, and of one word the first occurrence left.
    const std::span<TMatch> matches =
        spilled.empty() ? std::span<TMatch>(inPlace.data(), inPlaceCount) : std::span(spilled);
    if (spilled.empty()) {
        SortFewMatches(matches);
    } else {
        std::sort(matches.begin(), matches.end(), [](const TMatch& left, const TMatch& right) {
            if (left.Length != right.Length) {
                return left.Length > right.Length;
            }
            return left.Entry != right.Entry ? left.Entry < right.Entry : left.Start < right.Start;
        });
    }
    for (const TMatch& match : matches) {
        if (askNow()) {
            return false;
        }
        // Blanks are the only change the text sees and no entry found holds one, so an
        // occurrence without a blank is still whole: no need to compare it with its word.
        const auto begin = text.begin() + static_cast<std::ptrdiff_t>(match.Start);
        if (std::none_of(begin, begin + match.Length, [](char c) { return c == ' '; })) {
            const std::string_view word = GetWord(match.Entry);
            onWord(word);
            std::fill_n(begin, match.Length, ' ');
        }
    }
    return true;
}

// The order of taking, as TakeWords sorts it, without holding a record per match: entries by
// length, longest first, then by position in the list; and each entry's matches in the order
// of the text, which is the order a walk meets them. So a walk counts each entry's matches,
// which gives every entry its place in one array, and a second walk puts the starts there.
template <typename TStart, typename TAskNow>
bool TWordIndex::TakeManyWords(std::span<char> text,
                               const std::function<void(std::string_view word)>& onWord,
                               TAskNow&& askNow) const
{
    const std::string_view searched(text.data(), text.size());
    bool stopped = false;
    const auto stopNow = [&] {
        stopped = stopped || askNow();
        return stopped;
    };
    const std::size_t pastEveryStart = text.size() + 1;
    // The matches of each entry, then where its next one goes, then where its last one ends.
    std::vector<TStart> slots(static_cast<std::size_t>(Count()), 0);
    TStart total = 0;
    // Starts with a match, a bit each: the second walk leaves out the others.
    constexpr std::size_t kBlockBits = 64;
    std::vector<std::uint64_t> matchedStarts((text.size() + kBlockBits - 1) / kBlockBits, 0);
    ForEachMatch(
        searched, 0,
        [&](std::size_t start, std::size_t, std::int32_t entry) {
            ++slots[static_cast<std::size_t>(entry)];
            ++total;
            matchedStarts[start / kBlockBits] |= std::uint64_t{1} << (start % kBlockBits);
            return stopNow() ? pastEveryStart : std::size_t{0};
        },
        stopNow);
    if (stopped) {
        return false;
    }
    std::vector<std::int32_t> order;
    for (std::int32_t entry = 0; entry < Count(); ++entry) {
        if (slots[static_cast<std::size_t>(entry)] > 0) {
            order.push_back(entry);
        }
    }
    // At most the list's size, whatever the text: sorted in one go.
    std::stable_sort(order.begin(), order.end(), [this](std::int32_t left, std::int32_t right) {
        return GetWord(left).size() > GetWord(right).size();
    });
    TStart offset = 0;
    for (const std::int32_t entry : order) {
        offset += std::exchange(slots[static_cast<std::size_t>(entry)], offset);
    }
    // Its pages are first touched as the starts are placed, not all at once beforehand.
    const auto starts = std::make_unique_for_overwrite<TStart[]>(total);
    const auto place = [&](std::size_t start, std::size_t, std::int32_t entry) {
        starts[slots[static_cast<std::size_t>(entry)]++] = static_cast<TStart>(start);
        return stopNow() ? pastEveryStart : std::size_t{0};
    };
    for (std::size_t block = 0; block < matchedStarts.size(); ++block) {
        for (std::uint64_t bits = matchedStarts[block]; bits != 0; bits &= bits - 1) {
            if (stopNow()) {
                return false;
            }
            const auto bit = static_cast<std::size_t>(std::countr_zero(bits));
            ForEachMatchAt(searched, block * kBlockBits + bit, 0, place);
        }
    }
    if (stopped) {
        return false;
    }
    TStart next = 0;
    for (const std::int32_t entry : order) {
        const std::string_view word = GetWord(entry);
        for (const TStart end = slots[static_cast<std::size_t>(entry)]; next < end; ++next) {
            if (stopNow()) {
                return false;
            }
            const std::size_t start = starts[next];
            if (searched.compare(start, word.size(), word) == 0) {
                onWord(word);
                std::fill_n(text.begin() + static_cast<std::ptrdiff_t>(start), word.size(), ' ');
            }
        }
    }
    return true;
}

}  // namespace kestrix
