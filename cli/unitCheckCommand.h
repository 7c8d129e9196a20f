#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace CLI {
class App;
}

namespace kestrix {

struct TCheckOptions
{
    std::vector<std::string> Passwords;  // as given; standard input is read when empty
    bool Raw = false;                    // take the bytes as single-byte text unconverted
    bool Json = false;                   // one JSON object per line instead of plain lines
};

// Adds the "check" command to app; parsing fills options.
CLI::App* AddCheckCommand(CLI::App& app, TCheckOptions& options);

// Rates each password of options, or each line of in when there are none. Returns the exit
// status: 1 when an entry was empty (the others are still rated), 0 otherwise.
int RunCheck(const TCheckOptions& options, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace kestrix
