#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kestrix {

// A file was not read or not replaced; what() says why in words fit for the user
// ("Not a regular file", "No space left on device").
class TSafeFileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

enum class TFileAccess
{
    OwnerOnly,     // readable and writable by its owner alone, whatever the old file allowed
    KeepExisting,  // a replaced file keeps its access rights; a new one gets the usual ones
};

// Writes bytes to a new file in the folder of fileName and renames it over fileName only once
// all of them are on disk, so a failure leaves what was there untouched. Replaces only a
// regular file that belongs to this user and that the user may write, or creates a missing
// one; a link to such a file is followed and stays a link. Temporary files that a killed save
// left beside the file are removed first. TSafeFileError when nothing was replaced.
void ReplaceFile(const std::filesystem::path& fileName, std::string_view bytes, TFileAccess access);

// A descriptor for reading a regular file, reached through links too, opened so that a FIFO or
// device in its place neither blocks nor is opened at all. The caller closes it.
// TSafeFileError.
[[nodiscard]] int OpenRegularFile(const std::filesystem::path& fileName);

// The whole of a regular file of at most maxSize bytes; a larger one, even one that grows
// while it is read, is refused. TSafeFileError.
[[nodiscard]] std::string ReadRegularFile(const std::filesystem::path& fileName,
                                          std::int64_t maxSize);

}  // namespace kestrix
