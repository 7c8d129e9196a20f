#include "model/unitDataStreaming.h"

#include <array>
#include <limits>

#include "support/unitSecureWipe.h"

namespace kestrix {

namespace {

constexpr const char* kWriteError = "Error writing data to stream";
constexpr const char* kReadError = "Error reading data from stream";

void WriteExactly(TStream& stream, const void* buffer, std::int32_t count)
{
    if (stream.Write(buffer, count) != count) {
        throw TStreamDataError(kWriteError);
    }
}

void ReadExactly(TStream& stream, void* buffer, std::int32_t count)
{
    if (stream.Read(buffer, count) != count) {
        throw TStreamDataError(kReadError);
    }
}

void WriteTag(TStream& stream, std::uint8_t tag)
{
    WriteExactly(stream, &tag, 1);
}

// Little-endian whatever the machine: the stored form is fixed.
void WriteInt32(TStream& stream, std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    const std::array<std::uint8_t, 4> bytes = {
        static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
        static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
    WriteExactly(stream, bytes.data(), 4);
}

std::int32_t ReadInt32(TStream& stream)
{
    std::array<std::uint8_t, 4> bytes = {};
    ReadExactly(stream, bytes.data(), 4);
    const std::uint32_t bits = bytes[0] | (std::uint32_t{bytes[1]} << 8) |
                               (std::uint32_t{bytes[2]} << 16) | (std::uint32_t{bytes[3]} << 24);
    return static_cast<std::int32_t>(bits);
}

void ReadTag(TStream& stream, std::uint8_t expected)
{
    std::uint8_t tag = 0;
    ReadExactly(stream, &tag, 1);
    if (tag != expected) {
        throw TStreamDataError("Error reading data from stream. Incorrect data type.");
    }
}

}  // namespace

void StreamWriteInteger(TStream& stream, std::int32_t value)
{
    WriteTag(stream, kTagInteger);
    WriteInt32(stream, 4);
    WriteInt32(stream, value);
}

void StreamWriteString(TStream& stream, std::string_view text)
{
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        throw TStreamDataError(kWriteError);
    }
    const auto length = static_cast<std::int32_t>(text.size());
    WriteTag(stream, kTagString);
    WriteInt32(stream, length);
    WriteExactly(stream, text.data(), length);
}

std::int32_t StreamReadInteger(TStream& stream)
{
    ReadTag(stream, kTagInteger);
    if (ReadInt32(stream) != 4) {
        throw TStreamDataError("Error reading data from stream. Incorrect data size.");
    }
    return ReadInt32(stream);
}

void StreamReadString(TStream& stream, std::string& text)
{
    ReadTag(stream, kTagString);
    const std::int32_t length = ReadInt32(stream);
    // Checked before any storage is reserved: a damaged length must not cost gigabytes.
    const std::int64_t left = stream.GetSize() - stream.GetPosition();
    if (length < 0 || length > left) {
        throw TStreamDataError(kReadError);
    }
    std::string value(static_cast<std::size_t>(length), '\0');
    const TStringWipe wipeValue(value);  // a failed read leaves part of a record behind
    ReadExactly(stream, value.data(), length);
    // The text may be a password: the old one is wiped and the new one copied, not moved, so
    // value's buffer is wiped on its way out too.
    AssignSecret(text, value);
}

std::int64_t StreamStringSize(std::string_view text)
{
    return static_cast<std::int64_t>(text.size()) + 5;
}

}  // namespace kestrix
