#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <functional>
#include <iostream>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/unitBreachesCommand.h"
#include "cli/unitCheckCommand.h"
#include "cli/unitDescriptorOutput.h"
#include "cli/unitExitCodes.h"
#include "cli/unitGenerateCommand.h"
#include "cli/unitMessages.h"
#include "cli/unitParserTexts.h"
#include "support/unitCoreDumps.h"
#include "support/unitTextConversion.h"
#include "support/unitVersion.h"

namespace {

using namespace kestrix;

// A command of the program: its parser, where arguments after "--" go (none when it takes
// no free arguments), and what runs when it was chosen.
struct TCommand
{
    CLI::App* Parser;
    std::vector<std::string>* FreeArguments;
    std::function<int()> Run;
};

// What was wrong with a command line that chose no command, in the user's words: CLI11 would
// only say that a command is required.
std::string DescribeMissingCommand(const CLI::App& app)
{
    const std::vector<std::string> left = app.remaining();
    if (left.empty()) {
        return Translate("A command is required: check, generate, breaches or help");
    }
    const std::string word = ShowableText(left.front());
    if (word.starts_with('-')) {
        return TranslateWith("Unknown option: %1", {word});
    }
    return TranslateWith(
        "Unknown command: %1 (the commands are check, generate, breaches and help)", {word});
}

int Run(int argc, char** argv, std::ostream& out)
{
    CLI::App app(Translate("Makes passwords and rates their strength."), "kestrix-cli");
    app.set_version_flag("-V,--version", std::string("kestrix-cli ") + std::string(FileVersion()),
                         Translate("Print the version and exit"));
    app.footer(Translate(kExitStatusHelp));
    app.require_subcommand(1);

    TCheckOptions checkOptions;
    CLI::App* checkParser = AddCheckCommand(app, checkOptions);
    TGenerateRequest generateRequest;
    CLI::App* generateParser = AddGenerateCommand(app, generateRequest);
    TBreachesOptions breachesOptions;
    CLI::App* breachesParser = AddBreachesCommand(app, breachesOptions);
    std::string helpTopic;
    CLI::App* helpParser =
        app.add_subcommand("help", Translate("Print the help of the program or a command"));
    helpParser->add_option("command", helpTopic, Translate("The command to describe"))
        ->check(CLI::IsMember({"check", "generate", "breaches"}));
    TranslateParserTexts(app);
    const std::vector<TCommand> commands = {
        {checkParser, &checkOptions.LiteralPasswords,
         [&checkOptions, &out] { return RunCheck(checkOptions, STDIN_FILENO, out, std::cerr); }},
        {generateParser, nullptr,
         [generateParser, &generateRequest, &out] {
             CollectCharSteps(*generateParser, generateRequest);
             return RunGenerate(generateRequest, out, std::cerr);
         }},
        {breachesParser, nullptr,
         [&breachesOptions, &out] {
             return RunBreachesBuild(breachesOptions, out, std::cerr, isatty(STDERR_FILENO) == 1);
         }},
        {helpParser, nullptr,
         [&app, &helpTopic, &out] {
             // The program's own help straight from its formatter: asked through the app, it
             // would describe the command chosen, "help" itself.
             out << (helpTopic.empty() ? app.get_formatter()->make_help(&app, app.get_name(),
                                                                        CLI::AppFormatMode::Normal)
                                       : app.get_subcommand(helpTopic)->help(app.get_name()));
             return kExitOk;
         }},
    };

    // The parser hands what follows "--" back to the main command once a command's list
    // holds a value, so everything after it is split off here and given to the command.
    int parsedCount = argc;
    std::vector<std::string> freeArguments;
    for (int index = 1; index < argc; ++index) {
        if (std::string_view(argv[index]) == "--") {
            parsedCount = index;
            freeArguments.assign(argv + index + 1, argv + argc);
            break;
        }
    }
    try {
        app.parse(parsedCount, argv);
    } catch (const CLI::ParseError& error) {
        // Help and version go to standard output with status 0; errors to standard error,
        // shown without the control characters an argument may carry.
        if (error.get_exit_code() == 0) {
            app.exit(error, out);
            return kExitOk;
        }
        const bool commandChosen = std::any_of(
            commands.begin(), commands.end(), [](const TCommand& c) { return c.Parser->parsed(); });
        std::cerr << (commandChosen ? ShowableText(TranslateParseError(error.what()))
                                    : DescribeMissingCommand(app))
                  << '\n'
                  << Translate("Run with --help for more information.") << '\n';
        return kExitUsage;
    }
    for (const TCommand& command : commands) {
        if (!command.Parser->parsed()) {
            continue;
        }
        if (!freeArguments.empty()) {
            if (command.FreeArguments == nullptr) {
                std::cerr << Translate("The command takes no arguments after --") << '\n';
                return kExitUsage;
            }
            *command.FreeArguments = std::move(freeArguments);
        }
        return command.Run();
    }
    return kExitUsage;
}

}  // namespace

int main(int argc, char** argv)
{
    // A core file, or a debugger attached by another process of the user, would read the
    // passwords read or made; a refusal changes nothing else.
    kestrix::DisableCoreDumpsAndAttaching();
    std::ios::sync_with_stdio(false);
    UseMessageCatalogue();
    TDescriptorOutput output(STDOUT_FILENO);
    std::ostream out(&output);
    int status = kExitUsage;
    try {
        status = Run(argc, argv, out);
    } catch (const std::exception& error) {
        std::cerr << "kestrix-cli: " << error.what() << '\n';
        status = kExitFailed;
    }
    out.flush();
    if (!out.good()) {
        // Results that never arrived must not pass for a success, nor for a verdict.
        std::cerr << "kestrix-cli: "
                  << TranslateWith("Cannot write the results: %1",
                                   {std::strerror(output.Error() != 0 ? output.Error() : EIO)})
                  << '\n';
        return kExitFailed;
    }
    return status;
}
