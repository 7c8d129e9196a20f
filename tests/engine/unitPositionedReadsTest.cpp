#include <fcntl.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/unitPositionedReads.h"
#include "tests/engine/breachCorpusFixture.h"
#include "tests/model/tempFolder.h"

namespace kestrix {
namespace {

// More pieces than the queue holds at once, some running past the end of the file and some
// wholly beyond it: through the kernel's queue and one by one, each gets exactly the file's
// bytes that are there.
TEST(TPositionedReads, ReadsEveryPieceUpToTheEndOfTheFile)
{
    const TTempFolder folder;
    std::string text(100000, '\0');
    std::mt19937 random(3);
    for (char& byte : text) {
        byte = static_cast<char>(random());
    }
    const std::string path = folder.File("pieces");
    WriteText(path, text);
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(file, 0);
    for (const bool queued : {true, false}) {
        SCOPED_TRACE(queued ? "queued" : "one by one");
        std::vector<TPositionedRead> reads(700);
        std::vector<std::string> buffers(reads.size(), std::string(5000, '\0'));
        for (std::size_t index = 0; index < reads.size(); ++index) {
            reads[index] = {random() % 110000, 1 + random() % 5000, buffers[index].data(), 0};
        }
        TPositionedReads reader(queued);
        ASSERT_EQ(reader.ReadAll(file, reads), 0);
        for (const TPositionedRead& read : reads) {
            const std::string expected =
                read.Offset < text.size() ? text.substr(read.Offset, read.Length) : "";
            ASSERT_EQ(std::string(read.Buffer, read.Done), expected) << read.Offset;
        }
    }
    ::close(file);
}

TEST(TPositionedReads, TellsAFailedRead)
{
    std::string buffer(10, '\0');
    TPositionedRead read{0, buffer.size(), buffer.data(), 0};
    for (const bool queued : {true, false}) {
        TPositionedReads reader(queued);
        EXPECT_EQ(reader.ReadAll(-1, {&read, 1}), EBADF);
    }
}

}  // namespace
}  // namespace kestrix
