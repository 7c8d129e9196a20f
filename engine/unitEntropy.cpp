#include "engine/unitEntropy.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>

#include "engine/unitMD5.h"
#include "support/unitRandom.h"
#include "support/unitSecureWipe.h"

namespace kestrix {
namespace {

std::atomic<TEntropyThread*> CurrentCollector{nullptr};

}  // namespace

TEntropyThread::TEntropyThread(TPointerSource& pointer, TCounterSource& counter)
    : Pointer(pointer), Counter(counter)
{
    const auto seed = static_cast<std::uint32_t>(Counter.Read());
    SeedGeneralRandom(seed);
    Generator = std::make_unique<Tmt19937>(seed);
    for (std::uint8_t& byte : Pool) {
        byte = static_cast<std::uint8_t>(Generator->NextUInt32());
    }
}

TEntropyThread::~TEntropyThread()
{
    Terminate();
    WaitFor();
    // Through SecureWipe: plain stores into an object that is about to end may be dropped.
    SecureWipe(Pool.data(), Pool.size());
}

std::int32_t TEntropyThread::GetPosition()
{
    const TCriticalSectionGuard guard(Lock);
    return Position;
}

std::uint8_t TEntropyThread::GetByte(std::int32_t index)
{
    if (index < 1 || index > kEntropyPoolSize) {
        // Drawn outside the pool's lock: the general generator has a lock of its own, and no
        // code holds two at once.
        return static_cast<std::uint8_t>(GeneralRandom(256));
    }
    const TCriticalSectionGuard guard(Lock);
    return Pool[static_cast<std::size_t>(index - 1)];
}

std::string TEntropyThread::GetDigest()
{
    const TCriticalSectionGuard guard(Lock);
    return MD5HexText(std::string_view(reinterpret_cast<const char*>(Pool.data()), Pool.size()));
}

void TEntropyThread::AddWord(std::uint32_t word)
{
    const TCriticalSectionGuard guard(Lock);
    const std::int32_t position = Position.load();
    const std::int32_t count = std::min<std::int32_t>(4, kEntropyPoolSize - position);
    for (std::int32_t i = 0; i < count; ++i) {
        Pool[static_cast<std::size_t>(position + i)] ^= static_cast<std::uint8_t>(word & 255);
        word >>= 8;
    }
    Position.store(position + count >= kEntropyPoolSize ? 0 : position + count);
}

std::int32_t TEntropyThread::CopyWritten(std::span<std::uint8_t, kEntropyPoolSize> target)
{
    // Until the first word is mixed in (for ever without a pointer, as in kestrix-cli) and
    // again after each wrap, there is nothing to copy: the generator's pass takes no lock.
    if (Position.load() == 0) {
        return 0;
    }
    const TCriticalSectionGuard guard(Lock);
    const std::int32_t position = Position.load();
    std::copy_n(Pool.begin(), position, target.begin());
    return position;
}

std::chrono::milliseconds TEntropyThread::SamplePass()
{
    try {
        const TPointerPosition first = Pointer.GetPosition();
        const bool moved = !LastPosition || first.X != LastPosition->X ||
                           Pointer.GetPosition().Y != LastPosition->Y;
        if (moved) {
            const TPointerPosition position = Pointer.GetPosition();
            LastPosition = position;
            const std::uint64_t counter = Counter.Read();
            const std::uint32_t sample =
                (static_cast<std::uint32_t>(position.X) ^ static_cast<std::uint32_t>(position.Y) ^
                 static_cast<std::uint32_t>(counter)) &
                15U;
            Accumulator += sample << Shift;
            Shift += 4;
            if (Shift == 32) {
                // Reset before the reseed: should it fail, the next sample must not shift by
                // 32 bits or more.
                const std::uint32_t word = Accumulator;
                Shift = 0;
                Accumulator = 0;
                Generator = std::make_unique<Tmt19937>(word);
                AddWord(word);
            }
            Pause = std::chrono::milliseconds(10 + (Generator->NextUInt32() % 10U) / 2U);
        }
    } catch (...) {
        // A pointer that cannot be read (no desktop, a locked one) just costs this pass.
    }
    return Pause;
}

void TEntropyThread::Execute()
{
    do {
        const std::chrono::milliseconds pause = SamplePass();
        SleepFor(pause);
    } while (!Terminated());
}

TEntropyCollector::TEntropyCollector(TPointerSource& pointer, TCounterSource& counter,
                                     bool startSampling)
    : Collector(std::make_unique<TEntropyThread>(pointer, counter))
{
    if (startSampling) {
        Collector->Start();
    }
    CurrentCollector.store(Collector.get());
}

TEntropyCollector::~TEntropyCollector()
{
    CurrentCollector.store(nullptr);
    Collector.reset();
}

TEntropyThread& EntropyThread()
{
    TEntropyThread* collector = CurrentCollector.load();
    if (collector == nullptr) {
        throw std::runtime_error("No entropy collector is running");
    }
    return *collector;
}

}  // namespace kestrix
