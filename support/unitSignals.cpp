#include "support/unitSignals.h"

namespace kestrix {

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

}  // namespace kestrix
