#include "support/unitSafeFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <exception>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

namespace kestrix {
namespace {

namespace fs = std::filesystem;

constexpr const char* kNotRegular = "Not a regular file";
constexpr const char* kOtherOwner = "Owned by another user";
constexpr const char* kOtherLinkOwner = "A link owned by another user";
constexpr const char* kMissingLinkTarget = "A link to a missing file";
constexpr const char* kNotReadBack = "It could not have been read";
// A temporary is the target's name, this, the process id, "-" and a count.
constexpr std::string_view kTemporaryMark = ".tmp";
// As many links in a row as the system itself follows.
constexpr int kMaxLinks = 40;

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
    TDescriptor(TDescriptor&& other) noexcept : Descriptor(std::exchange(other.Descriptor, -1)) {}
    TDescriptor& operator=(TDescriptor&& other) noexcept
    {
        std::swap(Descriptor, other.Descriptor);
        return *this;
    }
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;

    [[nodiscard]] int Get() const { return Descriptor; }
    // Hands the descriptor over to the caller, who closes it.
    [[nodiscard]] int Release() { return std::exchange(Descriptor, -1); }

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

// ".", ".." and an empty last name (a trailing "/") name no entry of a folder of their own.
bool IsEntryName(const fs::path& name)
{
    return !name.empty() && name != "." && name != "..";
}

TDescriptor OpenAt(int base, const fs::path& path, int flags)
{
    TDescriptor opened(::openat(base, path.c_str(), flags | O_CLOEXEC));
    if (opened.Get() < 0) {
        throw Failure(errno);
    }
    return opened;
}

// The text of the link name in folder, read from the very link whose owner was checked, so
// that a link put in its place meanwhile is not followed. Only the user's own links lead
// elsewhere: the rule the kernel keeps in shared sticky folders, kept everywhere, since a
// link of another user can only have been put there to make this program write or read
// what that user cannot.
fs::path OwnLinkText(int folder, const fs::path& name)
{
    const TDescriptor link = OpenAt(folder, name, O_PATH | O_NOFOLLOW);
    struct stat status
    {
    };
    if (::fstat(link.Get(), &status) != 0) {
        throw Failure(errno);
    }
    if (S_ISLNK(status.st_mode) && status.st_uid != ::geteuid()) {
        throw TSafeFileError(kOtherLinkOwner);
    }
    std::string text(4096, '\0');
    const ssize_t length = ::readlinkat(link.Get(), "", text.data(), text.size());
    if (length < 0) {
        throw Failure(errno);  // EINVAL: no longer a link; nothing is followed
    }
    if (length == 0 || static_cast<std::size_t>(length) >= text.size()) {
        throw Failure(ENAMETOOLONG);
    }
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// Opens the folder path names (relative to base), following the names before its last one
// as the system does and the last one only through links of this user.
TDescriptor OpenFolder(int base, const fs::path& path, int& linksLeft)
{
    TDescriptor parent(-1);
    fs::path name = path;
    for (;;) {
        const int from = parent.Get() >= 0 ? parent.Get() : base;
        if (!IsEntryName(name.filename())) {
            return OpenAt(from, name, O_RDONLY | O_DIRECTORY);
        }
        TDescriptor folder = OpenAt(from, FolderOf(name), O_RDONLY | O_DIRECTORY);
        name = name.filename();
        TDescriptor opened(
            ::openat(folder.Get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (opened.Get() >= 0) {
            return opened;
        }
        const int error = errno;
        struct stat status
        {
        };
        if ((error != ELOOP && error != ENOTDIR) ||
            ::fstatat(folder.Get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISLNK(status.st_mode)) {
            throw Failure(error);
        }
        if (--linksLeft < 0) {
            throw Failure(ELOOP);
        }
        name = OwnLinkText(folder.Get(), name);
        parent = name.is_absolute() ? TDescriptor(-1) : std::move(folder);
        base = AT_FDCWD;
    }
}

// A name pinned to its folder: every later look at the entry, and a save's temporary, clean-up
// and rename, go through Folder, so that swapping the folder's name for a link in between
// changes nothing for them.
struct TPinnedEntry
{
    TDescriptor Folder{-1};
    std::string Name;
    bool Linked = false;  // reached through a link of this user
};

TPinnedEntry PinEntry(const fs::path& fileName)
{
    TPinnedEntry entry;
    int linksLeft = kMaxLinks;
    fs::path path = fileName;
    for (;;) {
        TDescriptor folder = OpenFolder(entry.Folder.Get() >= 0 ? entry.Folder.Get() : AT_FDCWD,
                                        FolderOf(path), linksLeft);
        const fs::path name = path.filename();
        struct stat status
        {
        };
        if (!IsEntryName(name) ||
            ::fstatat(folder.Get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISLNK(status.st_mode)) {
            entry.Folder = std::move(folder);
            entry.Name = name.string();
            return entry;
        }
        if (--linksLeft < 0) {
            throw Failure(ELOOP);
        }
        path = OwnLinkText(folder.Get(), name);
        entry.Folder = path.is_absolute() ? TDescriptor(-1) : std::move(folder);
        entry.Linked = true;
    }
}

// What a save replaces: the entry itself, or for a link of this user the regular file it ends
// at, so that the link survives. Anything else is refused before a byte is written: renaming
// over a device, FIFO, socket or folder would destroy it, and a file of another user would
// change hands.
bool CheckSaveTarget(const TPinnedEntry& entry, struct stat& existing,
                     std::optional<std::int64_t> readBackLimit)
{
    if (!IsEntryName(entry.Name)) {
        throw TSafeFileError(kNotRegular);
    }
    if (::fstatat(entry.Folder.Get(), entry.Name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) {
            throw Failure(errno);
        }
        if (entry.Linked) {
            throw TSafeFileError(kMissingLinkTarget);
        }
        return false;
    }
    if (!S_ISREG(existing.st_mode)) {
        throw TSafeFileError(kNotRegular);
    }
    const uid_t user = ::geteuid();
    if (existing.st_uid != user) {
        throw TSafeFileError(kOtherOwner);
    }
    // The owner's bits decide for the owner; the superuser may read and write any file. The
    // rename itself needs only the folder's permission: a file made read-only stays as it is.
    if (user != 0 && (existing.st_mode & S_IWUSR) == 0) {
        throw Failure(EACCES);
    }
    if (readBackLimit &&
        (existing.st_size > *readBackLimit || (user != 0 && (existing.st_mode & S_IRUSR) == 0))) {
        throw TSafeFileError(kNotReadBack);
    }
    return true;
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

struct TFolderListCloser
{
    void operator()(DIR* list) const { ::closedir(list); }
};

// A save holds a lock on its temporary from its creation until the rename, and a killed
// process loses its locks; a temporary whose lock can be had is therefore a leftover.
void RemoveStaleTemporaries(int folder, const std::string& base)
{
    const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0) {
        return;
    }
    const std::unique_ptr<DIR, TFolderListCloser> entries(::fdopendir(listed));
    if (!entries) {
        ::close(listed);
        return;
    }
    while (const dirent* entry = ::readdir(entries.get())) {
        const char* name = entry->d_name;
        if (!IsTemporaryName(name, base)) {
            continue;
        }
        const TDescriptor file(
            ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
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
        if (::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(opened, named)) {
            ::unlinkat(folder, name, 0);
        }
    }
}

// The new file until it has replaced the target; removed again if it never does.
class TTemporaryFile final
{
public:
    TTemporaryFile(int folder, const std::string& target, mode_t mode) : Folder(folder)
    {
        static std::atomic<unsigned> attempt{0};
        for (int tries = 0; tries < 100; ++tries) {
            std::string name = target + std::string(kTemporaryMark) + std::to_string(::getpid()) +
                               "-" + std::to_string(attempt++);
            TDescriptor file(::openat(Folder, name.c_str(),
                                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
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
            ::unlinkat(Folder, Name.c_str(), 0);
        }
    }
    TTemporaryFile(const TTemporaryFile&) = delete;
    TTemporaryFile& operator=(const TTemporaryFile&) = delete;

    [[nodiscard]] int Get() const { return File->Get(); }

    // Closed after the rename, so that its lock keeps other saves' hands off until then.
    void RenameTo(const std::string& target)
    {
        if (::renameat(Folder, Name.c_str(), Folder, target.c_str()) != 0) {
            throw Failure(errno);
        }
        Renamed = true;
        File.reset();
    }

private:
    int Folder;
    std::string Name;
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

// The group first: a change of owner may clear mode bits. A group the user cannot give the
// new file does not pass its rights on to the user's own group.
void TakeOverAccess(int file, const struct stat& existing, bool ownerOnly)
{
    mode_t mode = ownerOnly ? 0600 : existing.st_mode & 0777;
    if (::fchown(file, static_cast<uid_t>(-1), existing.st_gid) != 0) {
        mode &= ~static_cast<mode_t>(S_IRWXG);
    }
    if (::fchmod(file, mode) != 0) {
        throw Failure(errno);
    }
}

}  // namespace

void ReplaceFile(const fs::path& fileName, std::string_view bytes, TFileAccess access,
                 std::optional<std::int64_t> readBackLimit)
{
    const TPinnedEntry target = PinEntry(fileName);
    struct stat existing
    {
    };
    const bool exists = CheckSaveTarget(target, existing, readBackLimit);
    const int folder = target.Folder.Get();
    RemoveStaleTemporaries(folder, target.Name);

    const bool ownerOnly = access == TFileAccess::OwnerOnly;
    TTemporaryFile temporary(folder, target.Name, ownerOnly || exists ? 0600 : 0666);
    if (exists) {
        TakeOverAccess(temporary.Get(), existing, ownerOnly);
    }
    WriteAll(temporary.Get(), bytes);
    // On disk before the rename: after a crash the name holds the old bytes or the new ones.
    if (::fsync(temporary.Get()) != 0) {
        throw Failure(errno);
    }
    temporary.RenameTo(target.Name);
    // Makes the rename itself durable; the new file is complete either way.
    (void)::fsync(folder);
}

bool IsOwnEntry(const fs::path& fileName) noexcept
{
    try {
        int linksLeft = kMaxLinks;
        const TDescriptor folder = OpenFolder(AT_FDCWD, FolderOf(fileName), linksLeft);
        struct stat status
        {
        };
        return IsEntryName(fileName.filename()) &&
               ::fstatat(folder.Get(), fileName.filename().c_str(), &status, AT_SYMLINK_NOFOLLOW) ==
                   0 &&
               status.st_uid == ::geteuid();
    } catch (const std::exception&) {
        return false;
    }
}

int OpenRegularFile(const fs::path& fileName)
{
    // Twice at most: a save that renames a new file over the name between the look and the
    // open makes the open meet the new file, which reads as well as the old one; only a name
    // that turns into something else in between is looked at again.
    for (int attempt = 0;; ++attempt) {
        const bool last = attempt == 1;
        const TPinnedEntry entry = PinEntry(fileName);
        const int folder = entry.Folder.Get();
        // Looked at before opening: opening a FIFO waits for a writer, and opening a device
        // may already do something.
        struct stat named
        {
        };
        if (::fstatat(folder, entry.Name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) {
            throw Failure(errno);
        }
        if (!S_ISREG(named.st_mode)) {
            if (S_ISLNK(named.st_mode) && !last) {
                continue;
            }
            throw TSafeFileError(kNotRegular);
        }
        // Non-blocking in case the name was swapped for a FIFO in between; the check after the
        // open sees such a swap.
        TDescriptor file(
            ::openat(folder, entry.Name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
        if (file.Get() < 0) {
            if ((errno == ELOOP || errno == ENOENT) && !last) {
                continue;
            }
            throw Failure(errno);
        }
        struct stat opened
        {
        };
        if (::fstat(file.Get(), &opened) != 0) {
            throw Failure(errno);
        }
        if (!S_ISREG(opened.st_mode)) {
            if (!last) {
                continue;
            }
            throw TSafeFileError(kNotRegular);
        }
        // Reads of a regular file never wait anyway; the flag goes so that the descriptor is
        // an ordinary one for whoever holds it next.
        (void)::fcntl(file.Get(), F_SETFL, ::fcntl(file.Get(), F_GETFL) & ~O_NONBLOCK);
        return file.Release();
    }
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
