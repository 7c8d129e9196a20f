#include "support/unitSecureWipe.h"

#include <openssl/crypto.h>

namespace kestrix {

void SecureWipe(void* data, std::size_t size)
{
    if (data != nullptr && size > 0) {
        OPENSSL_cleanse(data, size);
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
