#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace kestrix {

// Zeroes size bytes at data in a way the compiler may not drop as a dead store.
void SecureWipe(void* data, std::size_t size);

// SecureWipe for a block about to be freed, which may be large and mostly never written: of a
// large block only the pages in memory are wiped.
void WipeFreedBlock(void* data, std::size_t size);

// Hands out memory as std::allocator does and wipes every block it takes back, so a container
// that grows or shrinks leaves no copy of its contents in freed memory.
template <typename T>
struct TWipingAllocator
{
    using value_type = T;

    TWipingAllocator() = default;
    template <typename TOther>
    explicit TWipingAllocator(const TWipingAllocator<TOther>&)
    {
    }

    [[nodiscard]] T* allocate(std::size_t count) { return std::allocator<T>().allocate(count); }
    void deallocate(T* block, std::size_t count)
    {
        WipeFreedBlock(block, count * sizeof(T));
        std::allocator<T>().deallocate(block, count);
    }

    friend bool operator==(const TWipingAllocator&, const TWipingAllocator&) { return true; }
};

// A string for text that holds a password, or part of one, and grows as it is built.
using TSecretString = std::basic_string<char, std::char_traits<char>, TWipingAllocator<char>>;

// Zeroes every byte of text's buffer, the spare capacity behind its length included, and
// leaves it empty in the same buffer.
void WipeString(std::string& text);
void WipeString(TSecretString& text);

// target = source, with the bytes target held wiped first, so neither a reused nor a
// released buffer keeps them.
void AssignSecret(std::string& target, std::string_view source);

// Wipes a string that holds a password or part of one when the scope ends, on every path.
template <typename TString>
class TStringWipe final
{
public:
    explicit TStringWipe(TString& text) : Text(text) {}
    ~TStringWipe() { WipeString(Text); }
    TStringWipe(const TStringWipe&) = delete;
    TStringWipe& operator=(const TStringWipe&) = delete;

private:
    TString& Text;
};

}  // namespace kestrix
