#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/unitRandom.h"

namespace CLI {
class App;
}

namespace kestrix {

// One include or exclude of a character class, in the order given.
struct TClassStep
{
    bool Include = true;
    std::string ClassName;  // "lowercase", "uppercase", "numbers" or "special", any case
};

// What `kestrix-cli generate` was asked for; texts are UTF-8.
struct TGenerateRequest
{
    std::int32_t Length = 8;
    std::int32_t Number = 10;
    std::optional<std::string> Chars;
    std::optional<std::string> Preset;  // a preset's caption, case and spaces ignored
    std::vector<TClassStep> ClassSteps;
    bool Readable = false;
    bool Json = false;
};

// Composes and rates the requested passwords through the generation worker, one per line on
// out (UTF-8), or one JSON object per line {"password", "bits", "quality"}; extraRandom is
// mixed into every pass. Returns 0; 2 after a message on err for a value out of range, an
// unknown preset or class, or blank allowed characters; 1 after a message when a batch failed.
int RunGenerate(const TGenerateRequest& request, std::ostream& out, std::ostream& err,
                TRandomSource& extraRandom = SystemRandomSource());

// Adds the `generate` subcommand, its options bound to request.
CLI::App* AddGenerateCommand(CLI::App& app, TGenerateRequest& request);
// After parsing: fills request.ClassSteps from the command's includes and excludes in the
// order they were given.
void CollectClassSteps(const CLI::App& command, TGenerateRequest& request);

}  // namespace kestrix
