#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/unitBreachList.h"
#include "engine/unitMappedFile.h"

namespace kestrix {

// The compact form of a corpus: a binary fuse filter (3-wise, 16-bit fingerprints) over the
// first 64 bits of each hash. About 2.25 bytes an entry for large corpora; a hash that is not
// in the corpus is reported found with a probability of 1/65,536.
inline constexpr double kBreachFilterFalsePositiveRate = 1.0 / 65536;

// Bytes at the start of a file that tell a filter.
inline constexpr std::size_t kBreachFilterMagicSize = 8;
[[nodiscard]] bool IsBreachFilter(std::string_view leading) noexcept;

// Maps a filter written by WriteBreachFilter. Throws TBreachListError for a truncated or
// damaged one, or one of a later format.
[[nodiscard]] std::unique_ptr<TBreachList> OpenBreachFilter(TReadDescriptor file,
                                                            const std::string& path);

// Builds the filter of a corpus from the keys of its entries (LeadingKey) in ascending order,
// one partition of keys at a time: the keys are split by their leading bits, so that a lookup
// reads one partition's filter, and a build holds the keys of one partition only.
class TBreachFilterWriter final
{
public:
    // expectedEntries, an estimate, sets the number of partitions.
    TBreachFilterWriter(std::string target, std::uint64_t expectedEntries);
    TBreachFilterWriter(const TBreachFilterWriter&) = delete;
    TBreachFilterWriter& operator=(const TBreachFilterWriter&) = delete;

    // key is never below the one before. Throws TBreachListError.
    void Add(std::uint64_t key);
    // Replaces target with the filter of the keys added. Throws TBreachListError.
    void Write();
    // Distinct keys in the partitions built so far.
    [[nodiscard]] std::uint64_t Entries() const noexcept { return EntryCount; }

private:
    const std::string Target;
    const std::uint32_t PartitionBits;
    std::uint64_t Built = 0;  // partitions done
    std::uint64_t EntryCount = 0;
    std::uint64_t SeedState = 0x4b65737472697842ULL;  // the same corpus gives the same file
    std::vector<std::uint64_t> Keys;                  // of the partition being gathered
    std::string Bytes;                                // header, table, fingerprints built

    void BuildPartition();
};

}  // namespace kestrix
