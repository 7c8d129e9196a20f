#include <sys/prctl.h>
#include <sys/resource.h>

#include <cstdlib>

#include <gtest/gtest.h>

#include "support/unitCoreDumps.h"

namespace kestrix {
namespace {

// Runs in a child process of its own, so the test program keeps its limits; the exit code
// says what the child found: 0 as expected, 1 the call failed, 2 a core size left, 3 still
// dumpable.
int CoreDumpFindings()
{
    if (!DisableCoreDumpsAndAttaching()) {
        return 1;
    }
    rlimit limit{};
    if (getrlimit(RLIMIT_CORE, &limit) != 0 || limit.rlim_cur != 0 || limit.rlim_max != 0) {
        return 2;
    }
    return prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 0 ? 0 : 3;
}

TEST(DisableCoreDumpsAndAttaching, LimitsTheCoreSizeToNothingAndMarksTheProcessNotDumpable)
{
    EXPECT_EXIT(std::exit(CoreDumpFindings()), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kestrix
