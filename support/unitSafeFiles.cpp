#include "support/unitSafeFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <optional>
#include <system_error>

namespace kestrix {
namespace {

namespace fs = std::filesystem;

constexpr const char* kNotRegular = "Not a regular file";
constexpr const char* kOtherOwner = "Owned by another user";
constexpr const char* kMissingLinkTarget = "A link to a missing file";
// A temporary is the target's name, this, the process id, "-" and a count.
constexpr std::string_view kTemporaryMark = ".tmp";

TSafeFileError Failure(int error)
{
    return TSafeFileError(std::system_category().message(error));
}

class TDescriptor final
{
public:
    explicit TDescriptor(int descriptor) : Descriptor(descriptor) {}
    ~TDescriptor()
    {
        if (Descriptor >= 0) {
            ::close(Descriptor);
        }
    }
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;

    [[nodiscard]] int Get() const { return Descriptor; }
    // Hands the descriptor over to the caller, who closes it.
    [[nodiscard]] int Release()
    {
        const int descriptor = Descriptor;
        Descriptor = -1;
        return descriptor;
    }

private:
    int Descriptor;
};

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

fs::path FolderOf(const fs::path& fileName)
{
    return fileName.has_parent_path() ? fileName.parent_path() : fs::path(".");
}

// What a save of fileName replaces: the name itself, or for a link the regular file it ends
// at, so that the link survives. Anything else is refused before a byte is written: renaming
// over a device, FIFO, socket or folder would destroy it, and a file of another user would
// change hands (a link to one may have been planted to make this program overwrite it).
fs::path SaveTarget(const fs::path& fileName, struct stat& existing, bool& exists)
{
    exists = false;
    if (::lstat(fileName.c_str(), &existing) != 0) {
        if (errno == ENOENT) {
            return fileName;
        }
        throw Failure(errno);
    }
    fs::path target = fileName;
    if (S_ISLNK(existing.st_mode)) {
        const std::unique_ptr<char, decltype(&std::free)> resolved(
            ::realpath(fileName.c_str(), nullptr), &std::free);
        if (!resolved) {
            throw errno == ENOENT ? TSafeFileError(kMissingLinkTarget) : Failure(errno);
        }
        target = resolved.get();
        if (::stat(target.c_str(), &existing) != 0) {
            throw Failure(errno);
        }
    }
    if (!S_ISREG(existing.st_mode)) {
        throw TSafeFileError(kNotRegular);
    }
    if (existing.st_uid != ::geteuid()) {
        throw TSafeFileError(kOtherOwner);
    }
    // The rename needs only the folder's permission; a file made read-only stays as it is.
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
        throw Failure(errno);
    }
    exists = true;
    return target;
}

bool IsTemporaryName(std::string_view name, std::string_view base)
{
    if (name.size() <= base.size() + kTemporaryMark.size() || !name.starts_with(base) ||
        name.substr(base.size(), kTemporaryMark.size()) != kTemporaryMark) {
        return false;
    }
    const std::string_view rest = name.substr(base.size() + kTemporaryMark.size());
    const std::size_t dash = rest.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == rest.size()) {
        return false;
    }
    for (std::size_t at = 0; at < rest.size(); ++at) {
        if (at != dash && (rest[at] < '0' || rest[at] > '9')) {
            return false;
        }
    }
    return true;
}

// A save holds a lock on its temporary from its creation until the rename, and a killed
// process loses its locks; a temporary whose lock can be had is therefore a leftover.
void RemoveStaleTemporaries(const fs::path& target)
{
    const std::string base = target.filename().string();
    std::error_code error;
    fs::directory_iterator entry(FolderOf(target), error);
    for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
        const fs::path& path = entry->path();
        if (!IsTemporaryName(path.filename().native(), base)) {
            continue;
        }
        const TDescriptor file(
            ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat opened
        {
        };
        struct stat named
        {
        };
        if (file.Get() < 0 || ::fstat(file.Get(), &opened) != 0 || !S_ISREG(opened.st_mode) ||
            opened.st_uid != ::geteuid() || ::flock(file.Get(), LOCK_EX | LOCK_NB) != 0) {
            continue;
        }
        if (::lstat(path.c_str(), &named) == 0 && SameFile(opened, named)) {
            ::unlink(path.c_str());
        }
    }
}

// The new file until it has replaced the target; removed again if it never does.
class TTemporaryFile final
{
public:
    TTemporaryFile(const fs::path& target, mode_t mode)
    {
        static std::atomic<unsigned> attempt{0};
        for (int tries = 0; tries < 100; ++tries) {
            fs::path name = target;
            name += std::string(kTemporaryMark) + std::to_string(::getpid()) + "-" +
                    std::to_string(attempt++);
            TDescriptor file(
                ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
            if (file.Get() < 0) {
                if (errno == EEXIST) {
                    continue;
                }
                throw Failure(errno);
            }
            // Another save may have taken it for a leftover between its creation and the lock.
            // Where the file system has no locks, nothing can take it for one either.
            struct stat status
            {
            };
            if ((::flock(file.Get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) ||
                (::fstat(file.Get(), &status) == 0 && status.st_nlink == 0)) {
                continue;
            }
            Name = std::move(name);
            File.emplace(file.Release());
            return;
        }
        throw Failure(EEXIST);
    }
    ~TTemporaryFile()
    {
        if (!Renamed) {
            ::unlink(Name.c_str());
        }
    }
    TTemporaryFile(const TTemporaryFile&) = delete;
    TTemporaryFile& operator=(const TTemporaryFile&) = delete;

    [[nodiscard]] int Get() const { return File->Get(); }

    // Closed after the rename, so that its lock keeps other saves' hands off until then.
    void RenameTo(const fs::path& target)
    {
        if (::rename(Name.c_str(), target.c_str()) != 0) {
            throw Failure(errno);
        }
        Renamed = true;
        File.reset();
    }

private:
    fs::path Name;
    std::optional<TDescriptor> File;
    bool Renamed = false;
};

void WriteAll(int descriptor, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw Failure(errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace

void ReplaceFile(const fs::path& fileName, std::string_view bytes, TFileAccess access)
{
    struct stat existing
    {
    };
    bool exists = false;
    const fs::path target = SaveTarget(fileName, existing, exists);
    RemoveStaleTemporaries(target);

    const bool ownerOnly = access == TFileAccess::OwnerOnly;
    TTemporaryFile temporary(target, ownerOnly ? 0600 : 0666);
    if (ownerOnly || exists) {
        const mode_t mode = ownerOnly ? 0600 : existing.st_mode & 0777;
        if (::fchmod(temporary.Get(), mode) != 0) {
            throw Failure(errno);
        }
    }
    WriteAll(temporary.Get(), bytes);
    // On disk before the rename: after a crash the name holds the old bytes or the new ones.
    if (::fsync(temporary.Get()) != 0) {
        throw Failure(errno);
    }
    temporary.RenameTo(target);
    // Makes the rename itself durable; the new file is complete either way.
    const TDescriptor folder(::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() >= 0) {
        (void)::fsync(folder.Get());
    }
}

int OpenRegularFile(const fs::path& fileName)
{
    // Looked at before opening: opening a FIFO waits for a writer, and opening a device may
    // already do something.
    struct stat named
    {
    };
    if (::stat(fileName.c_str(), &named) != 0) {
        throw Failure(errno);
    }
    if (!S_ISREG(named.st_mode)) {
        throw TSafeFileError(kNotRegular);
    }
    // Non-blocking in case the name was swapped for a FIFO in between; the check after the
    // open sees such a swap.
    TDescriptor file(::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.Get() < 0) {
        throw Failure(errno);
    }
    struct stat opened
    {
    };
    if (::fstat(file.Get(), &opened) != 0 || !S_ISREG(opened.st_mode) || !SameFile(named, opened)) {
        throw TSafeFileError(kNotRegular);
    }
    // Reads of a regular file never wait anyway; the flag goes so that the descriptor is
    // an ordinary one for whoever holds it next.
    (void)::fcntl(file.Get(), F_SETFL, ::fcntl(file.Get(), F_GETFL) & ~O_NONBLOCK);
    return file.Release();
}

std::string ReadRegularFile(const fs::path& fileName, std::int64_t maxSize)
{
    const TDescriptor file(OpenRegularFile(fileName));
    struct stat status
    {
    };
    if (::fstat(file.Get(), &status) != 0) {
        throw Failure(errno);
    }
    if (status.st_size > maxSize) {
        throw Failure(EFBIG);
    }
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(status.st_size));
    char buffer[8192];
    for (;;) {
        const ssize_t count = ::read(file.Get(), buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw Failure(errno);
        }
        if (count == 0) {
            return bytes;
        }
        if (static_cast<std::int64_t>(bytes.size()) + count > maxSize) {
            throw Failure(EFBIG);
        }
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
}

}  // namespace kestrix
