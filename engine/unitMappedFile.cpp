#include "engine/unitMappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "engine/unitBreachList.h"

namespace kestrix {

TReadDescriptor::~TReadDescriptor()
{
    if (Descriptor >= 0) {
        ::close(Descriptor);
    }
}

TReadDescriptor::TReadDescriptor(TReadDescriptor&& other) noexcept
    : Descriptor(std::exchange(other.Descriptor, -1))
{
}

TReadDescriptor& TReadDescriptor::operator=(TReadDescriptor&& other) noexcept
{
    if (this != &other) {
        if (Descriptor >= 0) {
            ::close(Descriptor);
        }
        Descriptor = std::exchange(other.Descriptor, -1);
    }
    return *this;
}

TReadDescriptor OpenForReading(int folder, const std::string& name, std::string_view what,
                               const std::string& shown)
{
    // Non-blocking so that a FIFO put in place of a list answers at once; the caller's type
    // check on the open descriptor then refuses it.
    constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    const int descriptor =
        folder < 0 ? ::open(name.c_str(), kFlags) : ::openat(folder, name.c_str(), kFlags);
    if (descriptor < 0) {
        throw TBreachListError("Cannot open " + std::string(what) + " " + shown + ": " +
                               std::strerror(errno));
    }
    return TReadDescriptor(descriptor);
}

TMappedFile::TMappedFile(TReadDescriptor file, std::string_view what, const std::string& path)
    : File(std::move(file))
{
    struct stat status
    {
    };
    if (::fstat(File.Get(), &status) != 0) {
        throw TBreachListError("Cannot read " + std::string(what) + " " + path + ": " +
                               std::strerror(errno));
    }
    if (!S_ISREG(status.st_mode)) {
        throw TBreachListError("Cannot read " + std::string(what) + " " + path +
                               ": not a regular file");
    }
    if (status.st_size == 0) {
        return;  // mmap refuses a length of zero
    }
    void* data = ::mmap(nullptr, static_cast<std::size_t>(status.st_size), PROT_READ, MAP_SHARED,
                        File.Get(), 0);
    if (data == MAP_FAILED) {
        throw TBreachListError("Cannot read " + std::string(what) + " " + path + ": " +
                               std::strerror(errno));
    }
    Data = static_cast<const char*>(data);
    Size = static_cast<std::size_t>(status.st_size);
    // A lookup touches a few scattered pages: reading ahead around each would multiply the
    // reads from disk.
    ::madvise(data, Size, MADV_RANDOM);
}

TMappedFile::~TMappedFile()
{
    if (Data != nullptr) {
        ::munmap(const_cast<char*>(Data), Size);
    }
}

}  // namespace kestrix
