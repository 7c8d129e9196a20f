#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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

// The first 64 bits of every hash in a corpus of either form, in the corpus's order, for the
// filter. Progress counts entries; the total is estimated until the last call.
void ReadCorpusKeys(const std::string& path, std::vector<std::uint64_t>& keys,
                    const TBuildProgress& progress);

// The first 64 bits of a hash, as the filter keys entries.
[[nodiscard]] std::uint64_t LeadingKey(const TSha1Digest& hash) noexcept;

}  // namespace kestrix
