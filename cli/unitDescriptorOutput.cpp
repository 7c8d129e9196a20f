/*
 * Buffers stream output in a 64 KiB array and hands it to a file descriptor with write(), retrying
 * on EINTR and keeping the first error. Overflow, sync and the destructor all drain through
 * WriteOut, which wipes and resets the buffer whether or not the write succeeded. xsputn copies a
 * block that fits into the buffer, lets the base class feed a smaller one through overflow, and
 * sends a block at least the buffer's size straight out.
 */
#include "cli/unitDescriptorOutput.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "support/unitSecureWipe.h"

namespace kestrix {
namespace {

constexpr std::size_t kBufferSize = 65536;

}  // namespace

TDescriptorOutput::TDescriptorOutput(int descriptor) : Descriptor(descriptor), Buffer(kBufferSize)
{
    setp(Buffer.data(), Buffer.data() + Buffer.size());
}

TDescriptorOutput::~TDescriptorOutput()
{
    // A destructor cannot report failure; a failed final write shows only in Error().
    WriteOut();
}

TDescriptorOutput::int_type TDescriptorOutput::overflow(int_type ch)
{
    if (!WriteOut()) {
        return traits_type::eof();
    }
    if (!traits_type::eq_int_type(ch, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(ch);
        pbump(1);
    }
    return traits_type::not_eof(ch);
}

std::streamsize TDescriptorOutput::xsputn(const char_type* text, std::streamsize count)
{
    const auto size = static_cast<std::size_t>(count);
    if (size <= static_cast<std::size_t>(epptr() - pptr())) {
        std::copy_n(text, size, pptr());
        pbump(static_cast<int>(count));
        return count;
    }
    if (size < Buffer.size()) {
        return std::streambuf::xsputn(text, count);
    }
    // Pending bytes go out first so the output keeps its order.
    if (!WriteOut() || !WriteAll(text, size)) {
        return 0;
    }
    return count;
}

int TDescriptorOutput::sync()
{
    return WriteOut() ? 0 : -1;
}

bool TDescriptorOutput::WriteAll(const char* data, std::size_t size)
{
    const char* next = data;
    const char* const end = data + size;
    while (next < end) {
        const ssize_t written = write(Descriptor, next, static_cast<std::size_t>(end - next));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            if (FirstError == 0) {
                // A write of zero bytes sets no errno, so EIO is recorded instead.
                FirstError = written < 0 ? errno : EIO;
            }
            return false;
        }
        next += written;
    }
    return true;
}

bool TDescriptorOutput::WriteOut()
{
    const bool written = WriteAll(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    // What could not be written is dropped: a later write must not repeat it.
    Empty();
    return written;
}

void TDescriptorOutput::Empty()
{
    // What passed through was generated or quoted passwords: no copy stays here.
    SecureWipe(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    setp(Buffer.data(), Buffer.data() + Buffer.size());
}

}  // namespace kestrix
