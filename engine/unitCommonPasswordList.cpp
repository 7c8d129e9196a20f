/*
 * Builds and searches a list of passwords kept in byte order. A list text is split into distinct
 * entries, sorted, and packed into one string with offsets and input ranks; tables made beforehand
 * are used as they are. IndexEntries records, for each first byte and each printable first pair,
 * the run of sorted positions holding those entries. Find and Narrow start from those runs, which
 * saves the widest binary searches.
 */
#include "engine/unitCommonPasswordList.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <unordered_set>
#include <vector>

namespace kestrix {

// The arrays of a list built at run time, which its tables view.
struct TCommonPasswordList::TStorage
{
    std::string Entries;
    std::vector<std::uint32_t> EntryStarts;
    std::vector<std::uint32_t> Ranks;
};

TCommonPasswordList::TCommonPasswordList(std::string_view list)
    : Storage(std::make_unique<TStorage>())
{
    std::vector<std::string_view> entries;
    std::unordered_set<std::string_view> seen;
    while (!list.empty()) {
        // When there is no line feed, find gives npos and min turns it into the whole remainder;
        // remove_prefix is capped the same way, so a last line without a line feed still ends the
        // loop.
        const std::size_t end = std::min(list.find('\n'), list.size());
        std::string_view entry = list.substr(0, end);
        list.remove_prefix(std::min(end + 1, list.size()));
        if (entry.ends_with('\r')) {
            entry.remove_suffix(1);
        }
        // A repeated entry is skipped, so ranks count only distinct, non-empty entries: from a,
        // empty, b, a, entries gets a and b with ranks 0 and 1.
        if (!entry.empty() && seen.insert(entry).second) {
            entries.push_back(entry);
        }
    }
    // order starts as the input positions 0..n-1, which are the ranks; sorting it by entry text
    // gives the byte order, and each rank then travels with its entry.
    std::vector<std::uint32_t> order(entries.size());
    std::iota(order.begin(), order.end(), 0U);
    // string_view compares bytes as unsigned, as Narrow does.
    std::sort(order.begin(), order.end(), [&](std::uint32_t left, std::uint32_t right) {
        return entries[left] < entries[right];
    });
    Storage->EntryStarts.reserve(order.size() + 1);
    Storage->Ranks.reserve(order.size());
    for (const std::uint32_t rank : order) {
        Storage->EntryStarts.push_back(static_cast<std::uint32_t>(Storage->Entries.size()));
        Storage->Entries += entries[rank];
        Storage->Ranks.push_back(rank);
    }
    // The closing offset makes EntryStarts Count() + 1 long, so GetEntry(index) can always read
    // index + 1.
    Storage->EntryStarts.push_back(static_cast<std::uint32_t>(Storage->Entries.size()));
    Tables = {Storage->Entries, Storage->EntryStarts, Storage->Ranks};
    IndexEntries();
}

TCommonPasswordList::TCommonPasswordList(const TTables& tables) : Tables(tables)
{
    IndexEntries();
}

TCommonPasswordList::~TCommonPasswordList() = default;

void TCommonPasswordList::IndexEntries()
{
    // Because the entries are sorted, those sharing a first byte or pair are contiguous. widen
    // sets First at the first one seen and moves Last past each, giving a half-open range. front()
    // relies on no entry being empty.
    for (int index = 0; index < Count(); ++index) {
        const std::string_view entry = GetEntry(index);
        MaxEntryLength = std::max(MaxEntryLength, entry.size());
        const auto widen = [index](TRange& range) {
            if (range.Empty()) {
                range.First = index;
            }
            range.Last = index + 1;
        };
        widen(FirstByteRanges[static_cast<unsigned char>(entry.front())]);
        if (const std::optional<int> pair = PrintablePair(entry)) {
            widen(PrintablePairRanges[*pair]);
        }
    }
}

std::optional<int> TCommonPasswordList::PrintablePair(std::string_view text)
{
    // Bytes outside space to tilde give a value below 0 or at least 95 and are rejected. For
    // example, ab gives 65 * 95 + 66 = 6241.
    const auto printable = [](char c) { return c - kPrintableFirst; };
    if (text.size() < 2 || printable(text[0]) < 0 || printable(text[0]) >= kPrintableCount ||
        printable(text[1]) < 0 || printable(text[1]) >= kPrintableCount) {
        return std::nullopt;
    }
    return printable(text[0]) * kPrintableCount + printable(text[1]);
}

std::optional<int> TCommonPasswordList::Find(std::string_view text) const
{
    if (text.empty()) {
        return std::nullopt;  // no entry is empty
    }
    // Only the entries sharing its first byte or two can be the text: most of the search done.
    const std::optional<int> pair = PrintablePair(text);
    // The pair range is the narrower one when the first two bytes are printable; otherwise the
    // first-byte range is used. The binary search below runs only inside that range.
    const TRange range =
        pair ? PrintablePairRanges[*pair] : FirstByteRanges[static_cast<unsigned char>(text[0])];
    int first = range.First;
    int last = range.Last;
    while (first < last) {
        const int middle = first + (last - first) / 2;
        const std::string_view entry = GetEntry(middle);
        if (entry == text) {
            return middle;
        }
        // This comparison matches the order the constructor sorted in, so halving the range is
        // sound.
        if (entry < text) {
            first = middle + 1;
        } else {
            last = middle;
        }
    }
    return std::nullopt;
}

TCommonPasswordList::TRange TCommonPasswordList::Narrow(TRange range, std::size_t depth,
                                                        char symbol) const
{
    // An entry that ends at depth has no byte there and sorts before the rest of the range.
    const auto byteAt = [&](int index) {
        const std::string_view entry = GetEntry(index);
        return entry.size() > depth ? static_cast<int>(static_cast<unsigned char>(entry[depth]))
                                    : -1;
    };
    const int wanted = static_cast<unsigned char>(symbol);
    // The whole list at depth 0 is exactly what FirstByteRanges was built for.
    if (depth == 0 && range.First == 0 && range.Last == Count()) {
        return FirstByteRanges[wanted];
    }
    if (depth == 1 && !range.Empty()) {
        const char first = GetEntry(range.First).front();
        const TRange whole = FirstByteRanges[static_cast<unsigned char>(first)];
        const char pair[] = {first, symbol};
        const std::optional<int> slot = PrintablePair({pair, 2});
        // The pair table only holds when range is exactly the first byte's whole range; any other
        // range at depth 1 falls through to the searches.
        if (slot && range.First == whole.First && range.Last == whole.Last) {
            return PrintablePairRanges[*slot];
        }
    }
    // Within a range sharing depth bytes, the byte at depth never decreases, with a shorter entry
    // at -1 first. The first search finds the first byte at or above wanted, the second the first
    // byte above it. For ab, abc, abd, abe at depth 2 with d, this gives 2 and 3.
    int first = range.First;
    int last = range.Last;
    while (first < last) {
        const int middle = first + (last - first) / 2;
        if (byteAt(middle) < wanted) {
            first = middle + 1;
        } else {
            last = middle;
        }
    }
    int end = first;
    last = range.Last;
    while (end < last) {
        const int middle = end + (last - end) / 2;
        if (byteAt(middle) <= wanted) {
            end = middle + 1;
        } else {
            last = middle;
        }
    }
    return {first, end};
}

std::optional<int> TCommonPasswordList::EntryEndingAt(TRange range, std::size_t depth) const
{
    // An entry equal to the shared prefix sorts before every longer one, so only range.First can
    // be it.
    if (!range.Empty() && GetEntry(range.First).size() == depth) {
        return range.First;
    }
    return std::nullopt;
}

}  // namespace kestrix
