#include "support/unitSignals.h"

namespace kestrix {

namespace {

extern "C" void IgnoreBrokenPipe(int) {}

}  // namespace

bool CatchUnlessIgnored(int signalNumber, const struct sigaction& action,
                        struct sigaction& previous) noexcept
{
    // Asked first and left alone when ignored: installing and putting SIG_IGN back would
    // leave a moment in which the signal ends the program.
    if (sigaction(signalNumber, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) {
        return false;
    }
    return sigaction(signalNumber, &action, nullptr) == 0;
}

void TurnBrokenPipesIntoErrors() noexcept
{
    struct sigaction action = {};
    action.sa_handler = IgnoreBrokenPipe;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    struct sigaction previous = {};
    CatchUnlessIgnored(SIGPIPE, action, previous);
}

}  // namespace kestrix
