#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace kestrix {

// Read-only list of passwords in byte order, each with its rank in the list it was made from,
// safe to share between threads once built. Entries are searched by whole text or narrowed
// byte by byte, so that many spellings of one text are tried in a single walk.
class TCommonPasswordList final
{
public:
    // The arrays a list answers from.
    struct TTables
    {
        std::string_view Entries;                    // the entries back to back, in byte order
        std::span<const std::uint32_t> EntryStarts;  // Count() + 1 offsets into Entries
        std::span<const std::uint32_t> Ranks;        // Count(): 0 for the most common entry
    };

    // Entries at positions First .. Last - 1 of the byte order.
    struct TRange
    {
        int First = 0;
        int Last = 0;

        [[nodiscard]] bool Empty() const { return First >= Last; }
    };

    // list: entries separated by line feeds (a carriage return before one is dropped), most
    // common first. Empty lines are skipped; a repeated entry keeps its first rank.
    explicit TCommonPasswordList(std::string_view list);
    // A list over tables made beforehand (by GetTables of a built one); they must outlive it.
    // Nothing is built: the program's own list comes this way from read-only data.
    explicit TCommonPasswordList(const TTables& tables);
    TCommonPasswordList(const TCommonPasswordList&) = delete;
    TCommonPasswordList& operator=(const TCommonPasswordList&) = delete;
    ~TCommonPasswordList();

    [[nodiscard]] const TTables& GetTables() const { return Tables; }

    [[nodiscard]] int Count() const { return static_cast<int>(Tables.Ranks.size()); }
    // The entry and its rank at a 0-based position in byte order.
    [[nodiscard]] std::string_view GetEntry(int index) const
    {
        const std::uint32_t start = Tables.EntryStarts[index];
        return Tables.Entries.substr(start, Tables.EntryStarts[index + 1] - start);
    }
    [[nodiscard]] std::uint32_t GetRank(int index) const { return Tables.Ranks[index]; }
    [[nodiscard]] std::size_t MaxLength() const { return MaxEntryLength; }

    // The position of text in byte order when it is an entry.
    [[nodiscard]] std::optional<int> Find(std::string_view text) const;

    [[nodiscard]] TRange All() const { return {0, Count()}; }
    // The entries of range whose byte at depth is symbol; every entry of range must share its
    // first depth bytes, as those of All() and of a range this answered for depth - 1 do.
    [[nodiscard]] TRange Narrow(TRange range, std::size_t depth, char symbol) const;
    // The position of the entry exactly depth bytes long in such a range, the shared prefix
    // itself, when there is one.
    [[nodiscard]] std::optional<int> EntryEndingAt(TRange range, std::size_t depth) const;

private:
    struct TStorage;
    std::unique_ptr<TStorage> Storage;  // the arrays of a built list; none for one made beforehand
    TTables Tables;
    std::size_t MaxEntryLength = 0;
    // The entries by first byte, and by first two when both are printable ASCII: they save the
    // two widest searches of a walk, which cost most of it.
    static constexpr int kPrintableFirst = ' ';
    static constexpr int kPrintableCount = '~' - ' ' + 1;
    std::array<TRange, 256> FirstByteRanges{};
    std::array<TRange, kPrintableCount * kPrintableCount> PrintablePairRanges{};

    void IndexEntries();
    // The slot of text's first two bytes in PrintablePairRanges, when both are printable ASCII.
    [[nodiscard]] static std::optional<int> PrintablePair(std::string_view text);
};

// The list of the most common leaked passwords, made when the program was built and linked in
// as read-only data: nothing is built at run time.
[[nodiscard]] const TCommonPasswordList& SharedCommonPasswordList();

}  // namespace kestrix
