#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "engine/unitCharSets.h"
#include "engine/unitEntropy.h"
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
std::size_t FreedLogUsed = 0;
bool Watching = false;

void LogFreed(void* block, std::size_t size)
{
    if (Watching && block != nullptr) {
        const std::size_t room = kFreedLogSize - FreedLogUsed;
        const std::size_t taken = size < room ? size : room;
        std::memcpy(FreedLog + FreedLogUsed, block, taken);
        FreedLogUsed += taken;
    }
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
        FreedLogUsed = 0;
        Watching = true;
    }
    ~TFreedWatch() { Watching = false; }
    TFreedWatch(const TFreedWatch&) = delete;
    TFreedWatch& operator=(const TFreedWatch&) = delete;

    // Whether any 12-character piece of secret was in a freed block.
    [[nodiscard]] static bool SawPieceOf(std::string_view secret)
    {
        const std::string_view log(FreedLog, FreedLogUsed);
        for (std::size_t start = 0; start + 12 <= secret.size(); ++start) {
            if (log.find(secret.substr(start, 12)) != std::string_view::npos) {
                return true;
            }
        }
        return false;
    }
};

std::string Secret(int number)
{
    return "Kx7#vQ!p2Lz@" + std::to_string(1000 + number) + "-wR9$mT4&uJ6";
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
        text.assign("p");  // the rest of the old characters lie behind the new length
        const char* buffer = text.data();
        WipeString(text);
        EXPECT_TRUE(text.empty());
        EXPECT_EQ(text.data(), buffer);
        text.resize(text.capacity());
        EXPECT_EQ(text.find_first_not_of('\0'), std::string::npos) << "length " << length;
    }
}

TEST(SecureWipe, FreedRecordsAndClearedListsLeaveNoPassword)
{
    TPasswordList passwords;
    for (int i = 0; i < 20; ++i) {
        AddPassword(&passwords, Secret(i), 80, 100);
    }
    TIssueList issues;
    AddIssue(&issues, kIssueWarning, "Password contains \"" + Secret(100) + "\"");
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
    ASSERT_GT(FreedLogUsed, 0u);
    ASSERT_LT(FreedLogUsed, kFreedLogSize);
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
        ASSERT_LT(FreedLogUsed, kFreedLogSize);
        EXPECT_FALSE(TFreedWatch::SawPieceOf(password)) << "readable " << readable;
        WipeString(password);
    }
}

}  // namespace
