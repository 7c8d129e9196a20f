/*
 * Tests a collector that keeps a pool of bytes, seeded from an MT19937 generator using the low 32
 * bits of the first counter read. Each sampling pass reads a pointer source and, only when the
 * pointer has moved, reads the counter and takes four bits from them. Eight such samples form a
 * 32-bit word, which is XORed into the pool at the current position, lowest byte first; the
 * position then advances by four and wraps at 128. Readers see the pool through one-based GetByte,
 * CopyWritten and an MD5 hex digest. TEntropyCollector runs one such collector on its own thread
 * and makes it reachable through EntropyThread().
 */
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/unitEntropy.h"
#include "engine/unitMD5.h"
#include "support/unitRandom.h"

namespace kestrix {
namespace {

using namespace std::chrono_literals;

// Returns a position the test sets between passes, or throws when Fails is set, so a test can
// choose whether a pass sees motion or an unreadable pointer.
class TScriptedPointer final : public TPointerSource
{
public:
    TPointerPosition GetPosition() override
    {
        if (Fails) {
            throw std::runtime_error("desktop locked");
        }
        return Position;
    }
    TPointerPosition Position{5, 9};
    bool Fails = false;
};

// Counts up from a start value; the collector's seed is the first value read.
class TScriptedCounter final : public TCounterSource
{
public:
    // Reads tells whether a pass sampled: the seed costs one read, and each sampling pass costs
    // one more.
    explicit TScriptedCounter(std::uint64_t first) : Next(first) {}
    std::uint64_t Read() override
    {
        ++Reads;
        return Next++;
    }
    std::uint64_t Next;
    int Reads = 0;
};

// GetByte is one-based, so byte i lands in pool[i - 1]; indexes 0 and past the end are answered
// from elsewhere.
std::array<std::uint8_t, kEntropyPoolSize> ReadPool(TEntropyThread& collector)
{
    std::array<std::uint8_t, kEntropyPoolSize> pool{};
    for (int i = 1; i <= kEntropyPoolSize; ++i) {
        pool[static_cast<std::size_t>(i - 1)] = collector.GetByte(i);
    }
    return pool;
}

// Moves the pointer before every pass; returns the word the eight samples make.
std::uint32_t TakeEightSamples(TEntropyThread& collector, TScriptedPointer& pointer,
                               TScriptedCounter& counter)
{
    std::uint32_t word = 0;
    for (int i = 0; i < 8; ++i) {
        // X grows by 3 on every step, so each pass sees a move and takes a sample.
        pointer.Position = {pointer.Position.X + 3, -7 - i};
        // The value is captured before the pass because the pass reads exactly this value, and
        // Next then moves past it.
        const std::uint64_t counterValue = counter.Next;
        // Nibble i is the low four bits of X ^ Y ^ counter, placed at bit 4i; for example, X = 8,
        // Y = -7 (0xFFFFFFF9) and counter 6 give 0xFFFFFFF1 ^ 6, which is nibble 7.
        word |= ((static_cast<std::uint32_t>(pointer.Position.X) ^
                  static_cast<std::uint32_t>(pointer.Position.Y) ^
                  static_cast<std::uint32_t>(counterValue)) &
                 15U)
                << (4 * i);
        (void)collector.SamplePass();
    }
    return word;
}

TEST(TEntropyThread, PoolStartsFromGeneratorSeededByCounter)
{
    TScriptedPointer pointer;
    TScriptedCounter counter(0xABCD'0000'1234'5678ULL);  // only the low 32 bits seed
    TEntropyThread collector(pointer, counter);
    const auto pool = ReadPool(collector);
    // Low bytes of the published MT19937 outputs 1 to 4 and 128 for seed 0x12345678.
    EXPECT_EQ(pool[0], 67);
    EXPECT_EQ(pool[1], 250);
    EXPECT_EQ(pool[2], 164);
    EXPECT_EQ(pool[3], 128);
    EXPECT_EQ(pool[127], 99);
    // Reading the pool leaves the write position untouched.
    EXPECT_EQ(collector.GetPosition(), 0);
}

TEST(TEntropyThread, FirstPassSamplesThenStillPointerChangesNothing)
{
    TScriptedPointer pointer;
    TScriptedCounter counter(1000);
    TEntropyThread collector(pointer, counter);
    const auto startPool = ReadPool(collector);
    const std::string startDigest = collector.GetDigest();

    (void)collector.SamplePass();
    EXPECT_EQ(counter.Reads, 2) << "the first pass must take a sample";
    for (int i = 0; i < 50; ++i) {
        (void)collector.SamplePass();
    }
    // Fifty passes with a still pointer read no counter, so the pool and digest stay as seeded.
    EXPECT_EQ(counter.Reads, 2);
    EXPECT_EQ(collector.GetPosition(), 0);
    EXPECT_EQ(ReadPool(collector), startPool);
    EXPECT_EQ(collector.GetDigest(), startDigest);

    pointer.Position.Y += 1;  // a move along y alone also counts
    (void)collector.SamplePass();
    EXPECT_EQ(counter.Reads, 3);
}

TEST(TEntropyThread, EightSamplesMixOneWordLowByteFirst)
{
    TScriptedPointer pointer;
    TScriptedCounter counter(77);
    TEntropyThread collector(pointer, counter);
    const auto startPool = ReadPool(collector);
    const std::string startDigest = collector.GetDigest();

    // Seven samples leave pool and digest alone; the eighth mixes the word in.
    std::uint32_t word = 0;
    for (int i = 0; i < 8; ++i) {
        pointer.Position = {pointer.Position.X + 3, -7 - i};
        word |= ((static_cast<std::uint32_t>(pointer.Position.X) ^
                  static_cast<std::uint32_t>(pointer.Position.Y) ^
                  static_cast<std::uint32_t>(counter.Next)) &
                 15U)
                << (4 * i);
        // A pass returns a pause of 10 to 14 ms, whether or not it sampled.
        const std::chrono::milliseconds pause = collector.SamplePass();
        EXPECT_GE(pause.count(), 10);
        EXPECT_LE(pause.count(), 14);
        if (i < 7) {
            EXPECT_EQ(collector.GetPosition(), 0);
            EXPECT_EQ(collector.GetDigest(), startDigest);
        }
    }
    // One word covers four pool bytes, so the position moves from 0 to 4.
    EXPECT_EQ(collector.GetPosition(), 4);
    auto expected = startPool;
    for (int i = 0; i < 4; ++i) {
        // The word's low byte goes into pool[0], the next byte into pool[1], and so on.
        expected[static_cast<std::size_t>(i)] ^= static_cast<std::uint8_t>(word >> (8 * i));
    }
    const auto pool = ReadPool(collector);
    EXPECT_EQ(pool, expected);
    EXPECT_NE(collector.GetDigest(), startDigest);
    // The digest is the MD5 hex of the whole pool as it now stands.
    EXPECT_EQ(collector.GetDigest(), MD5HexText(std::string_view(
                                         reinterpret_cast<const char*>(pool.data()), pool.size())));
}

TEST(TEntropyThread, PositionVisitsEveryWordThenWraps)
{
    TScriptedPointer pointer;
    TScriptedCounter counter(5);
    TEntropyThread collector(pointer, counter);
    for (int word = 1; word <= 32; ++word) {
        (void)TakeEightSamples(collector, pointer, counter);
        // After 32 words the position has covered all 128 bytes and is back at 0, since 128 % 128
        // = 0.
        EXPECT_EQ(collector.GetPosition(), (4 * word) % 128) << "after word " << word;
    }
}

TEST(TEntropyThread, CopyWrittenTakesBytesBelowPosition)
{
    TScriptedPointer pointer;
    TScriptedCounter counter(5);
    TEntropyThread collector(pointer, counter);
    std::array<std::uint8_t, kEntropyPoolSize> copy{};
    // CopyWritten counts only the bytes below the position, so it returns zero before the first
    // word.
    EXPECT_EQ(collector.CopyWritten(copy), 0);
    for (int i = 0; i < 3; ++i) {
        (void)TakeEightSamples(collector, pointer, counter);
    }
    copy.fill(0xEE);
    EXPECT_EQ(collector.CopyWritten(copy), 12);
    const auto pool = ReadPool(collector);
    EXPECT_TRUE(std::equal(pool.begin(), pool.begin() + 12, copy.begin()));
    // Bytes past the written part are left as they were, so the 0xEE filler survives.
    EXPECT_EQ(copy[12], 0xEE);
}

TEST(TEntropyThread, ByteOutsidePoolComesFromGeneralGenerator)
{
    TScriptedPointer pointer;
    TScriptedCounter counter(5);
    TEntropyThread collector(pointer, counter);
    const auto pool = ReadPool(collector);
    EXPECT_EQ(collector.GetByte(1), pool[0]);
    EXPECT_EQ(collector.GetByte(128), pool[127]);
    // Reseeding the general generator identically before and after shows that an out-of-range
    // index draws exactly one GeneralRandom(256).
    for (const int index : {0, 129, -1}) {
        SeedGeneralRandom(4242);
        const std::uint8_t answered = collector.GetByte(index);
        SeedGeneralRandom(4242);
        EXPECT_EQ(answered, GeneralRandom(256)) << "index " << index;
    }
}

TEST(TEntropyThread, UnreadablePointerFailsPassQuietly)
{
    TScriptedPointer pointer;
    pointer.Fails = true;
    TScriptedCounter counter(5);
    TEntropyThread collector(pointer, counter);
    const std::string startDigest = collector.GetDigest();
    for (int i = 0; i < 20; ++i) {
        const std::chrono::milliseconds pause = collector.SamplePass();
        EXPECT_GE(pause.count(), 10);
        EXPECT_LE(pause.count(), 14);
    }
    // A throwing pointer ends the pass before the counter is read.
    EXPECT_EQ(counter.Reads, 1);  // the seed only
    EXPECT_EQ(collector.GetDigest(), startDigest);
}

// A pointer that moves on every read, safe to read from the collector's thread.
class TRestlessPointer final : public TPointerSource
{
public:
    // Steps is atomic because the collector's own thread reads the pointer while the test thread
    // reads the atomic state.
    TPointerPosition GetPosition() override
    {
        const std::int32_t step = ++Steps;
        return {step, step * 7};
    }
    std::atomic<std::int32_t> Steps{0};
};

TEST(TEntropyCollector, RunsAndStopsPromptly)
{
    // With no collector alive, EntropyThread() throws instead of returning a thread.
    EXPECT_THROW((void)EntropyThread(), std::runtime_error);
    TRestlessPointer pointer;
    TMonotonicCounter counter;
    {
        TEntropyCollector owner(pointer, counter);
        // Constructing the owner makes its thread the one EntropyThread() returns.
        EXPECT_EQ(&EntropyThread(), &owner.Thread());
        const std::string startDigest = EntropyThread().GetDigest();
        // Readers on this thread meanwhile; eight samples take about a tenth of a second.
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        // This waits up to 20 s for the first word while reading the digest concurrently; MD5 hex
        // text is always 32 characters.
        while (EntropyThread().GetPosition() == 0 && std::chrono::steady_clock::now() < deadline) {
            EXPECT_EQ(EntropyThread().GetDigest().size(), 32U);
            std::this_thread::sleep_for(5ms);
        }
        EXPECT_NE(EntropyThread().GetPosition(), 0);
        EXPECT_NE(EntropyThread().GetDigest(), startDigest);
    }
    // Destroying the owner withdraws its thread again.
    EXPECT_THROW((void)EntropyThread(), std::runtime_error);

    TNoPointerSource noPointer;
    TEntropyCollector headless(noPointer, counter);
    // Straight after start, a collector with no pointer source has written nothing.
    EXPECT_EQ(EntropyThread().GetPosition(), 0);
}

}  // namespace
}  // namespace kestrix
