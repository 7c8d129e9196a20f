#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "cli/unitCheckCommand.h"
#include "cli/unitDescriptorOutput.h"
#include "cli/unitGenerateCommand.h"
#include "engine/unitCharSets.h"
#include "engine/unitEntropy.h"
#include "engine/unitPasswordAnalyser.h"
#include "engine/unitPasswordComposer.h"
#include "model/unitIssue.h"
#include "model/unitPassword.h"
#include "model/unitStreams.h"
#include "support/unitCounter.h"
#include "support/unitPointerSource.h"
#include "support/unitSecureWipe.h"

// Every block the program frees while a test watches is copied here just before it goes, so
// a test can ask whether a password was still in it without reading freed memory.
namespace {

constexpr std::size_t kFreedLogSize = 16 << 20;
char FreedLog[kFreedLogSize];
// The workers free blocks on their own threads while a test watches and reads.
std::mutex FreedLogLock;
std::size_t FreedLogUsed = 0;  // guarded by FreedLogLock
std::atomic<bool> Watching{false};

void LogFreed(void* block, std::size_t size)
{
    if (!Watching.load() || block == nullptr) {
        return;
    }
    const std::lock_guard<std::mutex> guard(FreedLogLock);
    const std::size_t room = kFreedLogSize - FreedLogUsed;
    const std::size_t taken = size < room ? size : room;
    std::memcpy(FreedLog + FreedLogUsed, block, taken);
    FreedLogUsed += taken;
}

std::size_t LoggedBytes()
{
    const std::lock_guard<std::mutex> guard(FreedLogLock);
    return FreedLogUsed;
}

}  // namespace

void* operator new(std::size_t size)
{
    if (void* block = std::malloc(size == 0 ? 1 : size)) {
        return block;
    }
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept
{
    LogFreed(block, block != nullptr ? malloc_usable_size(block) : 0);
    std::free(block);
}

void operator delete(void* block, std::size_t size) noexcept
{
    LogFreed(block, size);
    std::free(block);
}

namespace {

using namespace kestrix;

// Watches the blocks freed for its life.
class TFreedWatch
{
public:
    TFreedWatch()
    {
        const std::lock_guard<std::mutex> guard(FreedLogLock);
        FreedLogUsed = 0;
        Watching = true;
    }
    ~TFreedWatch() { Watching = false; }
    TFreedWatch(const TFreedWatch&) = delete;
    TFreedWatch& operator=(const TFreedWatch&) = delete;

    // Whether any 12-character piece of secret was in a freed block. A piece of the alphabet
    // in order is no secret: tables and the libraries' own strings hold it too.
    [[nodiscard]] static bool SawPieceOf(std::string_view secret)
    {
        constexpr std::string_view kPublic =
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        const std::lock_guard<std::mutex> guard(FreedLogLock);
        const std::string_view log(FreedLog, FreedLogUsed);
        for (std::size_t start = 0; start + 12 <= secret.size(); ++start) {
            const std::string_view piece = secret.substr(start, 12);
            if (kPublic.find(piece) == std::string_view::npos &&
                log.find(piece) != std::string_view::npos) {
                return true;
            }
        }
        return false;
    }
};

// Built in place: a temporary freed on the way would leave a piece in a free block, which the
// program may take again and free under a later watch without writing over it.
std::string Secret(int number)
{
    std::string secret;
    secret.reserve(64);  // room for a tail the caller adds
    secret += "Kx7#vQ!p2Lz@";
    secret += std::to_string(1000 + number);
    secret += "-wR9$mT4&uJ6";
    return secret;
}

class TStillPointer final : public TPointerSource
{
public:
    TPointerPosition GetPosition() override { return {320, 240}; }
};

TEST(WipeString, ZeroesTheWholeBufferAndKeepsIt)
{
    for (const std::size_t length : {std::size_t{5}, std::size_t{40}}) {
        std::string text(length, 'p');
        text.resize(1);  // the rest of the old characters lie behind the new length
        const char* buffer = text.data();
        WipeString(text);
        EXPECT_TRUE(text.empty());
        EXPECT_EQ(text.data(), buffer);
        text.resize(text.capacity());
        EXPECT_EQ(text.find_first_not_of('\0'), std::string::npos) << "length " << length;
    }
}

// A large block is wiped where it was written, and its pages never written stay out of memory:
// wiping them would take memory for nothing.
TEST(WipeFreedBlock, WipesWrittenPagesAndLeavesTheOthersUntouched)
{
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    constexpr std::size_t pages = 1024;
    void* const mapped =
        mmap(nullptr, pages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    // Page by page, as the count below expects, whatever the system's huge-page setting.
    madvise(mapped, pages * page, MADV_NOHUGEPAGE);
    auto* const bytes = static_cast<char*>(mapped);
    // The block starts and ends within a page, as one from malloc does.
    char* const block = bytes + 100;
    const std::size_t size = pages * page - 150;
    const std::string secret = Secret(1);
    const std::array<std::size_t, 6> written = {100,
                                                3 * page + 17,
                                                700 * page,
                                                701 * page + 5,
                                                702 * page + page - secret.size(),
                                                pages * page - 50 - secret.size()};
    for (const std::size_t at : written) {
        std::memcpy(bytes + at, secret.data(), secret.size());
    }

    WipeFreedBlock(block, size);

    std::array<unsigned char, pages> inMemory{};
    ASSERT_EQ(mincore(mapped, pages * page, inMemory.data()), 0);
    std::size_t resident = 0;
    for (const unsigned char state : inMemory) {
        resident += state & 1U;
    }
    EXPECT_EQ(resident, 6U);  // the first and last, 3, and 700 to 702
    for (const std::size_t at : written) {
        EXPECT_EQ(std::string_view(bytes + at, secret.size()).find_first_not_of('\0'),
                  std::string_view::npos)
            << "at " << at;
    }
    munmap(mapped, pages * page);
}

TEST(SecureWipe, FreedRecordsAndClearedListsLeaveNoPassword)
{
    TPasswordList passwords;
    // The fixture's own copies are wiped: left in free blocks, they would come back in blocks
    // the lists take and free under the watch.
    for (int i = 0; i < 20; ++i) {
        std::string secret = Secret(i);
        AddPassword(&passwords, secret, 80, 100);
        WipeString(secret);
    }
    TIssueList issues;
    std::string text = Secret(100);
    text.insert(0, "Password contains \"");
    text += '"';
    AddIssue(&issues, kIssueWarning, text);
    WipeString(text);
    {
        const TFreedWatch watch;
        TPassword copy;
        copy.Assign(passwords.GetItem(3));
        copy.Clear();
        auto stream = std::make_unique<TMemoryStream>();
        passwords.SaveToStream(*stream);
        TPasswordList reloaded;
        stream->Seek(0, 0);
        reloaded.LoadFromStream(stream.get(), -1);
        stream.reset();
        reloaded.Clear();
        passwords.Clear();
        issues.Clear();
    }
    ASSERT_GT(LoggedBytes(), 0u);
    ASSERT_LT(LoggedBytes(), kFreedLogSize);
    for (const int number : {0, 3, 19, 100}) {
        EXPECT_FALSE(TFreedWatch::SawPieceOf(Secret(number))) << Secret(number);
    }
}

TEST(SecureWipe, ComposingLeavesNoPieceOfThePasswordInFreedMemory)
{
    TStillPointer pointer;
    TMonotonicCounter counter;
    TEntropyCollector collector(pointer, counter, false);
    const std::string allowed = NormalizeChars(kDefaultAllowedChars);
    for (const bool readable : {false, true}) {
        std::string password;
        {
            const TFreedWatch watch;
            password = ComposePassword(60, allowed, readable);
        }
        ASSERT_EQ(password.size(), 60u);
        ASSERT_LT(LoggedBytes(), kFreedLogSize);
        EXPECT_FALSE(TFreedWatch::SawPieceOf(password)) << "readable " << readable;
        WipeString(password);
    }
}

TEST(SecureWipe, FindingsQuotingThePasswordLeaveNoOtherCopy)
{
    // A word, a run of the alphabet and repeats, each quoting 12 characters or more.
    const std::string word = "pqzkxvbwnmjtrl";  // lower case: words are found in a lower-cased copy
    const std::string password = word + Secret(4) + "abcdefghijklmnop" + "zzzzzzzzzzzzzzzzzzzzzzzz";
    bool wordTaken = false;
    const TWordFinder findWord = [&](std::string_view text) {
        const bool first = !wordTaken;
        wordTaken = true;
        return first ? text.substr(0, word.size()) : std::string_view();
    };
    TIssueList issues;
    {
        const TFreedWatch watch;
        std::int32_t bits = 0;
        std::int32_t quality = 0;
        ASSERT_TRUE(AnalysePassword(password, findWord, bits, quality, &issues, {}));
        ASSERT_GE(issues.Count(), 3);
        issues.Clear();
    }
    ASSERT_LT(LoggedBytes(), kFreedLogSize);
    for (const std::string_view quoted :
         {std::string_view(word), std::string_view("abcdefghijklmnop")}) {
        EXPECT_FALSE(TFreedWatch::SawPieceOf(quoted)) << quoted;
    }
}

// The bytes a pipe holds, read into memory the watch never sees freed.
std::string_view Drain(int pipeEnd)
{
    static char taken[1 << 16];
    std::size_t size = 0;
    ssize_t got = 0;
    while ((got = read(pipeEnd, taken + size, sizeof taken - size)) > 0) {
        size += static_cast<std::size_t>(got);
    }
    return {taken, size};
}

// Runs of the command line: generated passwords go out, are rated back in, and neither the
// line reads, the output buffer, the JSON lines nor the findings leave a piece behind.
TEST(SecureWipe, CommandLineRunsLeaveNoPasswordInFreedMemory)
{
    // Neither quotation mark nor backslash: a password reads in its JSON line as it is.
    TGenerateRequest request;
    request.Length = 40;
    request.Number = 30;
    request.Chars = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789!#%&*+=?";
    std::vector<std::string> passwords;
    for (const bool json : {false, true}) {
        request.Json = json;
        int output[2];
        ASSERT_EQ(pipe2(output, O_NONBLOCK), 0);
        std::ostringstream err;
        std::string_view printed;
        {
            const TFreedWatch watch;
            {
                TDescriptorOutput buffer(output[1]);
                std::ostream out(&buffer);
                ASSERT_EQ(RunGenerate(request, out, err), 0) << err.str();
            }
            close(output[1]);
            printed = Drain(output[0]);
        }
        close(output[0]);
        for (std::size_t start = 0; start < printed.size();) {
            const std::size_t end = printed.find('\n', start);
            const std::size_t from = json ? printed.find(':', start) + 2 : start;
            passwords.emplace_back(printed.substr(from, request.Length));
            start = end + 1;
        }
        ASSERT_LT(LoggedBytes(), kFreedLogSize);
        for (std::size_t index = passwords.size() - request.Number; index < passwords.size();
             ++index) {
            EXPECT_FALSE(TFreedWatch::SawPieceOf(passwords[index])) << "json " << json;
        }
    }
    ASSERT_EQ(passwords.size(), 2u * request.Number);

    // A run of the alphabet and repeats make findings that quote the password. The test's own
    // copies are made without temporaries, as Secret's are.
    for (const auto& [number, tail] :
         {std::pair<int, std::string_view>{1, "abcdefghijklmnopqrs"},
          std::pair<int, std::string_view>{2, "qwertyuiopzzzzzzzzzzzzzz"}}) {
        std::string password = Secret(number);
        password += tail;
        passwords.push_back(std::move(password));
    }
    std::string lines;
    std::size_t linesSize = 0;
    for (const std::string& password : passwords) {
        linesSize += password.size() + 2;
    }
    lines.reserve(linesSize);
    for (const std::string& password : passwords) {
        lines += password;
        lines += "\r\n";
    }
    TCheckOptions options;
    options.Passwords = {"-"};
    for (const bool json : {false, true}) {
        options.Json = json;
        int input[2];
        int output[2];
        ASSERT_EQ(pipe(input), 0);
        ASSERT_EQ(pipe2(output, O_NONBLOCK), 0);
        ASSERT_EQ(write(input[1], lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
        close(input[1]);
        std::ostringstream err;
        std::string_view rated;
        {
            const TFreedWatch watch;
            {
                TDescriptorOutput buffer(output[1]);
                std::ostream out(&buffer);
                EXPECT_EQ(RunCheck(options, input[0], out, err), 0) << err.str();
            }
            close(output[1]);
            rated = Drain(output[0]);
        }
        close(input[0]);
        close(output[0]);
        ASSERT_NE(rated.find("alphabetic characters in sequence"), std::string_view::npos);
        ASSERT_LT(LoggedBytes(), kFreedLogSize);
        for (const std::string& password : passwords) {
            EXPECT_FALSE(TFreedWatch::SawPieceOf(password)) << "json " << json << ": " << password;
        }
    }
}

}  // namespace
