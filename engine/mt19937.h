#pragma once

#include <cstdint>
#include <random>

namespace kestrix {

// The 32-bit Mersenne Twister, always seeded explicitly.
class Tmt19937 final
{
public:
    explicit Tmt19937(std::uint32_t seed) : Generator(seed) {}

    [[nodiscard]] std::uint32_t NextUInt32() { return static_cast<std::uint32_t>(Generator()); }

private:
    std::mt19937 Generator;
};

}  // namespace kestrix
