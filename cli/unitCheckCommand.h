#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace CLI {
class App;
}

namespace kestrix {

// The longest entry rated, in bytes as given (4 MiB: rating grows linearly, so even a whole
// pasted document rates in seconds); a longer one is refused, and a longer line is never held
// in memory whole.
inline constexpr std::size_t kMaxEntryBytes = std::size_t{1} << 22;

struct TCheckOptions
{
    std::vector<std::string> Passwords;         // as given; "-" alone reads standard input
    std::vector<std::string> LiteralPasswords;  // given after "--": never options, never "-"
    bool Raw = false;                           // take the bytes as single-byte text unconverted
    bool Json = false;                    // one JSON object per entry instead of blocks of lines
    std::optional<std::int32_t> MinBits;  // a rating below it makes the status 1
    // Where to look passwords up beside the built-in list: a breach corpus or filter, or
    // "none" for nowhere at all; unset takes KESTRIX_BREACHES.
    std::optional<std::string> Breaches;
    // Threads that rate at once; unset takes one for each processor the process may use.
    std::optional<unsigned> Jobs;
};

// The most threads --jobs takes.
inline constexpr unsigned kMaxJobs = 256;

// The environment variable that names a breach list when --breaches does not.
inline constexpr const char* kBreachesVariable = "KESTRIX_BREACHES";
// The --breaches value that turns every leaked-password check off.
inline constexpr std::string_view kNoBreaches = "none";

// Adds the "check" command to app; parsing fills options.
CLI::App* AddCheckCommand(CLI::App& app, TCheckOptions& options);

// Rates each password of options, or each line read from input when there are none or "-";
// at a terminal with none, asks for one password on standard error with echo off, once the
// process is in the terminal's foreground, and leaves it out of the JSON. Returns the exit
// status: 2 for a usage error or a failed read or write, else 1 when an entry was refused or
// rated below options.MinBits or leaked (the others are still rated) or input held none, else
// 0. A breach list that cannot be opened, or breaks at a lookup, is a failure: status 2.
int RunCheck(const TCheckOptions& options, int input, std::ostream& out, std::ostream& err);

}  // namespace kestrix
