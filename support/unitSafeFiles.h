#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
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
// one; it keeps the old file's access rights and group (or, with OwnerOnly, its group alone).
// A link is followed, and stays a link, only when the link itself belongs to this user. The
// folder is opened once and every look, the temporary, the clean-up of temporaries that a
// killed save left and the rename go through it, so that a folder swapped for a link in the
// middle of a save changes nothing outside the folder that was looked at. With readBackLimit,
// an existing file larger than that or one the user may not read holds what the caller never
// read, and is left alone. TSafeFileError when nothing was replaced.
void ReplaceFile(const std::filesystem::path& fileName, std::string_view bytes, TFileAccess access,
                 std::optional<std::int64_t> readBackLimit = std::nullopt);

// Whether fileName names an entry (of any kind) that belongs to this user; for a link, the link
// itself. False when there is none or it cannot be looked at.
[[nodiscard]] bool IsOwnEntry(const std::filesystem::path& fileName) noexcept;

// A descriptor for reading a regular file, reached through links of this user too (as
// ReplaceFile follows them), opened so that a FIFO or device in its place neither blocks nor
// is opened at all. A file that a save replaces meanwhile opens as the old file or the new
// one. The caller closes it. TSafeFileError.
[[nodiscard]] int OpenRegularFile(const std::filesystem::path& fileName);

// The whole of a regular file of at most maxSize bytes; a larger one, even one that grows
// while it is read, is refused. TSafeFileError.
[[nodiscard]] std::string ReadRegularFile(const std::filesystem::path& fileName,
                                          std::int64_t maxSize);

}  // namespace kestrix
