/*
 * Offers two kinds of draws. A locked, process-wide Mersenne Twister seeded from the clock counter
 * serves picks that need no secrecy, and getrandom bytes serve secret ones. Each thread buffers
 * getrandom output in its own 4096-byte block. GetBytes copies from that block, wipes every byte
 * it hands out and refills only when the block is spent. SystemRandom builds 32-bit words from
 * that stream and rejects the top ones so that every result is equally likely.
 */
#include "support/unitRandom.h"

#include <sys/random.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>

#include "support/unitCounter.h"
#include "support/unitCriticalSections.h"
#include "support/unitSecureWipe.h"

namespace kestrix {
namespace {

constexpr std::size_t kBlockSize = 4096;

struct TGeneralRandom
{
    TCriticalSection Lock;
    // Seeded from the counter when first built; SeedGeneralRandom replaces that seed.
    std::mt19937 Generator{static_cast<std::uint32_t>(ReadHighResolutionCounter())};
};

TGeneralRandom& GeneralRandomState()
{
    static TGeneralRandom state;
    return state;
}

// A thread's block of the system's random bytes: those not yet handed out are wiped when the
// thread ends.
struct TSystemBlock
{
    std::array<std::uint8_t, kBlockSize> Bytes{};
    // Starting at the block size makes the first GetBytes on a thread refill before copying.
    std::size_t Used = kBlockSize;

    TSystemBlock() = default;
    TSystemBlock(const TSystemBlock&) = delete;
    TSystemBlock& operator=(const TSystemBlock&) = delete;
    ~TSystemBlock() { SecureWipe(Bytes.data(), Bytes.size()); }

    void Refill()
    {
        std::size_t filled = 0;
        while (filled < Bytes.size()) {
            // getrandom may return fewer bytes than asked or fail with EINTR; the loop asks again
            // for the rest.
            const ssize_t got = getrandom(Bytes.data() + filled, Bytes.size() - filled, 0);
            if (got < 0) {
                if (errno == EINTR) {
                    continue;
                }
                // Used stays at the block size, so the next call tries a full refill again.
                SecureWipe(Bytes.data(), filled);
                throw std::runtime_error("Reading the system's random source failed");
            }
            filled += static_cast<std::size_t>(got);
        }
        Used = 0;
    }
};

thread_local TSystemBlock ThreadBlock;

}  // namespace

void SeedGeneralRandom(std::uint32_t seed)
{
    TGeneralRandom& state = GeneralRandomState();
    const TCriticalSectionGuard guard(state.Lock);
    state.Generator.seed(seed);
}

std::uint32_t GeneralRandom(std::uint32_t range)
{
    // Without this, range - 1 would wrap to the largest word.
    if (range == 0) {
        return 0;
    }
    TGeneralRandom& state = GeneralRandomState();
    const TCriticalSectionGuard guard(state.Lock);
    return std::uniform_int_distribution<std::uint32_t>(0, range - 1)(state.Generator);
}

std::size_t TSystemRandomSource::GetBytes(std::span<std::uint8_t> target)
{
    TSystemBlock& block = ThreadBlock;
    std::size_t written = 0;
    while (written < target.size()) {
        if (block.Used == block.Bytes.size()) {
            block.Refill();
        }
        const std::size_t count =
            std::min(target.size() - written, block.Bytes.size() - block.Used);
        std::copy_n(block.Bytes.begin() + static_cast<std::ptrdiff_t>(block.Used), count,
                    target.begin() + static_cast<std::ptrdiff_t>(written));
        // Bytes handed out are wiped from the block so they exist in one place only.
        SecureWipe(block.Bytes.data() + block.Used, count);
        block.Used += count;
        written += count;
    }
    return written;
}

TSystemRandomSource& SystemRandomSource()
{
    static TSystemRandomSource source;
    return source;
}

std::uint32_t SystemRandom(std::uint32_t range)
{
    // Range 1 has only 0, and range 0 would divide by zero below.
    if (range <= 1) {
        return 0;
    }
    // Words from the top partial block of range would favour the low values: draw again.
    constexpr std::uint32_t kLargestWord = std::numeric_limits<std::uint32_t>::max();
    // For range 3 the largest word's remainder is 0, so largestTaken is 4294967294 and the
    // 4294967295 words kept split evenly; a power of two such as 256 rejects none.
    const std::uint32_t largestTaken = kLargestWord - (kLargestWord % range + 1) % range;
    std::uint32_t word = 0;
    do {
        std::array<std::uint8_t, sizeof word> bytes{};
        (void)SystemRandomSource().GetBytes(bytes);
        std::memcpy(&word, bytes.data(), sizeof word);
    } while (word > largestTaken);
    return word % range;
}

}  // namespace kestrix
