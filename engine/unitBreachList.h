#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

#include "engine/unitLeak.h"

namespace kestrix {

// A breach list that cannot be used: missing, unreadable, of the wrong format, truncated or
// out of order. The message names the path and what is wrong with it.
class TBreachListError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A downloaded breach corpus or a filter built from one. Lookups may run on several threads
// at once.
class TBreachList
{
public:
    virtual ~TBreachList() = default;
    // Throws TBreachListError when the lookup finds the data broken.
    [[nodiscard]] virtual std::optional<TLeak> Find(const TSha1Digest& hash) const = 0;
    // Looks every hash up, each answer in found at its hash's place (found is as long as
    // hashes); lists that read faster in order of hash take them so. Throws TBreachListError
    // when a lookup finds the data broken.
    virtual void FindEach(std::span<const TSha1Digest> hashes,
                          std::span<std::optional<TLeak>> found) const;
};

// Opens what is at path: a single file ordered by hash, a folder of range files, or a filter.
// Throws TBreachListError.
[[nodiscard]] std::unique_ptr<TBreachList> OpenBreachList(const std::string& path);

// Told how many entries of how many have been read so far.
using TBuildProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;

// Writes the compact filter of a corpus (a single file or a folder of range files) to target.
// Throws TBreachListError.
void BuildBreachFilter(const std::string& source, const std::string& target,
                       const TBuildProgress& progress);

}  // namespace kestrix
