#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/unitBreachList.h"
#include "engine/unitMappedFile.h"

namespace kestrix {

// The single downloaded file: "HEX40:COUNT" lines ordered by hash, CR LF or LF, hexadecimal
// in either case. Opened once; lookups read a few pages of the mapping.
[[nodiscard]] std::unique_ptr<TBreachList> OpenBreachFile(TReadDescriptor file,
                                                          const std::string& path);

// The folder of range files: one "XXXXX.txt" per five-digit prefix, holding "SUFFIX35:COUNT"
// lines. A lookup reads the one range file of its prefix. folder is the open folder.
[[nodiscard]] std::unique_ptr<TBreachList> OpenBreachRanges(TReadDescriptor folder,
                                                            const std::string& path);

// Takes the key of an entry.
using TKeySink = std::function<void(std::uint64_t key)>;

// Hands on the first 64 bits of every hash in a corpus of either form, in the corpus's order,
// for the filter. Progress counts entries; the total is estimated until the last call. Throws
// TBreachListError, also when the keys go down: a corpus out of order.
void ReadCorpusKeys(const std::string& path, const TKeySink& onKey, const TBuildProgress& progress);

// About how many entries the corpus at path holds, from its size alone; 0 when it cannot be
// looked at.
[[nodiscard]] std::uint64_t EstimateCorpusEntries(const std::string& path) noexcept;

// The first 64 bits of a hash, as the filter keys entries.
[[nodiscard]] std::uint64_t LeadingKey(const TSha1Digest& hash) noexcept;

}  // namespace kestrix
