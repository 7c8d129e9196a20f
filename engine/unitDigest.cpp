#include "engine/unitDigest.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

namespace kestrix {
namespace {

struct TMdFree
{
    void operator()(EVP_MD* md) const { EVP_MD_free(md); }
};

struct TMdContextFree
{
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

using TFetchedMd = std::unique_ptr<EVP_MD, TMdFree>;

// An explicit fetch, once: an implicit one on every initialisation cost more than the hash.
TFetchedMd Fetch(const char* name)
{
    // Whichever start comes first decides for the process, so every fetch asks for it.
    if (OPENSSL_init_crypto(OPENSSL_INIT_NO_LOAD_CONFIG, nullptr) != 1) {
        throw std::runtime_error("Starting OpenSSL failed");
    }
    return TFetchedMd(EVP_MD_fetch(nullptr, name, nullptr));
}

}  // namespace

const EVP_MD& Sha1Digest()
{
    static const TFetchedMd sha1 = Fetch("SHA1");
    if (!sha1) {
        throw std::runtime_error("SHA-1 is not available");
    }
    return *sha1;
}

const EVP_MD& Md5Digest()
{
    static const TFetchedMd md5 = Fetch("MD5");
    if (!md5) {
        throw std::runtime_error("MD5 is not available");
    }
    return *md5;
}

EVP_MD_CTX& ThreadDigestContext()
{
    thread_local const std::unique_ptr<EVP_MD_CTX, TMdContextFree> context(EVP_MD_CTX_new());
    if (!context) {
        throw std::runtime_error("Creating a digest context failed");
    }
    return *context;
}

}  // namespace kestrix
