// The window's definitions of the OpenSSL functions the core calls. Each opens libcrypto on its
// first call and hands over to the library's own function, so that the window starts without
// the library: its loading, relocations and set-up were 7 to 20 ms of processor time before the
// first paint, and the window hashes nothing until the entropy panel's first tick. The linker
// takes these definitions before the library's, and, the window being linked as needed, leaves
// the library out of the program. kestrix-cli hashes at once and links the library as usual.

#include <dlfcn.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/opensslv.h>
#include <string.h>

#include <cstddef>

namespace {

static_assert(OPENSSL_SHLIB_VERSION == 3, "the library's file name follows its version");
constexpr char kLibraryName[] = "libcrypto.so.3";

// Null when the library cannot be opened; then every function below fails the way the library
// answers a failure, and the core reports it.
[[nodiscard]] void* Library()
{
    // RTLD_NOW: the same immediate binding the program itself is linked with.
    static void* const library = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    return library;
}

// The library's function of that name, or null.
template <typename TFunction>
[[nodiscard]] TFunction* Resolve(const char* name)
{
    void* const library = Library();
    return library == nullptr ? nullptr : reinterpret_cast<TFunction*>(dlsym(library, name));
}

}  // namespace

extern "C" {

int OPENSSL_init_crypto(uint64_t options, const OPENSSL_INIT_SETTINGS* settings)
{
    static auto* const function = Resolve<decltype(OPENSSL_init_crypto)>("OPENSSL_init_crypto");
    return function != nullptr ? function(options, settings) : 0;
}

void OPENSSL_cleanse(void* data, size_t size)
{
    static auto* const function = Resolve<decltype(OPENSSL_cleanse)>("OPENSSL_cleanse");
    if (function != nullptr) {
        function(data, size);
    } else {
        // A secret is wiped with or without the library.
        explicit_bzero(data, size);
    }
}

EVP_MD* EVP_MD_fetch(OSSL_LIB_CTX* context, const char* algorithm, const char* properties)
{
    static auto* const function = Resolve<decltype(EVP_MD_fetch)>("EVP_MD_fetch");
    return function != nullptr ? function(context, algorithm, properties) : nullptr;
}

void EVP_MD_free(EVP_MD* digest)
{
    // Only the library can have made a digest to free.
    static auto* const function = Resolve<decltype(EVP_MD_free)>("EVP_MD_free");
    if (function != nullptr) {
        function(digest);
    }
}

EVP_MD_CTX* EVP_MD_CTX_new()
{
    static auto* const function = Resolve<decltype(EVP_MD_CTX_new)>("EVP_MD_CTX_new");
    return function != nullptr ? function() : nullptr;
}

int EVP_MD_CTX_reset(EVP_MD_CTX* context)
{
    static auto* const function = Resolve<decltype(EVP_MD_CTX_reset)>("EVP_MD_CTX_reset");
    return function != nullptr ? function(context) : 0;
}

void EVP_MD_CTX_free(EVP_MD_CTX* context)
{
    static auto* const function = Resolve<decltype(EVP_MD_CTX_free)>("EVP_MD_CTX_free");
    if (function != nullptr) {
        function(context);
    }
}

int EVP_DigestInit_ex2(EVP_MD_CTX* context, const EVP_MD* digest, const OSSL_PARAM parameters[])
{
    static auto* const function = Resolve<decltype(EVP_DigestInit_ex2)>("EVP_DigestInit_ex2");
    return function != nullptr ? function(context, digest, parameters) : 0;
}

int EVP_DigestUpdate(EVP_MD_CTX* context, const void* data, size_t size)
{
    static auto* const function = Resolve<decltype(EVP_DigestUpdate)>("EVP_DigestUpdate");
    return function != nullptr ? function(context, data, size) : 0;
}

int EVP_DigestFinal_ex(EVP_MD_CTX* context, unsigned char* digest, unsigned int* size)
{
    static auto* const function = Resolve<decltype(EVP_DigestFinal_ex)>("EVP_DigestFinal_ex");
    return function != nullptr ? function(context, digest, size) : 0;
}

int EVP_Digest(const void* data, size_t count, unsigned char* digest, unsigned int* size,
               const EVP_MD* type, ENGINE* engine)
{
    static auto* const function = Resolve<decltype(EVP_Digest)>("EVP_Digest");
    return function != nullptr ? function(data, count, digest, size, type, engine) : 0;
}

}  // extern "C"
