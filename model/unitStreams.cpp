/*
 * Implements the byte streams. TStream's whole-buffer helpers sit on the virtual Read and Write,
 * and TFileStream reads a descriptor from OpenRegularFile. TMemoryStream keeps a buffer that only
 * grows and is wiped whenever it is replaced or freed. SaveBytesToFile writes whole files through
 * ReplaceFile, and errors from the file helpers are rethrown as TFileOpenError carrying the file
 * name. In TMemoryStream, Size never exceeds Capacity, while Position may lie past Size.
 */
#include "model/unitStreams.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "support/unitSafeFiles.h"
#include "support/unitSecureWipe.h"

namespace kestrix {

void TStream::ReadBuffer(void* buffer, std::int32_t count)
{
    // A count of 0 or less never calls Read and never throws; any short count, including end of
    // data, becomes TStreamReadError.
    if (count > 0 && Read(buffer, count) != count) {
        throw TStreamReadError();
    }
}

void TStream::WriteBuffer(const void* buffer, std::int32_t count)
{
    if (count > 0 && Write(buffer, count) != count) {
        throw TStreamWriteError();
    }
}

TFileStream::TFileStream(const std::string& fileName)
{
    try {
        Handle = OpenRegularFile(fileName);
    } catch (const TSafeFileError& failure) {
        throw TFileOpenError("Cannot open file \"" + fileName + "\": " + failure.what());
    }
}

TFileStream::~TFileStream()
{
    ::close(Handle);
}

std::int32_t TFileStream::Read(void* buffer, std::int32_t count)
{
    std::int32_t done = 0;
    // Loops because read may return fewer bytes than asked. A signal interruption is retried,
    // while end of file (0) or an error (-1) stops with the bytes moved so far, which ReadBuffer
    // then turns into an error.
    while (done < count) {
        const ssize_t got = ::read(Handle, static_cast<char*>(buffer) + done,
                                   static_cast<std::size_t>(count - done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        done += static_cast<std::int32_t>(got);
    }
    return done;
}

std::int32_t TFileStream::Write(const void* buffer, std::int32_t count)
{
    std::int32_t done = 0;
    // Same loop as Read: EINTR is retried, and any other failure or a zero-byte write ends with a
    // short count.
    while (done < count) {
        const ssize_t put = ::write(Handle, static_cast<const char*>(buffer) + done,
                                    static_cast<std::size_t>(count - done));
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            break;
        }
        done += static_cast<std::int32_t>(put);
    }
    return done;
}

std::int64_t TFileStream::Seek(std::int64_t offset, int origin)
{
    int whence = SEEK_SET;
    if (origin == kSeekFromCurrent) {
        whence = SEEK_CUR;
    } else if (origin == kSeekFromEnd) {
        whence = SEEK_END;
    } else if (origin != kSeekFromBeginning) {
        // An unknown origin is refused before lseek, so the position stays where it was.
        return -1;
    }
    const off_t position = ::lseek(Handle, static_cast<off_t>(offset), whence);
    return position < 0 ? -1 : static_cast<std::int64_t>(position);
}

std::int64_t TFileStream::GetSize()
{
    struct stat status = {};
    if (::fstat(Handle, &status) != 0) {
        return 0;
    }
    return static_cast<std::int64_t>(status.st_size);
}

void TFileStream::SetSize(std::int64_t size)
{
    if (size < 0 || ::ftruncate(Handle, static_cast<off_t>(size)) != 0) {
        throw TStreamError("Error setting stream size");
    }
}

TMemoryStream::TMemoryStream(std::int32_t initialCapacity, std::int32_t growBy,
                             std::int32_t maxCapacity)
    : GrowBy(growBy), MaxCapacity(std::max(maxCapacity, 0))
{
    SetCapacity(std::max(initialCapacity, 0));  // a shortfall shows later as a short write
}

TMemoryStream::~TMemoryStream()
{
    SecureWipe(Memory.get(), static_cast<std::size_t>(Capacity));
}

bool TMemoryStream::SetCapacity(std::int32_t capacity)
{
    // Never shrinks: a request at or below the current capacity succeeds without touching the
    // buffer.
    if (capacity <= Capacity) {
        return true;
    }
    bool met = true;
    // With a bound, the request is cut to MaxCapacity and reported as unmet even though the buffer
    // may still grow. For example, with Capacity 100 and MaxCapacity 150, a request for 200 grows
    // to 150 and returns false; a repeat returns false at once.
    if (MaxCapacity > 0 && MaxCapacity < capacity) {
        capacity = MaxCapacity;
        met = false;
        if (capacity <= Capacity) {
            return false;
        }
    }
    try {
        auto fresh =
            std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(capacity));
        // Only the Size bytes in use are copied, and the rest of the fresh buffer is left unset;
        // the old buffer is wiped before it is freed.
        if (Size > 0) {
            std::memcpy(fresh.get(), Memory.get(), static_cast<std::size_t>(Size));
        }
        SecureWipe(Memory.get(), static_cast<std::size_t>(Capacity));
        Memory = std::move(fresh);
    } catch (const std::bad_alloc&) {
        return false;  // the old buffer stays; callers report the shortfall in their own terms
    }
    // Set only after the swap, so a failed allocation leaves Capacity matching the old buffer.
    Capacity = capacity;
    return met;
}

std::int32_t TMemoryStream::Write(const void* buffer, std::int32_t count)
{
    if (count <= 0 || Position < 0) {
        return 0;
    }
    // 64-bit, so that an end past 2 GiB is seen instead of wrapping round.
    std::int64_t end = static_cast<std::int64_t>(Position) + count;
    if (end > Size) {
        if (end > Capacity) {
            // A negative GrowBy writes nothing at all once the end passes Capacity, rather than
            // filling what room is left.
            if (GrowBy < 0) {
                return 0;
            }
            bool grown = false;
            if (end <= kMaxCapacity) {
                // With GrowBy 0, Position 0 and a 100-byte write into an empty stream, end is 100,
                // step is max(50, 8192) = 8192, and the capacity asked for is 8292; an end of
                // 40000 asks for 60000.
                const std::int64_t step =
                    GrowBy == 0 ? std::max<std::int64_t>(end / 2, 8192) : GrowBy;
                grown = SetCapacity(
                    static_cast<std::int32_t>(std::min<std::int64_t>(end + step, kMaxCapacity)));
            }
            if (!grown) {
                // Only ever shorter: a bounded reservation may exceed the end asked for.
                end = std::min<std::int64_t>(end, Capacity);
            }
        }
        if (Position > Size) {
            // The gap a seek beyond the end left behind reads as zeros, not as stale memory.
            const std::int64_t gapEnd = std::min<std::int64_t>(Position, end);
            if (gapEnd > Size) {
                std::memset(Memory.get() + Size, 0, static_cast<std::size_t>(gapEnd - Size));
            }
        }
        Size = static_cast<std::int32_t>(end);
    }
    // This is zero or less when the position already lies at or past the capacity that could be
    // reached, so nothing is copied.
    const std::int64_t moved = end - Position;
    if (moved <= 0) {
        return 0;
    }
    std::memcpy(Memory.get() + Position, buffer, static_cast<std::size_t>(moved));
    Position = static_cast<std::int32_t>(end);
    return static_cast<std::int32_t>(moved);
}

std::int32_t TMemoryStream::Read(void* buffer, std::int32_t count)
{
    if (count <= 0 || Position < 0) {
        return 0;
    }
    // A Position past Size gives a negative count here, so reading after a seek beyond the end
    // returns 0.
    const std::int32_t moved = std::min(count, Size - Position);
    if (moved <= 0) {
        return 0;
    }
    std::memcpy(buffer, Memory.get() + Position, static_cast<std::size_t>(moved));
    Position += moved;
    return moved;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, int origin)
{
    std::int64_t base = 0;
    if (origin == kSeekFromCurrent) {
        base = Position;
    } else if (origin == kSeekFromEnd) {
        base = Size;
    } else if (origin != kSeekFromBeginning) {
        return -1;
    }
    // Compared before adding, so that no offset can overflow the sum.
    if (offset < -base || offset > kMaxCapacity - base) {
        return -1;
    }
    // The checks above keep the new position within 0 to kMaxCapacity. For example, with Size 10
    // and kSeekFromEnd, offset -11 is refused, while offset 5 sets Position 15, beyond Size.
    Position = static_cast<std::int32_t>(base + offset);
    return Position;
}

void TMemoryStream::SetSize(std::int64_t size)
{
    // Growth comes first, so a failure throws with Size and Position unchanged; shrinking keeps
    // the buffer at its capacity.
    if (size < 0 || size > kMaxCapacity || !SetCapacity(static_cast<std::int32_t>(size))) {
        throw TStreamError("Error setting stream size");
    }
    const auto newSize = static_cast<std::int32_t>(size);
    if (newSize > Size) {
        std::memset(Memory.get() + Size, 0, static_cast<std::size_t>(newSize - Size));
    }
    Size = newSize;
    Position = std::min(Position, Size);
}

void TMemoryStream::LoadFromStream(TStream& source)
{
    Position = 0;
    source.Seek(0, kSeekFromBeginning);
    const std::int64_t total = source.GetSize();
    if (total > kMaxCapacity ||
        !SetCapacity(static_cast<std::int32_t>(std::max<std::int64_t>(total, 0)))) {
        // On a shortfall the stream takes as many bytes as the reached capacity holds, then throws
        // with the sizes needed and available.
        Size = Capacity;
        source.ReadBuffer(Memory.get(), Size);
        throw TStreamError("Insufficient memory. " + std::to_string(total) +
                           " bytes needed. Only " + std::to_string(Capacity) + " bytes available.");
    }
    // A negative size reported by the source counts as 0 bytes.
    const auto count = static_cast<std::int32_t>(std::max<std::int64_t>(total, 0));
    source.ReadBuffer(Memory.get(), count);
    Size = count;
}

void TMemoryStream::LoadFromFile(const std::string& fileName)
{
    TFileStream file(fileName);
    LoadFromStream(file);
}

void TMemoryStream::SaveToStream(TStream& destination) const
{
    if (Size > 0) {
        destination.WriteBuffer(Memory.get(), Size);
    }
}

void TMemoryStream::SaveToFile(const std::string& fileName) const
{
    SaveBytesToFile(fileName, std::string_view(reinterpret_cast<const char*>(Memory.get()),
                                               static_cast<std::size_t>(Size)));
}

void SaveBytesToFile(const std::string& fileName, std::string_view bytes)
{
    try {
        ReplaceFile(fileName, bytes, TFileAccess::KeepExisting);
    } catch (const TSafeFileError& failure) {
        throw TFileOpenError("Cannot create file \"" + fileName + "\": " + failure.what());
    }
}

}  // namespace kestrix
