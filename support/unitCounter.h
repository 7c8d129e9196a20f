#pragma once

#include <cstdint>

namespace kestrix {

// The high-resolution counter: a steadily rising 64-bit count. The collector takes its low bits
// as noise, so tests script it.
class TCounterSource
{
public:
    virtual ~TCounterSource() = default;
    [[nodiscard]] virtual std::uint64_t Read() = 0;
};

// Nanoseconds of the monotonic clock.
[[nodiscard]] std::uint64_t ReadHighResolutionCounter();

class TMonotonicCounter final : public TCounterSource
{
public:
    [[nodiscard]] std::uint64_t Read() override { return ReadHighResolutionCounter(); }
};

}  // namespace kestrix
