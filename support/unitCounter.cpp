/*
 * Reads the monotonic clock as one nanosecond count.
 */
#include "support/unitCounter.h"

#include <time.h>

namespace kestrix {

std::uint64_t ReadHighResolutionCounter()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // For example, 3 s and 250 ns give 3000000250.
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000000U +
           static_cast<std::uint64_t>(now.tv_nsec);
}

}  // namespace kestrix
