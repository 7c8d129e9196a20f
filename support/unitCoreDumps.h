#pragma once

namespace kestrix {

// Keeps the passwords a process holds out of core files. Called first thing by main, before
// any secret exists; never throws.

// Sets the core file size limit to 0 (soft and hard, so nothing the process runs later can
// raise it again). Returns false when the system refused.
bool DisableCoreDumps() noexcept;

// As DisableCoreDumps, and also marks the process not dumpable: no core even where the
// system pipes cores to a collector that ignores the limit, and no attaching by other
// processes of the same user. For the window, which holds a whole list of passwords.
bool DisableCoreDumpsAndAttaching() noexcept;

}  // namespace kestrix
