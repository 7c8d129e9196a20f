#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrix {

// Zeroes size bytes at data in a way the compiler may not drop as a dead store.
void SecureWipe(void* data, std::size_t size);

// Zeroes every byte of text's buffer, the spare capacity behind its length included, and
// leaves it empty in the same buffer.
void WipeString(std::string& text);

// target = source, with the bytes target held wiped first, so neither a reused nor a
// released buffer keeps them.
void AssignSecret(std::string& target, std::string_view source);

// Wipes a string that holds a password or part of one when the scope ends, on every path.
class TStringWipe final
{
public:
    explicit TStringWipe(std::string& text) : Text(text) {}
    ~TStringWipe() { WipeString(Text); }
    TStringWipe(const TStringWipe&) = delete;
    TStringWipe& operator=(const TStringWipe&) = delete;

private:
    std::string& Text;
};

}  // namespace kestrix
