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

// The name that --exclude accepts beside the classes for the look-alike characters.
inline constexpr std::string_view kLookAlikeName = "look-alike";

// One change of the allowed characters, in the order given.
struct TCharStep
{
    enum class TKind
    {
        IncludeClass,
        ExcludeClass,  // a class or the look-alike characters
        ExcludeChars,
    };
    TKind Kind = TKind::IncludeClass;
    std::string Value;  // a class name (any case) or kLookAlikeName; characters (UTF-8)
};

// Draws in a row that may fail --require-each before generation gives up: a set that makes a
// qualifying password this rare would keep a script waiting for minutes.
inline constexpr std::int32_t kMaxFailedDraws = 100000;

// What `kestrix-cli generate` was asked for; texts are UTF-8.
struct TGenerateRequest
{
    std::int32_t Length = 8;
    std::int32_t Number = 10;
    std::optional<std::string> Chars;
    std::optional<std::string> Preset;  // a preset's caption, case and spaces ignored
    std::vector<TCharStep> CharSteps;
    bool Readable = false;
    bool Json = false;
    bool RequireEach = false;  // every class present in the allowed set in every password
    std::int32_t MaxFailedDraws = kMaxFailedDraws;
};

// Composes and rates the requested passwords through the generation worker, one per line on
// out (UTF-8), or one JSON object per line {"password", "bits", "quality"}; extraRandom is
// mixed into every pass. Returns 0; 2 after a message on err for a value out of range, an
// unknown preset or class, text that has no single-byte form, blank allowed characters, a
// length too short for --require-each, or a batch that failed or could not be written.
int RunGenerate(const TGenerateRequest& request, std::ostream& out, std::ostream& err,
                TRandomSource& extraRandom = SystemRandomSource());

// Adds the `generate` subcommand, its options bound to request.
CLI::App* AddGenerateCommand(CLI::App& app, TGenerateRequest& request);
// After parsing: fills request.CharSteps from the command's includes and excludes in the
// order they were given.
void CollectCharSteps(const CLI::App& command, TGenerateRequest& request);

}  // namespace kestrix
