/*
 * Hashes the bytes with MD5 through OpenSSL's one-shot digest call, then spells the digest in
 * upper-case hexadecimal, two digits per byte.
 */
#include "engine/unitMD5.h"

#include <openssl/evp.h>

#include <stdexcept>

#include "engine/unitDigest.h"

namespace kestrix {

std::string MD5HexText(std::string_view bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, &Md5Digest(), nullptr) != 1) {
        throw std::runtime_error("Computing an MD5 digest failed");
    }
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(size * 2);
    for (unsigned int i = 0; i < size; ++i) {
        // High nibble first: the byte 0x3C gives '3' then 'C'.
        text += kDigits[digest[i] >> 4];
        text += kDigits[digest[i] & 15];
    }
    return text;
}

}  // namespace kestrix
