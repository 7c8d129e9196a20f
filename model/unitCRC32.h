#pragma once

#include <cstddef>
#include <cstdint>

namespace kestrix {

// CRC-32 as zlib computes it (reflected polynomial EDB88320); 0 for no bytes.
[[nodiscard]] std::uint32_t CalcCRC32(const void* data, std::size_t size);
// Goes on from crc, the CRC-32 of the bytes before these: a file can be taken piece by piece.
[[nodiscard]] std::uint32_t CalcCRC32(const void* data, std::size_t size, std::uint32_t crc);

}  // namespace kestrix
