#pragma once

#include <signal.h>

namespace kestrix {

// Installs action for signalNumber unless the process was started with it ignored (nohup, a
// background job of a shell without job control): whoever started the program chose that,
// and a handler would undo it. previous receives the disposition to restore either way.
// Returns whether action was installed; async-signal-safe.
bool CatchUnlessIgnored(int signalNumber, const struct sigaction& action,
                        struct sigaction& previous) noexcept;

// From now on a write to a pipe or socket whose reader has gone fails with EPIPE instead of
// ending the process, so the code that wrote sees the loss and takes its own way out (a
// display connection closed by the server). A handler that does nothing, not SIG_IGN:
// programs started from here get the default back. An inherited SIG_IGN stays.
void TurnBrokenPipesIntoErrors() noexcept;

}  // namespace kestrix
