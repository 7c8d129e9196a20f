#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include <gtest/gtest.h>

#include "support/unitSignals.h"

namespace kestrix {
namespace {

extern "C" void Ignore(int) {}

// Runs in a child process, so the test program keeps its own handling; the exit code says
// what the child found: 0 as expected, 1 an ignored signal was caught, 2 a default one was
// not, 3 the previous handling was not reported.
int CatchFindings()
{
    struct sigaction action = {};
    action.sa_handler = Ignore;
    sigemptyset(&action.sa_mask);
    signal(SIGHUP, SIG_IGN);
    signal(SIGTERM, SIG_DFL);
    struct sigaction previous = {};
    if (CatchUnlessIgnored(SIGHUP, action, previous)) {
        return 1;
    }
    if (previous.sa_handler != SIG_IGN) {
        return 3;
    }
    struct sigaction now = {};
    sigaction(SIGHUP, nullptr, &now);
    if (now.sa_handler != SIG_IGN) {
        return 1;
    }
    if (!CatchUnlessIgnored(SIGTERM, action, previous) || previous.sa_handler != SIG_DFL) {
        return 2;
    }
    sigaction(SIGTERM, nullptr, &now);
    return now.sa_handler == Ignore ? 0 : 2;
}

TEST(CatchUnlessIgnored, LeavesAnInheritedIgnoreAlone)
{
    EXPECT_EXIT(std::exit(CatchFindings()), testing::ExitedWithCode(0), "");
}

// In a child: 0 when a write to a pipe without a reader failed with EPIPE and the process
// lived on.
int BrokenPipeFindings()
{
    signal(SIGPIPE, SIG_DFL);
    TurnBrokenPipesIntoErrors();
    int ends[2] = {-1, -1};
    if (pipe(ends) != 0) {
        return 3;
    }
    close(ends[0]);
    const char byte = 'x';
    return write(ends[1], &byte, 1) == -1 && errno == EPIPE ? 0 : 1;
}

TEST(TurnBrokenPipesIntoErrors, AWriteWithoutAReaderFailsInsteadOfEndingTheProcess)
{
    EXPECT_EXIT(std::exit(BrokenPipeFindings()), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kestrix
