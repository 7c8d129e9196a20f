#include "cli/unitParserTexts.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <optional>
#include <vector>

#include "cli/unitMessages.h"
#include "support/unitTextShapes.h"

namespace kestrix {

namespace {

// The parser's names for its default groups.
constexpr const char* kOptionsGroup = Translatable("Options");
constexpr const char* kCommandsGroup = Translatable("Subcommands");

// The labels the parser's help shows, under their own names.
constexpr const char* kLabels[] = {
    Translatable("Usage"),       Translatable("OPTIONS"),     Translatable("SUBCOMMAND"),
    Translatable("SUBCOMMANDS"), Translatable("Positionals"), Translatable("REQUIRED"),
};

// The parse errors a user meets, as the parser words them; %1 ... stand for the option, the
// value and the limits, which are never translated.
constexpr const char* kParseErrors[] = {
    Translatable("%1: Value %2 not in range %3 to %4"),
    Translatable("%1: %2 not in {%3}"),
    Translatable("%1: %2 required %3 missing"),
    Translatable("The following argument was not expected: %1"),
    Translatable("The following arguments were not expected: %1"),
    Translatable("A subcommand is required"),  // before the general shape that holds it
    Translatable("%1 is required"),
};

void TranslateTree(CLI::App& app, const std::shared_ptr<CLI::Formatter>& formatter)
{
    app.formatter(formatter);
    if (CLI::Option* help = app.get_help_ptr(); help != nullptr) {
        help->description(Translate("Print this help message and exit"));
    }
    for (CLI::Option* option : app.get_options()) {
        if (option->get_group() == kOptionsGroup) {
            option->group(Translate(kOptionsGroup));
        }
    }
    for (CLI::App* command : app.get_subcommands({})) {
        if (command->get_group() == kCommandsGroup) {
            command->group(Translate(kCommandsGroup));
        }
        TranslateTree(*command, formatter);
    }
}

}  // namespace

void TranslateParserTexts(CLI::App& app)
{
    auto formatter = std::make_shared<CLI::Formatter>();
    for (const char* label : kLabels) {
        formatter->label(label, Translate(label));
    }
    TranslateTree(app, formatter);
}

std::string TranslateParseError(std::string_view message)
{
    for (const char* shape : kParseErrors) {
        if (const std::optional<std::vector<std::string>> parts = MatchShape(shape, message)) {
            return FillPlaceholders(Translate(shape), *parts);
        }
    }
    return std::string(message);
}

}  // namespace kestrix
