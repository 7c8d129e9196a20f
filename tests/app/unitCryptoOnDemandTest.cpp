/*
 * Checks that the crypto library is opened on first use, and then that hashing works through it.
 * The MD5 helper triggers the load. The exported SHA-1 digest and the per-thread context are then
 * used with plain EVP calls, both in one shot and in steps. The load is process-wide, so
 * everything sits in a single test whose first check must come before any hashing.
 */
#include <openssl/evp.h>

#include <array>
#include <string>

#include <gtest/gtest.h>

#include "engine/unitDigest.h"
#include "engine/unitMD5.h"
#include "tests/app/loadedLibraries.h"

namespace {

using namespace kestrix;

// Writes two lowercase hex digits per byte, high nibble first, to match EVP's raw output against
// the lowercase expected text.
std::string HexText(const unsigned char* bytes, unsigned int size)
{
    constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (unsigned int at = 0; at < size; ++at) {
        text += kDigits[bytes[at] >> 4];
        text += kDigits[bytes[at] & 0x0f];
    }
    return text;
}

// One test: the library is loaded once for the whole process.
TEST(CryptoOnDemand, OpensTheLibraryAtTheFirstHashAndHashesThroughIt)
{
    // Only true if nothing earlier in this process has hashed.
    EXPECT_FALSE(LibraryLoaded("libcrypto"));

    // MD5HexText gives uppercase hex, unlike HexText.
    EXPECT_EQ(MD5HexText("abc"), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_TRUE(LibraryLoaded("libcrypto"));

    const std::string text = "abc";
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int size = 0;
    // EVP_Digest returns 1 on success, and size is set to the digest length, 20 for SHA-1.
    ASSERT_EQ(EVP_Digest(text.data(), text.size(), digest.data(), &size, &Sha1Digest(), nullptr),
              1);
    EXPECT_EQ(HexText(digest.data(), size), "a9993e364706816aba3e25717850c26c9cd0d89d");

    // The thread's context, through every step the composer takes.
    EVP_MD_CTX& context = ThreadDigestContext();
    // The init call prepares the shared thread context for SHA-1, and the two updates then split
    // the input to check that data builds up across calls.
    ASSERT_EQ(EVP_DigestInit_ex2(&context, &Sha1Digest(), nullptr), 1);
    ASSERT_EQ(EVP_DigestUpdate(&context, "a", 1), 1);
    ASSERT_EQ(EVP_DigestUpdate(&context, "bc", 2), 1);
    ASSERT_EQ(EVP_DigestFinal_ex(&context, digest.data(), &size), 1);
    EXPECT_EQ(HexText(digest.data(), size), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // Resets the shared context so that later users on this thread start clean.
    EXPECT_EQ(EVP_MD_CTX_reset(&context), 1);
}

}  // namespace
