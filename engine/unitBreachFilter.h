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

// Replaces target with the filter of keys; keys is used up. Throws TBreachListError.
void WriteBreachFilter(std::vector<std::uint64_t>& keys, const std::string& target);

}  // namespace kestrix
