#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "engine/mt19937.h"
#include "support/unitCounter.h"
#include "support/unitCriticalSections.h"
#include "support/unitPointerSource.h"
#include "support/unitThreads.h"

namespace kestrix {

constexpr std::int32_t kEntropyPoolSize = 128;

// Keeps the 128-byte entropy pool fed from pointer movement and the high-resolution counter:
// eight 4-bit samples make a word that reseeds the generator and is mixed into the pool at the
// write position. The readers may be called from any thread.
class TEntropyThread final : public TThread
{
public:
    // Seeds from the counter and fills the pool; the thread is not started here (the owner
    // starts it; tests may instead run passes themselves with SamplePass).
    TEntropyThread(TPointerSource& pointer, TCounterSource& counter);
    ~TEntropyThread() override;

    // The write position: 0, 4, ..., 124.
    [[nodiscard]] std::int32_t GetPosition();
    // Pool byte index (1 to 128); any other index answers a byte of the general generator.
    [[nodiscard]] std::uint8_t GetByte(std::int32_t index);
    // MD5 of the whole pool, 32 upper-case hexadecimal digits.
    [[nodiscard]] std::string GetDigest();
    // Mixes a word into the four bytes after the write position, low byte first, and moves on.
    // The collector's own thread calls it.
    void AddWord(std::uint32_t word);
    // In one locked read: copies pool bytes 1 to n into target and returns n, the write position.
    std::int32_t CopyWritten(std::span<std::uint8_t, kEntropyPoolSize> target);

    // One pass of the collector's loop, without its sleep; returns the pause to sleep after it.
    // Only one thread may run passes: the collector's own, or a test's when it was not started.
    std::chrono::milliseconds SamplePass();

protected:
    void Execute() override;

private:
    TPointerSource& Pointer;
    TCounterSource& Counter;
    std::unique_ptr<Tmt19937> Generator;
    std::array<std::uint8_t, kEntropyPoolSize> Pool{};
    // Written under Lock; atomic so that a reader may see a position of 0, and with it that
    // there is nothing to copy, without taking the lock.
    std::atomic<std::int32_t> Position = 0;
    std::uint32_t Accumulator = 0;
    TCriticalSection Lock;  // guards Pool and Position

    // State of the loop, touched by the thread that runs passes only.
    std::optional<TPointerPosition> LastPosition;
    int Shift = 0;
    std::chrono::milliseconds Pause{10};
};

// Owns the process's collector from construction to destruction and publishes it as
// EntropyThread: create it in main before anything that reads the pool, and let it go after
// the workers have ended.
class TEntropyCollector final
{
public:
    // startSampling false leaves the collector's thread unstarted, for tests that run passes.
    TEntropyCollector(TPointerSource& pointer, TCounterSource& counter, bool startSampling = true);
    ~TEntropyCollector();
    TEntropyCollector(const TEntropyCollector&) = delete;
    TEntropyCollector& operator=(const TEntropyCollector&) = delete;

    [[nodiscard]] TEntropyThread& Thread() { return *Collector; }

private:
    std::unique_ptr<TEntropyThread> Collector;
};

// The process's collector. Throws std::runtime_error while no TEntropyCollector exists.
[[nodiscard]] TEntropyThread& EntropyThread();

}  // namespace kestrix
