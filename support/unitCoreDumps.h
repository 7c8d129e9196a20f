#pragma once

namespace kestrix {

// Keeps the passwords a process holds out of reach of others: sets the core file size limit
// to 0 (soft and hard, so nothing the process runs later can raise it again) and marks the
// process not dumpable, so no core is written even where the system pipes cores to a
// collector that ignores the limit, and no other process of the same user can attach to it.
// Called first thing by main of both programs, before any secret exists. Returns false when
// the system refused either; never throws.
bool DisableCoreDumpsAndAttaching() noexcept;

}  // namespace kestrix
