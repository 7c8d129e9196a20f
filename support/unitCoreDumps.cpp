#include "support/unitCoreDumps.h"

#include <sys/prctl.h>
#include <sys/resource.h>

namespace kestrix {

bool DisableCoreDumpsAndAttaching() noexcept
{
    // Both are tried, so a refusal of one still leaves the other in force.
    const rlimit none{0, 0};
    const bool limited = setrlimit(RLIMIT_CORE, &none) == 0;
    const bool undumpable = prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
    return limited && undumpable;
}

}  // namespace kestrix
