#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace kestrix {

constexpr std::size_t kSha1DigestSize = 20;

// The SHA-1 digest of bytes, written to digest, which may overlap bytes. Every intermediate value,
// the padded last block included, is wiped before it returns: the input may be a password or pool
// bytes.
void Sha1(std::span<const std::uint8_t> bytes, std::span<std::uint8_t, kSha1DigestSize> digest);

// As Sha1, always with the portable rounds, which Sha1 takes on a processor without SHA
// instructions.
void Sha1Portable(std::span<const std::uint8_t> bytes,
                  std::span<std::uint8_t, kSha1DigestSize> digest);

}  // namespace kestrix
