#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "model/unitStreams.h"

namespace kestrix {

// A tagged value could not be written or read; the message says which and why.
class TStreamDataError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Every stored field is a tag byte, a 32-bit little-endian size or length, then the bytes.
inline constexpr std::uint8_t kTagInteger = 1;
inline constexpr std::uint8_t kTagString = 5;
inline constexpr std::int64_t kStreamIntegerSize = 9;

void StreamWriteInteger(TStream& stream, std::int32_t value);
// Text longer than a 32-bit length can carry is refused.
void StreamWriteString(TStream& stream, std::string_view text);
[[nodiscard]] std::int32_t StreamReadInteger(TStream& stream);
// text is changed only when the whole value was read.
void StreamReadString(TStream& stream, std::string& text);
// Bytes a string value takes: its length + 5.
[[nodiscard]] std::int64_t StreamStringSize(std::string_view text);

}  // namespace kestrix
