/*
 * Tests TMemoryStream and TFileStream: how the memory stream reserves room on writes under its
 * growth and bound settings, its seek rules, zero filling of gaps, the 2 GiB ceiling, whole-stream
 * copies between streams, and saving to and loading from files. As these tests use it, the memory
 * stream's constructor takes a starting capacity, a growth setting and a capacity bound, in that
 * order. The file tests work in a TTempFolder. They check that a save puts a new file in place of
 * the named one and refuses anything that is not a regular file.
 */
#include <sys/stat.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/unitStreams.h"
#include "tempFolder.h"

namespace kestrix {
namespace {

// Copies the stream's bytes from its memory up to its size, ignoring the position, so tests can
// compare contents as vectors.
std::vector<std::uint8_t> Contents(TMemoryStream& stream)
{
    const std::uint8_t* memory = stream.GetMemory();
    return {memory, memory + stream.GetSize()};
}

TEST(TMemoryStream, AutomaticGrowthReservesHalfTheEndAndAtLeast8192)
{
    TMemoryStream stream;
    EXPECT_EQ(stream.GetCapacity(), 0);
    EXPECT_EQ(stream.GetMemory(), nullptr);

    const std::vector<char> bytes(30000, 'x');
    EXPECT_EQ(stream.Write(bytes.data(), 10), 10);
    // Under automatic growth, a write that does not fit reserves its end plus the larger of half
    // the end and 8192. For an end of 10, half is 5, so the capacity becomes 10 + 8192 = 8202.
    EXPECT_EQ(stream.GetCapacity(), 10 + 8192);
    EXPECT_EQ(stream.Write(bytes.data(), 8192), 8192);  // ends at 8202: still fits
    EXPECT_EQ(stream.GetCapacity(), 8202);
    EXPECT_EQ(stream.Write(bytes.data(), 10001), 10001);  // ends at 18203
    // The end of 18203 no longer fits in 8202. Half of it, 9101, exceeds 8192, so the capacity
    // becomes 18203 + 9101 = 27304.
    EXPECT_EQ(stream.GetCapacity(), 18203 + 18203 / 2);
    EXPECT_EQ(stream.GetSize(), 18203);
    EXPECT_EQ(stream.GetPosition(), 18203);
}

TEST(TMemoryStream, FixedAndRefusedGrowth)
{
    const char bytes[100] = {};
    TMemoryStream fixed(0, 100);
    // A growth setting of 100 reserves exactly 100 bytes past the end asked for: 30 + 100 = 130.
    EXPECT_EQ(fixed.Write(bytes, 30), 30);
    EXPECT_EQ(fixed.GetCapacity(), 130);

    TMemoryStream none(16, -1);
    // A growth setting of -1 refuses to grow. Once the capacity of 16 is filled, the next byte
    // writes nothing and the size stays at 16.
    EXPECT_EQ(none.Write(bytes, 16), 16);
    EXPECT_EQ(none.Write(bytes, 1), 0);
    EXPECT_EQ(none.GetSize(), 16);
}

TEST(TMemoryStream, BoundedCapacityCutsWritesDown)
{
    TMemoryStream stream(0, 0, 20);
    std::array<char, 15> first{};
    first.fill('a');
    // The bound is above the end asked for: the write must not copy more than it was given.
    EXPECT_EQ(stream.Write(first.data(), 15), 15);
    // The bound of 20 caps the reserve that automatic growth would otherwise make (15 + 8192).
    EXPECT_EQ(stream.GetCapacity(), 20);
    EXPECT_EQ(stream.GetSize(), 15);
    // The next write is cut to the 5 bytes left below the bound and returns that count. Once the
    // stream is full, writes return 0.
    EXPECT_EQ(stream.Write(first.data(), 10), 5);
    EXPECT_EQ(stream.GetSize(), 20);
    EXPECT_EQ(stream.Write(first.data(), 1), 0);

    // SetCapacity refuses a value above the bound by returning false rather than throwing.
    EXPECT_FALSE(stream.SetCapacity(21));
    EXPECT_TRUE(stream.SetCapacity(20));
    // SetSize past the bound throws TStreamError with a fixed message and leaves the size at 20.
    EXPECT_THROW(stream.SetSize(25), TStreamError);
    try {
        stream.SetSize(30);
    } catch (const TStreamError& error) {
        EXPECT_STREQ(error.what(), "Error setting stream size");
    }
    EXPECT_EQ(stream.GetSize(), 20);
}

TEST(TMemoryStream, SeekRules)
{
    TMemoryStream stream;
    stream.Write("abcdef", 6);
    // Each case seeks from the position the previous one left. Starting at 6 after the write, the
    // cases go to 2, then 3, then 6 - 1 = 5. From 5, an offset of -6 would give -1 and is refused.
    const struct
    {
        std::int64_t offset;
        int origin;
        std::int64_t expected;
    } cases[] = {
        {2, kSeekFromBeginning, 2},
        {1, kSeekFromCurrent, 3},
        {-1, kSeekFromEnd, 5},
        {-6, kSeekFromCurrent, -1},                       // below 0: refused, position kept
        {0, 3, -1},                                       // unknown origin
        {TMemoryStream::kMaxCapacity, kSeekFromEnd, -1},  // past 2 GiB
        {INT64_MIN, kSeekFromEnd, -1},
        {10, kSeekFromBeginning, 10},  // beyond Size is allowed
    };
    for (const auto& c : cases) {
        const std::int64_t before = stream.GetPosition();
        const std::int64_t result = stream.Seek(c.offset, c.origin);
        EXPECT_EQ(result, c.expected) << c.offset << " from " << c.origin;
        // A refused seek returns -1 and keeps the previous position.
        EXPECT_EQ(stream.GetPosition(), result < 0 ? before : result);
    }
    char buffer[4] = {};
    // Reading at 10, past the size of 6, reads nothing and leaves the position where it was.
    EXPECT_EQ(stream.Read(buffer, 4), 0);
    EXPECT_EQ(stream.GetPosition(), 10);
}

TEST(TMemoryStream, WriteAfterSeekBeyondEndFillsTheGapWithZeros)
{
    TMemoryStream stream;
    stream.Write("ab", 2);
    stream.Seek(5, kSeekFromBeginning);
    // The write extends the size to 6, and bytes 2 to 4, between the old end and the seek
    // position, are zero.
    EXPECT_EQ(stream.Write("z", 1), 1);
    EXPECT_EQ(Contents(stream), (std::vector<std::uint8_t>{'a', 'b', 0, 0, 0, 'z'}));

    stream.SetSize(3);
    // Shrinking the size below the position pulls the position down to the new size.
    EXPECT_EQ(stream.GetPosition(), 3);
    stream.SetSize(5);  // grown again: the new bytes are zeros, not the old "z"
    EXPECT_EQ(Contents(stream), (std::vector<std::uint8_t>{'a', 'b', 0, 0, 0}));
}

TEST(TMemoryStream, WritePast2GiBFailsWithoutReserving)
{
    TMemoryStream stream;
    ASSERT_EQ(stream.Seek(TMemoryStream::kMaxCapacity - 4, kSeekFromBeginning),
              TMemoryStream::kMaxCapacity - 4);
    // The write would end past kMaxCapacity, so it writes nothing and reserves nothing, leaving
    // capacity and size at 0.
    EXPECT_EQ(stream.Write("0123456789", 10), 0);
    EXPECT_EQ(stream.GetCapacity(), 0);
    EXPECT_EQ(stream.GetSize(), 0);
    // SetSize throws for both 2^31 and a negative size.
    EXPECT_THROW(stream.SetSize(std::int64_t{1} << 31), TStreamError);
    EXPECT_THROW(stream.SetSize(-1), TStreamError);
}

TEST(TMemoryStream, WholeStreamCopyIgnoresPosition)
{
    TMemoryStream source;
    source.Write("hello", 5);
    source.Seek(2, kSeekFromBeginning);
    TMemoryStream copy(0, 0, 0);
    copy.Write("old contents", 12);
    // LoadFromStream replaces all the old contents with the whole source, whatever the source's
    // position, and leaves the copy's position at 0.
    copy.LoadFromStream(source);
    EXPECT_EQ(copy.GetPosition(), 0);
    EXPECT_EQ(Contents(copy), (std::vector<std::uint8_t>{'h', 'e', 'l', 'l', 'o'}));

    TMemoryStream target;
    copy.Seek(4, kSeekFromBeginning);
    // SaveToStream writes all of the copy, not just the part from position 4 onwards.
    copy.SaveToStream(target);
    EXPECT_EQ(Contents(target), Contents(copy));
}

TEST(TMemoryStream, WholeStreamLoadThatDoesNotFitReportsBothSizes)
{
    TMemoryStream source;
    source.Write("0123456789", 10);
    TMemoryStream small(0, 0, 4);
    try {
        // The load throws with both the needed and the available byte counts in its message, after
        // copying as much as fits.
        small.LoadFromStream(source);
        FAIL() << "no exception";
    } catch (const TStreamError& error) {
        EXPECT_STREQ(error.what(), "Insufficient memory. 10 bytes needed. Only 4 bytes available.");
    }
    EXPECT_EQ(Contents(small), (std::vector<std::uint8_t>{'0', '1', '2', '3'}));

    TMemoryStream noRoom(1, -1, 0);
    // A target that cannot take the ten bytes makes SaveToStream throw TStreamWriteError.
    EXPECT_THROW(source.SaveToStream(noRoom), TStreamWriteError);
}

TEST(TFileStream, FilesRoundTripAndMissingFileFails)
{
    const TTempFolder folder;
    TMemoryStream stream;
    // The embedded zero byte checks that saving and loading go by the byte count, not by a
    // terminating zero.
    stream.Write("data\0x", 6);
    stream.SaveToFile(folder.File("a.bin"));
    EXPECT_EQ(std::filesystem::file_size(folder.File("a.bin")), 6u);

    TMemoryStream loaded;
    loaded.LoadFromFile(folder.File("a.bin"));
    EXPECT_EQ(Contents(loaded), Contents(stream));

    // Loading a missing file and saving into a folder that does not exist both throw
    // TFileOpenError.
    EXPECT_THROW(loaded.LoadFromFile(folder.File("missing.bin")), TFileOpenError);
    EXPECT_THROW(stream.SaveToFile(folder.File("no/such/folder.bin")), TFileOpenError);

    TMemoryStream empty;
    empty.SaveToFile(folder.File("a.bin"));  // replaces the older, longer file
    EXPECT_EQ(std::filesystem::file_size(folder.File("a.bin")), 0u);
}

TEST(TFileStream, AReaderKeepsWhatItOpenedWhileASaveReplacesIt)
{
    const TTempFolder folder;
    const std::string name = folder.File("shared.bin");
    std::ofstream(name) << "abc";
    TFileStream first(name);
    TFileStream second(name);
    TMemoryStream longer;
    longer.Write("defgh", 5);
    // The save puts a new file under the name while first still holds the old one open.
    longer.SaveToFile(name);

    char buffer[8] = {};
    EXPECT_EQ(first.GetSize(), 3);  // the save did not cut or grow the file being read
    EXPECT_EQ(first.Read(buffer, 8), 3);
    EXPECT_STREQ(buffer, "abc");
    TMemoryStream loaded;
    loaded.LoadFromFile(name);
    // A fresh load by name sees the five saved bytes.
    EXPECT_EQ(Contents(loaded), Contents(longer));
}

TEST(TFileStream, AnythingButARegularFileIsNeitherOpenedNorReplaced)
{
    const TTempFolder folder;
    ASSERT_EQ(::mkfifo(folder.File("fifo").c_str(), 0600), 0);
    // The link points at the FIFO, so following it would reach the same non-regular file.
    std::filesystem::create_symlink(folder.File("fifo"), folder.File("link"));
    TMemoryStream stream;
    stream.Write("x", 1);
    for (const char* name : {"fifo", "link"}) {
        // Opening the FIFO would wait for a writer that never comes.
        EXPECT_THROW(TFileStream(folder.File(name)), TFileOpenError) << name;
        // The save refuses both the FIFO and the link to it, and afterwards each entry is still of
        // its old kind.
        EXPECT_THROW(stream.SaveToFile(folder.File(name)), TFileOpenError) << name;
    }
    EXPECT_TRUE(std::filesystem::is_fifo(folder.File("fifo")));
    EXPECT_TRUE(std::filesystem::is_symlink(folder.File("link")));
}

}  // namespace
}  // namespace kestrix
