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
        const std::size_t end = std::min(list.find('\n'), list.size());
        std::string_view entry = list.substr(0, end);
        list.remove_prefix(std::min(end + 1, list.size()));
        if (entry.ends_with('\r')) {
            entry.remove_suffix(1);
        }
        if (!entry.empty() && seen.insert(entry).second) {
            entries.push_back(entry);
        }
    }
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
    Storage->EntryStarts.push_back(static_cast<std::uint32_t>(Storage->Entries.size()));
    Tables = {Storage->Entries, Storage->EntryStarts, Storage->Ranks};
    MeasureEntries();
}

TCommonPasswordList::TCommonPasswordList(const TTables& tables) : Tables(tables)
{
    MeasureEntries();
}

TCommonPasswordList::~TCommonPasswordList() = default;

void TCommonPasswordList::MeasureEntries()
{
    for (int index = 0; index < Count(); ++index) {
        MaxEntryLength = std::max(MaxEntryLength, GetEntry(index).size());
    }
}

std::string_view TCommonPasswordList::GetEntry(int index) const
{
    const std::uint32_t start = Tables.EntryStarts[index];
    return Tables.Entries.substr(start, Tables.EntryStarts[index + 1] - start);
}

std::optional<int> TCommonPasswordList::Find(std::string_view text) const
{
    int first = 0;
    int last = Count();
    while (first < last) {
        const int middle = first + (last - first) / 2;
        const std::string_view entry = GetEntry(middle);
        if (entry == text) {
            return middle;
        }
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
    if (!range.Empty() && GetEntry(range.First).size() == depth) {
        return range.First;
    }
    return std::nullopt;
}

}  // namespace kestrix
