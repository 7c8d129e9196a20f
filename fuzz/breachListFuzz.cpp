// What the breach-list readers make of outside bytes, as a single corpus file or a filter,
// held in a memory file so that no disk is touched. Opening and looking up either answer or
// refuse with a TBreachListError; nothing else may happen.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/unitBreachList.h"
#include "engine/unitLeak.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kestrix;
    const int file = ::memfd_create("breach-list", MFD_CLOEXEC);
    if (file < 0) {
        return 0;
    }
    std::size_t written = 0;
    while (written < size) {
        const ssize_t count = ::write(file, data + written, size - written);
        if (count <= 0) {
            ::close(file);
            return 0;
        }
        written += static_cast<std::size_t>(count);
    }
    const std::string path = "/proc/self/fd/" + std::to_string(file);
    try {
        const std::unique_ptr<TBreachList> list = OpenBreachList(path);
        // Hashes at both ends, and one of the bytes themselves, which lands anywhere.
        TSha1Digest low{};
        TSha1Digest high;
        high.fill(0xFF);
        for (const TSha1Digest& hash :
             {low, high, LeakHash(std::string(reinterpret_cast<const char*>(data), size))}) {
            (void)list->Find(hash);
        }
    } catch (const TBreachListError&) {
    }
    ::close(file);
    return 0;
}
