/*
 * Tests the tagged stream format. An integer is written as tag 1, a four-byte size and a
 * little-endian value, and a string as tag 5, a four-byte length and its bytes. Helpers fill a
 * memory stream and copy out its bytes. Each test either writes, compares the bytes, rewinds and
 * reads back, or feeds damaged bytes and checks the error text.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/unitDataStreaming.h"

namespace kestrix {
namespace {

// Rewinds after writing, so the next read starts at the first byte.
void Fill(TMemoryStream& stream, const std::vector<std::uint8_t>& bytes)
{
    stream.Write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    stream.Seek(0, kSeekFromBeginning);
}

// Copies the whole buffer up to its size, whatever the current position.
std::vector<std::uint8_t> Contents(TMemoryStream& stream)
{
    const std::uint8_t* memory = stream.GetMemory();
    return {memory, memory + stream.GetSize()};
}

TEST(StreamWriteInteger, WritesTagSizeAndLittleEndianValue)
{
    TMemoryStream stream;
    StreamWriteInteger(stream, -2);
    StreamWriteInteger(stream, 0x12345678);
    // -2 in 32-bit two's complement is FF FF FF FE, so in little-endian order it appears as FE FF
    // FF FF after the tag and the size 4.
    EXPECT_EQ(Contents(stream), (std::vector<std::uint8_t>{1, 4, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 1,
                                                           4, 0, 0, 0, 0x78, 0x56, 0x34, 0x12}));
    stream.Seek(0, kSeekFromBeginning);
    EXPECT_EQ(StreamReadInteger(stream), -2);
    EXPECT_EQ(StreamReadInteger(stream), 0x12345678);
}

TEST(StreamWriteString, EmptyAndPlainTextsRoundTrip)
{
    TMemoryStream stream;
    StreamWriteString(stream, "");
    StreamWriteString(stream, std::string("a\0\xE9", 3));
    EXPECT_EQ(Contents(stream),
              (std::vector<std::uint8_t>{5, 0, 0, 0, 0, 5, 3, 0, 0, 0, 'a', 0, 0xE9}));
    // The size is 1 tag byte plus 4 length bytes plus the text: 5 for "" and 8 for "abc".
    EXPECT_EQ(StreamStringSize(""), 5);
    EXPECT_EQ(StreamStringSize("abc"), 8);

    stream.Seek(0, kSeekFromBeginning);
    // The old text must be replaced by the read, not appended to.
    std::string text = "old";
    StreamReadString(stream, text);
    EXPECT_EQ(text, "");
    StreamReadString(stream, text);
    EXPECT_EQ(text, std::string("a\0\xE9", 3));
}

TEST(StreamWriteString, FullStreamFails)
{
    TMemoryStream noRoom(3, -1);  // the tag fits, the length does not
    try {
        StreamWriteString(noRoom, "abc");
        FAIL() << "no exception";
    } catch (const TStreamDataError& error) {
        EXPECT_STREQ(error.what(), "Error writing data to stream");
    }
}

TEST(StreamReadValue, DamagedValuesAreRefused)
{
    constexpr const char* kShort = "Error reading data from stream";
    constexpr const char* kType = "Error reading data from stream. Incorrect data type.";
    constexpr const char* kSize = "Error reading data from stream. Incorrect data size.";
    // A wrong tag or a size other than 4 gets its own message, while a length that is negative or
    // runs past the end is reported as a plain short read.
    const struct
    {
        const char* what;
        bool integer;
        std::vector<std::uint8_t> bytes;
        const char* message;
    } cases[] = {
        {"empty", true, {}, kShort},
        {"string for integer", true, {5, 0, 0, 0, 0}, kType},
        {"integer for string", false, {1, 4, 0, 0, 0, 1, 0, 0, 0}, kType},
        {"size 8", true, {1, 8, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}, kSize},
        {"short size", true, {1, 4, 0}, kShort},
        {"short value", true, {1, 4, 0, 0, 0, 1, 2}, kShort},
        {"short length", false, {5, 1}, kShort},
        {"short text", false, {5, 3, 0, 0, 0, 'a', 'b'}, kShort},
        {"negative length", false, {5, 0xFF, 0xFF, 0xFF, 0xFF}, kShort},
        {"huge length", false, {5, 0xFF, 0xFF, 0xFF, 0x7F, 'a'}, kShort},
    };
    // Each case gets its own stream, must throw TStreamDataError with the listed message, and a
    // failed string read must leave the target text as it was.
    for (const auto& c : cases) {
        TMemoryStream stream;
        Fill(stream, c.bytes);
        std::string text = "kept";
        try {
            if (c.integer) {
                (void)StreamReadInteger(stream);
            } else {
                StreamReadString(stream, text);
            }
            ADD_FAILURE() << c.what << ": no exception";
        } catch (const TStreamDataError& error) {
            EXPECT_STREQ(error.what(), c.message) << c.what;
        }
        EXPECT_EQ(text, "kept") << c.what;
    }
}

}  // namespace
}  // namespace kestrix
