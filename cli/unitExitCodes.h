#pragma once

namespace kestrix {

// Exit statuses of kestrix-cli, the same for every command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitBadEntry = 1;  // an entry was refused; the others were handled
inline constexpr int kExitUsage = 2;     // unknown option, missing command, value out of range
inline constexpr int kExitFailed = 1;    // the work itself failed, as a refused entry does

}  // namespace kestrix
