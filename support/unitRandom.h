#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kestrix {

// The process-wide general-purpose generator, for draws that need no secrecy (the composer's
// fallback pick, the collector's answer for an index outside its pool). Any thread.
void SeedGeneralRandom(std::uint32_t seed);
// A uniform draw from 0 to range - 1; 0 when range is 0.
[[nodiscard]] std::uint32_t GeneralRandom(std::uint32_t range);

// Bytes of a random source that the composer mixes into every pass.
class TRandomSource
{
public:
    virtual ~TRandomSource() = default;
    // Fills the front of target; returns how many bytes it wrote (0 to target.size()).
    virtual std::size_t GetBytes(std::span<std::uint8_t> target) = 0;
};

// Gives nothing; a composer fed by it depends on the entropy pool alone.
class TNoRandomSource final : public TRandomSource
{
public:
    std::size_t GetBytes(std::span<std::uint8_t> /*target*/) override { return 0; }
};

// The operating system's random source (getrandom), read in blocks so that a pass costs no
// system call. Each thread reads a block of its own, so a pass takes no lock either; a byte is
// wiped from the block as it is handed out, and the rest when the thread ends. Any thread.
// Throws std::runtime_error when the system refuses the bytes.
class TSystemRandomSource final : public TRandomSource
{
public:
    std::size_t GetBytes(std::span<std::uint8_t> target) override;
};

// The one system source of the process.
[[nodiscard]] TSystemRandomSource& SystemRandomSource();

// A uniform draw from 0 to range - 1 from the system's random source, for picks that must
// stay secret; 0 when range is 0. Any thread. Throws as TSystemRandomSource does.
[[nodiscard]] std::uint32_t SystemRandom(std::uint32_t range);

}  // namespace kestrix
