#include <openssl/evp.h>
#include <stdlib.h>

#include <array>
#include <string_view>
#include <thread>

#include <gtest/gtest.h>

#include "engine/unitDigest.h"

namespace kestrix {
namespace {

std::string Hex(const EVP_MD& md, std::string_view input)
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int size = 0;
    EXPECT_EQ(EVP_Digest(input.data(), input.size(), digest.data(), &size, &md, nullptr), 1);
    std::string text;
    for (unsigned int i = 0; i < size; ++i) {
        static constexpr char kDigits[] = "0123456789abcdef";
        text += kDigits[digest[i] >> 4];
        text += kDigits[digest[i] & 15];
    }
    return text;
}

// A configuration file the user or the system put in place decides nothing here: under this
// one OpenSSL would offer neither digest. Each test runs in a process of its own, so this is
// the process's first use of the library.
TEST(Sha1Digest, StartsWithoutTheConfigurationFile)
{
    ASSERT_EQ(setenv("OPENSSL_CONF", KESTRIX_TEST_DATA "/openssl-fips-only.cnf", 1), 0);
    EXPECT_EQ(Hex(Sha1Digest(), "abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(Hex(Md5Digest(), "abc"), "900150983cd24fb0d6963f7d28e17f72");
}

// Two threads hashing at once must never share a context.
TEST(ThreadDigestContext, OneForEachThread)
{
    EVP_MD_CTX* const mine = &ThreadDigestContext();
    EXPECT_EQ(&ThreadDigestContext(), mine);
    EVP_MD_CTX* other = nullptr;
    std::thread([&] { other = &ThreadDigestContext(); }).join();
    EXPECT_NE(other, mine);
}

}  // namespace
}  // namespace kestrix
