#include <sys/prctl.h>
#include <sys/resource.h>

#include <cstdlib>

#include <gtest/gtest.h>

#include "support/unitCoreDumps.h"

namespace kestrix {
namespace {

// Each runs in a child process of its own, so the test program keeps its limits; the exit
// code says what the child found: 0 as expected, 1 the call failed, 2 a core size left, 3
// dumpable when it should not be, 4 not dumpable when it should be.
int CoreDumpFindings(bool attaching)
{
    if (!(attaching ? DisableCoreDumpsAndAttaching() : DisableCoreDumps())) {
        return 1;
    }
    rlimit limit{};
    if (getrlimit(RLIMIT_CORE, &limit) != 0 || limit.rlim_cur != 0 || limit.rlim_max != 0) {
        return 2;
    }
    const int dumpable = prctl(PR_GET_DUMPABLE, 0, 0, 0, 0);
    if (attaching && dumpable != 0) {
        return 3;
    }
    if (!attaching && dumpable != 1) {
        return 4;
    }
    return 0;
}

TEST(DisableCoreDumps, LimitsTheCoreSizeToNothing)
{
    EXPECT_EXIT(std::exit(CoreDumpFindings(false)), testing::ExitedWithCode(0), "");
}

TEST(DisableCoreDumpsAndAttaching, AlsoMarksTheProcessNotDumpable)
{
    EXPECT_EXIT(std::exit(CoreDumpFindings(true)), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kestrix
