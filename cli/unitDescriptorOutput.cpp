#include "cli/unitDescriptorOutput.h"

#include <unistd.h>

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

int TDescriptorOutput::sync()
{
    return WriteOut() ? 0 : -1;
}

bool TDescriptorOutput::WriteOut()
{
    const char* next = pbase();
    while (next < pptr()) {
        const ssize_t written = write(Descriptor, next, static_cast<std::size_t>(pptr() - next));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            if (FirstError == 0) {
                FirstError = written < 0 ? errno : EIO;
            }
            // What could not be written is dropped: a later write must not repeat it.
            Empty();
            return false;
        }
        next += written;
    }
    Empty();
    return true;
}

void TDescriptorOutput::Empty()
{
    // What passed through was generated or quoted passwords: no copy stays here.
    SecureWipe(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    setp(Buffer.data(), Buffer.data() + Buffer.size());
}

}  // namespace kestrix
