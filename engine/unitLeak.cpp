/*
 * Hashes a Windows-1252 password for breach lookups: it is converted to UTF-8, that copy is hashed
 * with the process's shared SHA-1 digest, and a failed digest throws std::runtime_error.
 */
#include "engine/unitLeak.h"

#include <openssl/evp.h>

#include <stdexcept>

#include "engine/unitDigest.h"
#include "support/unitSecureWipe.h"
#include "support/unitTextConversion.h"

namespace kestrix {

TSha1Digest LeakHash(std::string_view password)
{
    std::string utf8 = Cp1252ToUtf8(password);
    TStringWipe wipeUtf8(utf8);
    TSha1Digest digest{};
    unsigned int size = 0;
    // A call that reports success but writes other than 20 bytes is treated as a failure too.
    const bool hashed =
        EVP_Digest(utf8.data(), utf8.size(), digest.data(), &size, &Sha1Digest(), nullptr) == 1 &&
        size == digest.size();
    if (!hashed) {
        throw std::runtime_error("Cannot compute the SHA-1 digest.");
    }
    return digest;
}

}  // namespace kestrix
