#pragma once

#include <signal.h>

namespace kestrix {

// Installs action for signalNumber unless the process was started with it ignored (nohup, a
// background job of a shell without job control): whoever started the program chose that,
// and a handler would undo it. previous receives the disposition to restore either way.
// Returns whether action was installed; async-signal-safe.
bool CatchUnlessIgnored(int signalNumber, const struct sigaction& action,
                        struct sigaction& previous) noexcept;

}  // namespace kestrix
