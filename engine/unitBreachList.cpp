/*
 * Opens a breach list by the kind of file at the path and builds the compact filter of a corpus.
 * fstat picks the reader: a folder goes to the range-file reader, a regular file starting with the
 * filter magic to the filter reader, and any other regular file to the hash-ordered file reader.
 * Any other kind throws TBreachListError.
 */
#include "engine/unitBreachList.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/unitBreachCorpus.h"
#include "engine/unitBreachFilter.h"
#include "engine/unitMappedFile.h"

namespace kestrix {

void TBreachList::FindEach(std::span<const TSha1Digest> hashes,
                           std::span<std::optional<TLeak>> found) const
{
    // This default looks each hash up on its own and in the given order; found must have at least
    // hashes.size() places, which is not checked here.
    for (std::size_t index = 0; index < hashes.size(); ++index) {
        found[index] = Find(hashes[index]);
    }
}

std::unique_ptr<TBreachList> OpenBreachList(const std::string& path)
{
    TReadDescriptor file = OpenForReading(-1, path, "the breach list", path);
    struct stat status
    {
    };
    if (::fstat(file.Get(), &status) != 0) {
        throw TBreachListError("Cannot read the breach list " + path + ": " + std::strerror(errno));
    }
    if (S_ISDIR(status.st_mode)) {
        return OpenBreachRanges(std::move(file), path);
    }
    if (!S_ISREG(status.st_mode)) {
        throw TBreachListError("Cannot read the breach list " + path +
                               ": not a regular file or a folder");
    }
    // Reads at most the magic's size at offset 0, again when a signal interrupts the read; a file
    // shorter than that passes only the bytes it has, so IsBreachFilter gets a shorter view.
    char leading[kBreachFilterMagicSize] = {};
    ssize_t count = 0;
    do {
        count = ::pread(file.Get(), leading, sizeof leading, 0);
    } while (count < 0 && errno == EINTR);
    if (count < 0) {
        throw TBreachListError("Cannot read the breach list " + path + ": " + std::strerror(errno));
    }
    if (IsBreachFilter(std::string_view(leading, static_cast<std::size_t>(count)))) {
        return OpenBreachFilter(std::move(file), path);
    }
    return OpenBreachFile(std::move(file), path);
}

void BuildBreachFilter(const std::string& source, const std::string& target,
                       const TBuildProgress& progress)
{
    // Add expects each key to be no lower than the one before, so the writer relies on
    // ReadCorpusKeys handing keys over in ascending order.
    TBreachFilterWriter writer(target, EstimateCorpusEntries(source));
    ReadCorpusKeys(
        source, [&writer](std::uint64_t key) { writer.Add(key); }, progress);
    writer.Write();
}

}  // namespace kestrix
