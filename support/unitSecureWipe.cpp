#include "support/unitSecureWipe.h"

#include <openssl/crypto.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace kestrix {

void SecureWipe(void* data, std::size_t size)
{
    if (data != nullptr && size > 0) {
        OPENSSL_cleanse(data, size);
    }
}

void WipeFreedBlock(void* data, std::size_t size)
{
    // A page never written is not in memory and holds nothing; writing zeros to it would only
    // make the kernel supply it. A block the size of a batch's output is mostly such pages.
    // A page swapped out is not in memory either, but wiping it here would not clear the copy
    // on the swap device.
    constexpr std::size_t kCheckedFrom = std::size_t{1} << 20;
    static const auto kPage = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t end = begin + size;
    const std::uintptr_t firstPage = (begin + kPage - 1) & ~(kPage - 1);
    const std::uintptr_t lastPage = end & ~(kPage - 1);
    if (size < kCheckedFrom || lastPage <= firstPage) {
        SecureWipe(data, size);
        return;
    }
    SecureWipe(data, firstPage - begin);
    SecureWipe(reinterpret_cast<void*>(lastPage), end - lastPage);
    std::array<unsigned char, 1024> inMemory{};
    for (std::uintptr_t at = firstPage; at < lastPage; at += inMemory.size() * kPage) {
        const std::uintptr_t pages =
            std::min<std::uintptr_t>(inMemory.size(), (lastPage - at) / kPage);
        if (mincore(reinterpret_cast<void*>(at), pages * kPage, inMemory.data()) != 0) {
            SecureWipe(reinterpret_cast<void*>(at), pages * kPage);
            continue;
        }
        for (std::uintptr_t page = 0; page < pages;) {
            std::uintptr_t run = page;
            while (run < pages && (inMemory[run] & 1U) != 0) {
                ++run;
            }
            SecureWipe(reinterpret_cast<void*>(at + page * kPage), (run - page) * kPage);
            page = run + 1;
        }
    }
}

namespace {

template <typename TString>
void WipeWholeBuffer(TString& text)
{
    // Growing to the capacity never moves the buffer, and makes all of it the string's own.
    text.resize(text.capacity());
    SecureWipe(text.data(), text.size());
    text.clear();
}

}  // namespace

void WipeString(std::string& text)
{
    WipeWholeBuffer(text);
}

void WipeString(TSecretString& text)
{
    WipeWholeBuffer(text);
}

void AssignSecret(std::string& target, std::string_view source)
{
    WipeString(target);
    target.assign(source);
}

}  // namespace kestrix
