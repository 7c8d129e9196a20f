#pragma once

#include <openssl/types.h>

namespace kestrix {

// OpenSSL's SHA-1 and MD5, each fetched once for the process. The library is started without
// its configuration file the first time: nothing here is configured through it, and reading it
// was a large share of a short kestrix-cli run. Any thread. Throws std::runtime_error when
// the library cannot start or lacks the digest.
[[nodiscard]] const EVP_MD& Sha1Digest();
[[nodiscard]] const EVP_MD& Md5Digest();

// The calling thread's digest context, kept from one digest to the next so that a pass sets up
// nothing; freed, its state wiped, when the thread ends. Whoever hashes a secret in it resets it
// (EVP_MD_CTX_reset, which wipes the state) before handing the secret back. Throws
// std::runtime_error when it cannot be created.
[[nodiscard]] EVP_MD_CTX& ThreadDigestContext();

}  // namespace kestrix
