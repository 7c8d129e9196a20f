#include "support/unitCoreDumps.h"

#include <sys/prctl.h>
#include <sys/resource.h>

namespace kestrix {

bool DisableCoreDumps() noexcept
{
    const rlimit none{0, 0};
    return setrlimit(RLIMIT_CORE, &none) == 0;
}

bool DisableCoreDumpsAndAttaching() noexcept
{
    // Both are tried, so a refusal of one still leaves the other in force.
    const bool limited = DisableCoreDumps();
    const bool undumpable = prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
    return limited && undumpable;
}

}  // namespace kestrix
