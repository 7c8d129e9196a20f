#pragma once

#include <optional>
#include <ostream>

namespace kestrix {

// The window's command line: --help and --version print to out and end the program (the
// answer is then its exit status); anything else starts the window, so the toolkit's own
// options (-display, -platform, ...) still reach it. Needs no application object, so it
// also answers where no display can be opened.
[[nodiscard]] std::optional<int> HandleCommandLine(int argc, const char* const* argv,
                                                   std::ostream& out);

}  // namespace kestrix
