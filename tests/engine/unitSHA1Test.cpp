#include <openssl/evp.h>

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/unitSHA1.h"

namespace kestrix {
namespace {

std::array<std::uint8_t, kSha1DigestSize> Reference(std::span<const std::uint8_t> bytes)
{
    std::array<std::uint8_t, kSha1DigestSize> digest{};
    unsigned int size = 0;
    EXPECT_EQ(EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_sha1(), nullptr), 1);
    return digest;
}

TEST(Sha1, PublishedVectors)
{
    const struct
    {
        std::string_view input;
        std::array<std::uint8_t, kSha1DigestSize> expected;
    } cases[] = {
        {"", {0xda, 0x39, 0xa3, 0xee, 0x5e, 0x6b, 0x4b, 0x0d, 0x32, 0x55,
              0xbf, 0xef, 0x95, 0x60, 0x18, 0x90, 0xaf, 0xd8, 0x07, 0x09}},
        {"abc", {0xa9, 0x99, 0x3e, 0x36, 0x47, 0x06, 0x81, 0x6a, 0xba, 0x3e,
                 0x25, 0x71, 0x78, 0x50, 0xc2, 0x6c, 0x9c, 0xd0, 0xd8, 0x9d}},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         {0x84, 0x98, 0x3e, 0x44, 0x1c, 0x3b, 0xd2, 0x6e, 0xba, 0xae,
          0x4a, 0xa1, 0xf9, 0x51, 0x29, 0xe5, 0xe5, 0x46, 0x70, 0xf1}},
    };
    for (const auto& c : cases) {
        std::array<std::uint8_t, kSha1DigestSize> digest{};
        Sha1(std::span(reinterpret_cast<const std::uint8_t*>(c.input.data()), c.input.size()),
             digest);
        EXPECT_EQ(digest, c.expected) << "input: " << c.input;
    }
}

// Every size up to three blocks and a half, so each place of the padding's marker and length
// (the last block split in two from 56 bytes of rest on) meets the processor's rounds and the
// portable ones alike.
TEST(Sha1, MatchesAnIndependentImplementationAtEverySize)
{
    std::vector<std::uint8_t> input;
    for (std::size_t size = 0; size <= 224; ++size) {
        const auto expected = Reference(input);
        std::array<std::uint8_t, kSha1DigestSize> digest{};
        Sha1(input, digest);
        EXPECT_EQ(digest, expected) << "size " << size;
        Sha1Portable(input, digest);
        EXPECT_EQ(digest, expected) << "portable, size " << size;
        input.push_back(static_cast<std::uint8_t>(size * 37 + 11));
    }
}

// The generator hashes its work buffer into the front of that same buffer.
TEST(Sha1, DigestMayOverwriteItsInput)
{
    std::array<std::uint8_t, 161> buffer{};
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        buffer[i] = static_cast<std::uint8_t>(i * 5 + 1);
    }
    const auto expected = Reference(buffer);
    Sha1(buffer, std::span(buffer).first<kSha1DigestSize>());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), buffer.begin()));
    EXPECT_EQ(buffer[kSha1DigestSize], static_cast<std::uint8_t>(kSha1DigestSize * 5 + 1));
}

}  // namespace
}  // namespace kestrix
