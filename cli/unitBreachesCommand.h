#pragma once

#include <ostream>
#include <string>

namespace CLI {
class App;
}

namespace kestrix {

// What `kestrix-cli breaches build` was asked for: paths as given.
struct TBreachesOptions
{
    std::string Source;  // a corpus file or a folder of range files
    std::string Target;  // the filter to write
};

// Writes the filter of the source corpus and a summary line on out; with progress, a bar on
// err that redraws itself, for a terminal. Returns 0, or 2 after a message on err when the
// corpus cannot be read or the filter not written.
int RunBreachesBuild(const TBreachesOptions& options, std::ostream& out, std::ostream& err,
                     bool progress);

// Adds the `breaches` command and its `build` command, options bound to options.
CLI::App* AddBreachesCommand(CLI::App& app, TBreachesOptions& options);

}  // namespace kestrix
