#pragma once

#include "cli/unitMessages.h"

namespace kestrix {

// Exit statuses of kestrix-cli, the same for every command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitBadEntry = 1;  // an entry was refused or fell below a threshold; the
                                         // others were handled
inline constexpr int kExitUsage = 2;     // unknown option, missing command, value out of range
inline constexpr int kExitFailed = 2;    // reading or writing failed, or the work itself did:
                                         // results are missing, which no script may take for
                                         // a verdict on an entry
// The statuses as the help texts state them, marked for the catalogue.
inline constexpr const char* kExitStatusHelp = Translatable(
    "Exit status: 0 all done; 1 an entry refused, or rated below check --min-bits (the "
    "others are still handled); 2 a usage error, or a read or write failure.");
inline constexpr const char* kCheckStatusHelp = Translatable(
    "Exit status: 0 all done; 1 an entry refused or rated below --min-bits (the others "
    "are still rated); 2 a usage error, or a read or write failure.");
inline constexpr const char* kGenerateStatusHelp = Translatable(
    "Exit status: 0 all done; 2 a usage error (characters without a Windows-1252 "
    "form included), or a failure to make or write the passwords.");
inline constexpr const char* kBreachesStatusHelp = Translatable(
    "Exit status: 0 the filter written; 2 a usage error, a corpus that cannot be "
    "read (missing, of another form, truncated), or a filter that cannot be written.");

}  // namespace kestrix
