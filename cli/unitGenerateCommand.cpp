#include "cli/unitGenerateCommand.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <limits>
#include <map>
#include <string_view>

#include "cli/unitCommandLine.h"
#include "cli/unitExitCodes.h"
#include "cli/unitJsonText.h"
#include "cli/unitMessages.h"
#include "engine/unitCharSets.h"
#include "engine/unitEntropy.h"
#include "engine/unitGenerateThread.h"
#include "engine/unitPasswordComposer.h"
#include "support/unitCounter.h"
#include "support/unitPointerSource.h"
#include "support/unitSecureWipe.h"
#include "support/unitTextConversion.h"
#include "support/unitTextShapes.h"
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

std::vector<std::string> ClassNames(bool withLookAlike)
{
    std::vector<std::string> names;
    for (const TCharClass& charClass : kCharClasses) {
        names.push_back(Simplified(charClass.Caption));
    }
    if (withLookAlike) {
        names.emplace_back(kLookAlikeName);
    }
    return names;
}

std::vector<std::string> PresetNames()
{
    std::vector<std::string> names;
    for (const TCharPreset& preset : kCharPresets) {
        names.emplace_back(preset.Caption);
    }
    return names;
}

// The classes a password must hold under --require-each: those with a character in allowed.
std::vector<std::string_view> ClassesIn(std::string_view allowed)
{
    std::vector<std::string_view> present;
    for (const TCharClass& charClass : kCharClasses) {
        if (allowed.find_first_of(charClass.Chars) != std::string_view::npos) {
            present.push_back(charClass.Chars);
        }
    }
    return present;
}

// A class of allowed that readable mode cannot alternate into a password, or none. Such a
// class enters only a password that gave up alternating, so --require-each would print
// unreadable passwords now and then, and give up after many draws.
const TCharClass* ClassReadableCannotHold(std::string_view allowed)
{
    const std::string readable = ReadableChars(allowed);
    for (const TCharClass& charClass : kCharClasses) {
        if (allowed.find_first_of(charClass.Chars) != std::string_view::npos &&
            readable.find_first_of(charClass.Chars) == std::string::npos) {
            return &charClass;
        }
    }
    return nullptr;
}

bool HoldsEach(std::string_view password, const std::vector<std::string_view>& classes)
{
    return std::all_of(classes.begin(), classes.end(), [password](std::string_view chars) {
        return password.find_first_of(chars) != std::string_view::npos;
    });
}

void PrintPassword(std::ostream& out, bool json, const std::string& password, std::int32_t bits,
                   std::int32_t quality)
{
    std::string text = Cp1252ToUtf8(password);
    const TStringWipe wipeText(text);
    if (!json) {
        out << text << '\n';
        return;
    }
    // Built by hand in a buffer that wipes as it grows: a JSON library's tree and text would
    // leave copies of every password in freed memory.
    TSecretString line = "{\"password\":";
    const TStringWipe wipeLine(line);
    AppendJsonString(line, text);
    line += ",\"bits\":";
    line += std::to_string(bits);
    line += ",\"quality\":";
    line += std::to_string(quality);
    line += "}\n";
    out << line;
}

// The single-byte form of text given as an option's value, or nullopt after a message that
// names what has none.
std::optional<std::string> SingleByteValue(const std::string& text, std::string_view option,
                                           std::ostream& err)
{
    TSingleByteConversion conversion = ConvertUtf8ToCp1252(text);
    if (!conversion.Exact()) {
        err << DescribeConversionFault(
                   conversion,
                   TMessage("The text of %1", {TMessage::Verbatim(std::string(option))}))
                   .Translated()
            << ".\n";
        return std::nullopt;
    }
    return std::move(conversion.Text);
}

// The allowed characters the request makes, single-byte; nullopt after a message on err.
std::optional<std::string> AllowedChars(const TGenerateRequest& request, std::ostream& err)
{
    if (request.Chars && request.Preset) {
        err << Translate("Give either --chars or --preset, not both.") << '\n';
        return std::nullopt;
    }
    // The window's default set without the space: a password that starts or ends with one
    // would rate otherwise when checked, which trims it.
    std::string allowed = ExcludeChars(kDefaultAllowedChars, " ");
    if (request.Chars) {
        std::optional<std::string> chars = SingleByteValue(*request.Chars, "--chars", err);
        if (!chars) {
            return std::nullopt;
        }
        allowed = std::move(*chars);
    } else if (request.Preset) {
        const TCharPreset* preset = FindPreset(*request.Preset);
        if (preset == nullptr) {
            err << TranslateWith("Unknown preset: %1", {*request.Preset}) << '\n';
            return std::nullopt;
        }
        allowed = preset->Text;
    }
    for (const TCharStep& step : request.CharSteps) {
        if (step.Kind == TCharStep::TKind::ExcludeChars) {
            const std::optional<std::string> chars =
                SingleByteValue(step.Value, "--exclude-chars", err);
            if (!chars) {
                return std::nullopt;
            }
            allowed = ExcludeChars(allowed, *chars);
            continue;
        }
        if (step.Kind == TCharStep::TKind::ExcludeClass &&
            Simplified(step.Value) == Simplified(kLookAlikeName)) {
            allowed = ExcludeChars(allowed, kLookAlikeChars);
            continue;
        }
        const TCharClass* charClass = FindClass(step.Value);
        if (charClass == nullptr) {
            err << TranslateWith("Unknown character class: %1", {step.Value}) << '\n';
            return std::nullopt;
        }
        allowed = step.Kind == TCharStep::TKind::IncludeClass
                      ? IncludeChars(allowed, charClass->Chars)
                      : ExcludeChars(allowed, charClass->Chars);
    }
    if (TrimControls(allowed).empty()) {
        err << Translate("Please specify the allowed chars.") << '\n';
        return std::nullopt;
    }
    return allowed;
}

}  // namespace

int RunGenerate(const TGenerateRequest& request, std::ostream& out, std::ostream& err,
                TRandomSource& extraRandom)
{
    if (request.Length < kMinLength || request.Length > kMaxLength) {
        err << Translate("The length must be from 3 to 100.") << '\n';
        return kExitUsage;
    }
    if (request.Number < kMinNumber || request.Number > kMaxNumber) {
        err << Translate("The number of passwords must be from 1 to 1000.") << '\n';
        return kExitUsage;
    }
    const std::optional<std::string> allowed = AllowedChars(request, err);
    if (!allowed) {
        return kExitUsage;
    }
    std::vector<std::string_view> required;
    if (request.RequireEach) {
        required = ClassesIn(NormalizeChars(*allowed));
        if (static_cast<std::size_t>(request.Length) < required.size()) {
            err << TranslateWith(
                       "The length must be at least %1 to hold a character of each "
                       "class of the allowed characters.",
                       {std::to_string(required.size())})
                << '\n';
            return kExitUsage;
        }
        if (const TCharClass* charClass = ClassReadableCannotHold(NormalizeChars(*allowed));
            request.Readable && charClass != nullptr) {
            err << TranslateWith(
                       "Readable mode cannot put a character of each class in every password: "
                       "none of the allowed %1 alternates in a readable one (readable passwords "
                       "take letters, 0, 1, 8, @, ! and $, and start with one that is not 0, @ "
                       "or a vowel); leave out --readable or --require-each, or allow more "
                       "characters.",
                       {Simplified(charClass->Caption)})
                << '\n';
            return kExitUsage;
        }
    }

    // Without a desktop the collector samples nothing; the system's random bytes that every
    // pass mixes in carry the randomness.
    TNoPointerSource pointer;
    TMonotonicCounter counter;
    const TEntropyCollector collector(pointer, counter);
    THandOff handOff;
    std::atomic<bool> finished = false;
    std::atomic<int> starts = 0;
    // Touched by the worker's thread alone until it has ended.
    std::int32_t printed = 0;
    std::int32_t failedInRow = 0;
    bool unwritable = false;
    {
        // Nothing here needs this thread: the notices run on the worker's own thread, which
        // spares two thread switches per password; handOff only wakes this thread at the end.
        TGenerateThread worker(nullptr, extraRandom);
        // The worker starts a failed batch again from its start notice, which suits a window
        // with a Stop button; a script must not wait for ever, so a second start gives up.
        worker.OnStart = [&starts, &worker, &handOff] {
            if (++starts > 1) {
                worker.Stop();
                handOff.Notify();
            }
        };
        // A password that misses a required class is dropped whole and the next one drawn,
        // so the passwords given stay as likely as each other.
        worker.OnPassword = [&](TGenerateThread&, const std::string& password, std::int32_t bits,
                                std::int32_t quality) {
            if (!HoldsEach(password, required)) {
                if (++failedInRow >= request.MaxFailedDraws) {
                    worker.Stop();
                }
                return;
            }
            failedInRow = 0;
            PrintPassword(out, request.Json, password, bits, quality);
            unwritable = !out.good();
            if (++printed >= request.Number || unwritable) {
                worker.Stop();
            }
        };
        worker.OnFinish = [&finished, &handOff] {
            finished = true;
            handOff.Notify();
        };
        // Asked for without end when passwords may be dropped; the receiver stops the batch.
        const std::int32_t draws =
            request.RequireEach ? std::numeric_limits<std::int32_t>::max() : request.Number;
        worker.Start(request.Length, draws, *allowed, request.Readable);
        handOff.ServeUntil([&finished, &starts] { return finished || starts > 1; });
    }
    out.flush();
    if (unwritable || !out.good()) {
        return kExitFailed;  // the caller names the failed output
    }
    if (failedInRow >= request.MaxFailedDraws) {
        // English words it the same for one; other languages may not.
        err << FillPlaceholders(
                   TranslatePlural("None of %1 passwords in a row held a character of each "
                                   "class; allow more characters of the rare classes, or a "
                                   "greater length.",
                                   "None of %1 passwords in a row held a character of each "
                                   "class; allow more characters of the rare classes, or a "
                                   "greater length.",
                                   static_cast<unsigned long>(request.MaxFailedDraws)),
                   std::vector<std::string>{std::to_string(request.MaxFailedDraws)})
            << '\n';
        return kExitFailed;
    }
    if (starts > 1 || printed < request.Number) {
        err << Translate("Password generation failed.") << '\n';
        return kExitFailed;
    }
    return kExitOk;
}

CLI::App* AddGenerateCommand(CLI::App& app, TGenerateRequest& request)
{
    CLI::App* command =
        app.add_subcommand("generate", Translate("Compose and rate random passwords"));
    command->footer(Translate(kGenerateStatusHelp));
    // A value given twice: the later one counts, as a shell alias can then be overridden.
    command->option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    command->add_option("-l,--length", request.Length, Translate("Characters per password"))
        ->transform(DecimalNumber())
        ->check(CLI::Range(kMinLength, kMaxLength))
        ->capture_default_str();
    command->add_option("-n,--number", request.Number, Translate("Passwords to make"))
        ->transform(DecimalNumber())
        ->check(CLI::Range(kMinNumber, kMaxNumber))
        ->capture_default_str();
    command->add_option("-c,--chars", request.Chars,
                        Translate("The allowed characters (UTF-8); without it, the 94 printable "
                                  "ASCII characters other than the space"));
    command
        ->add_option("-p,--preset", request.Preset,
                     Translate("Allowed characters of a preset (case and spaces ignored)"))
        ->check(CLI::IsMember(PresetNames(), CLI::ignore_case, CLI::ignore_space));
    command
        ->add_option("--include", CLI::callback_t(),
                     Translate("Put a class first, its characters added (may be repeated)"))
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->type_name("CLASS")
        ->check(CLI::IsMember(ClassNames(false), CLI::ignore_case));
    command
        ->add_option("--exclude", CLI::callback_t(),
                     Translate("Remove a class, or the look-alike characters "
                               "B8G6I1l|0OQDS5Z2`'\" (may be repeated)"))
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->type_name("CLASS")
        ->check(CLI::IsMember(ClassNames(true), CLI::ignore_case));
    command
        ->add_option("--exclude-chars", CLI::callback_t(),
                     Translate("Remove these characters (UTF-8; may be repeated)"))
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->type_name("TEXT");
    command->add_flag("-r,--readable", request.Readable,
                      Translate("Alternate consonant-like and vowel-like characters (letters, 0, "
                                "1, 8, @, ! and $) as far as the set allows: a password that does "
                                "not fit after 101 picks is finished with characters as they "
                                "come"));
    command->add_flag("--require-each", request.RequireEach,
                      Translate("Put a character of every class the allowed characters hold "
                                "(lowercase, uppercase, numbers, special) in every password"));
    command->add_flag("-j,--json", request.Json,
                      Translate("One JSON object per line: password, bits, quality"));
    return command;
}

void CollectCharSteps(const CLI::App& command, TGenerateRequest& request)
{
    static const std::map<std::string, TCharStep::TKind> kinds = {
        {"--include", TCharStep::TKind::IncludeClass},
        {"--exclude", TCharStep::TKind::ExcludeClass},
        {"--exclude-chars", TCharStep::TKind::ExcludeChars},
    };
    request.CharSteps.clear();
    std::map<const CLI::Option*, std::size_t> taken;
    for (const CLI::Option* option : command.parse_order()) {
        const auto kind = kinds.find(option->get_name());
        if (kind == kinds.end()) {
            continue;
        }
        const std::vector<std::string>& values = option->results();
        std::size_t& next = taken[option];
        if (next < values.size()) {
            request.CharSteps.push_back({kind->second, values[next++]});
        }
    }
}

}  // namespace kestrix
