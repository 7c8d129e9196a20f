#include "cli/unitGenerateCommand.h"

#include <CLI/CLI.hpp>
#include <cctype>
#include <map>
#include <nlohmann/json.hpp>
#include <string_view>

#include "cli/unitExitCodes.h"
#include "engine/unitCharSets.h"
#include "engine/unitEntropy.h"
#include "engine/unitGenerateThread.h"
#include "support/unitCounter.h"
#include "support/unitPointerSource.h"
#include "support/unitTextConversion.h"
#include "support/unitThreads.h"

namespace kestrix {
namespace {

constexpr std::int32_t kMinLength = 3;
constexpr std::int32_t kMaxLength = 100;
constexpr std::int32_t kMinNumber = 1;
constexpr std::int32_t kMaxNumber = 1000;

// Lower case without spaces, so "Alphanumeric + Special" matches "alphanumeric+special".
std::string Simplified(std::string_view text)
{
    std::string result;
    for (const char ch : text) {
        if (ch != ' ') {
            result += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        }
    }
    return result;
}

const TCharClass* FindClass(std::string_view name)
{
    for (const TCharClass& charClass : kCharClasses) {
        if (Simplified(charClass.Caption) == Simplified(name)) {
            return &charClass;
        }
    }
    return nullptr;
}

const TCharPreset* FindPreset(std::string_view name)
{
    for (const TCharPreset& preset : kCharPresets) {
        if (Simplified(preset.Caption) == Simplified(name)) {
            return &preset;
        }
    }
    return nullptr;
}

void PrintPassword(std::ostream& out, bool json, const std::string& password, std::int32_t bits,
                   std::int32_t quality)
{
    const std::string text = Cp1252ToUtf8(password);
    if (json) {
        const nlohmann::ordered_json line = {
            {"password", text}, {"bits", bits}, {"quality", quality}};
        out << line.dump() << '\n';
    } else {
        out << text << '\n';
    }
}

}  // namespace

int RunGenerate(const TGenerateRequest& request, std::ostream& out, std::ostream& err,
                TRandomSource& extraRandom)
{
    if (request.Length < kMinLength || request.Length > kMaxLength) {
        err << "The length must be from 3 to 100.\n";
        return kExitUsage;
    }
    if (request.Number < kMinNumber || request.Number > kMaxNumber) {
        err << "The number of passwords must be from 1 to 1000.\n";
        return kExitUsage;
    }
    std::string allowed(kDefaultAllowedChars);
    if (request.Chars && request.Preset) {
        err << "Give either --chars or --preset, not both.\n";
        return kExitUsage;
    }
    if (request.Chars) {
        allowed = Utf8ToCp1252(*request.Chars);
    } else if (request.Preset) {
        const TCharPreset* preset = FindPreset(*request.Preset);
        if (preset == nullptr) {
            err << "Unknown preset: " << *request.Preset << "\n";
            return kExitUsage;
        }
        allowed = preset->Text;
    }
    for (const TClassStep& step : request.ClassSteps) {
        const TCharClass* charClass = FindClass(step.ClassName);
        if (charClass == nullptr) {
            err << "Unknown character class: " << step.ClassName << "\n";
            return kExitUsage;
        }
        allowed = step.Include ? IncludeChars(allowed, charClass->Chars)
                               : ExcludeChars(allowed, charClass->Chars);
    }
    if (TrimControls(allowed).empty()) {
        err << "Please specify the allowed chars.\n";
        return kExitUsage;
    }

    // Without a desktop the collector samples nothing; the system's random bytes that every
    // pass mixes in carry the randomness.
    TNoPointerSource pointer;
    TMonotonicCounter counter;
    const TEntropyCollector collector(pointer, counter);
    THandOff handOff;
    bool finished = false;
    int starts = 0;
    {
        TGenerateThread worker(&handOff, extraRandom);
        // The worker starts a failed batch again from its start notice, which suits a window
        // with a Stop button; a script must not wait for ever, so a second start gives up.
        worker.OnStart = [&starts, &worker] {
            if (++starts > 1) {
                worker.Stop();
            }
        };
        worker.OnPassword = [&](TGenerateThread&, const std::string& password, std::int32_t bits,
                                std::int32_t quality) {
            PrintPassword(out, request.Json, password, bits, quality);
        };
        worker.OnFinish = [&finished] { finished = true; };
        worker.Start(request.Length, request.Number, allowed, request.Readable);
        handOff.ServeUntil([&finished, &starts] { return finished || starts > 1; });
    }
    out.flush();
    if (starts > 1) {
        err << "Password generation failed.\n";
        return kExitFailed;
    }
    return kExitOk;
}

CLI::App* AddGenerateCommand(CLI::App& app, TGenerateRequest& request)
{
    CLI::App* command = app.add_subcommand("generate", "Compose and rate random passwords");
    command->add_option("--length", request.Length, "Characters per password, 3 to 100")
        ->capture_default_str();
    command->add_option("--number", request.Number, "Passwords to make, 1 to 1000")
        ->capture_default_str();
    command->add_option("--chars", request.Chars, "The allowed characters (UTF-8)");
    command->add_option("--preset", request.Preset,
                        "Allowed characters of a preset: Lowercase, \"Lowercase + Numbers\", "
                        "Uppercase, \"Uppercase + Numbers\", Alphabetic, Alphanumeric, "
                        "\"Alphanumeric + Special\"");
    command->add_option("--include", "Put a class first: lowercase, uppercase, numbers, special")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->type_name("CLASS");
    command->add_option("--exclude", "Remove a class: lowercase, uppercase, numbers, special")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->type_name("CLASS");
    command->add_flag("--readable", request.Readable,
                      "Alternate consonant-like and vowel-like characters");
    command->add_flag("--json", request.Json, "One JSON object per line: password, bits, quality");
    return command;
}

void CollectClassSteps(const CLI::App& command, TGenerateRequest& request)
{
    request.ClassSteps.clear();
    std::map<const CLI::Option*, std::size_t> taken;
    for (const CLI::Option* option : command.parse_order()) {
        const bool include = option->get_name() == "--include";
        if (!include && option->get_name() != "--exclude") {
            continue;
        }
        const std::vector<std::string>& values = option->results();
        std::size_t& next = taken[option];
        if (next < values.size()) {
            request.ClassSteps.push_back({include, values[next++]});
        }
    }
}

}  // namespace kestrix
