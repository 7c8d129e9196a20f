/*
 * Computes the CRC-32 of a buffer through zlib, either from zlib's start value for no bytes or
 * continuing from an earlier result, so that data can be taken in several calls.
 */
#include "model/unitCRC32.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace kestrix {

std::uint32_t CalcCRC32(const void* data, std::size_t size)
{
    return CalcCRC32(data, size, static_cast<std::uint32_t>(::crc32(0L, Z_NULL, 0)));
}

std::uint32_t CalcCRC32(const void* data, std::size_t size, std::uint32_t previous)
{
    uLong crc = previous;
    const auto* bytes = static_cast<const Bytef*>(data);
    // zlib takes its length as uInt: feed larger buffers in pieces.
    while (size > 0) {
        // A buffer longer than uInt can hold is fed in maximal pieces, the last taking what is
        // left.
        const auto piece =
            static_cast<uInt>(std::min<std::size_t>(size, std::numeric_limits<uInt>::max()));
        crc = ::crc32(crc, bytes, piece);
        bytes += piece;
        size -= piece;
    }
    return static_cast<std::uint32_t>(crc);
}

}  // namespace kestrix
