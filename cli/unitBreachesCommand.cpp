#include "cli/unitBreachesCommand.h"

#include <sys/stat.h>

#include <CLI/CLI.hpp>
#include <cstdint>
#include <cstdio>
#include <string>

#include "cli/unitExitCodes.h"
#include "engine/unitBreachFilter.h"
#include "engine/unitBreachList.h"
#include "support/unitTextConversion.h"

namespace kestrix {

namespace {

constexpr int kBarWidth = 40;

// Redraws the bar only when the shown percentage changes: a terminal kept busy with a
// hundred million redraws would slow the build down.
class TProgressBar final
{
public:
    explicit TProgressBar(std::ostream& err) : Err(err) {}

    void Show(std::uint64_t done, std::uint64_t total)
    {
        const int percent = total == 0 ? 100 : static_cast<int>(done * 100 / total);
        if (percent == Shown) {
            return;
        }
        Shown = percent;
        const int filled = percent * kBarWidth / 100;
        Err << "\rReading the corpus [" << std::string(static_cast<std::size_t>(filled), '#')
            << std::string(static_cast<std::size_t>(kBarWidth - filled), ' ') << "] " << percent
            << '%' << (done == total ? "\nWriting the filter...\n" : "") << std::flush;
    }

private:
    std::ostream& Err;
    int Shown = -1;
};

}  // namespace

int RunBreachesBuild(const TBreachesOptions& options, std::ostream& out, std::ostream& err,
                     bool progress)
{
    TProgressBar bar(err);
    std::uint64_t entries = 0;
    try {
        BuildBreachFilter(options.Source, options.Target,
                          [&](std::uint64_t done, std::uint64_t total) {
                              entries = done;
                              if (progress) {
                                  bar.Show(done, total);
                              }
                          });
    } catch (const TBreachListError& error) {
        err << ShowableText(error.what()) << '\n';
        return kExitFailed;
    }
    struct stat status
    {
    };
    const std::uint64_t size = ::stat(options.Target.c_str(), &status) == 0
                                   ? static_cast<std::uint64_t>(status.st_size)
                                   : 0;
    char perEntry[32];
    std::snprintf(perEntry, sizeof perEntry, "%.2f",
                  entries == 0 ? 0.0 : static_cast<double>(size) / static_cast<double>(entries));
    out << "Wrote the filter of " << entries << " entries to " << ShowableText(options.Target)
        << ": " << size << " bytes, " << perEntry << " bytes per entry; about 1 in "
        << static_cast<std::uint64_t>(1 / kBreachFilterFalsePositiveRate)
        << " passwords not in the corpus is found.\n";
    return kExitOk;
}

CLI::App* AddBreachesCommand(CLI::App& app, TBreachesOptions& options)
{
    CLI::App* command = app.add_subcommand("breaches", "Prepare downloaded breach corpora");
    command->footer(kBreachesStatusHelp);
    command->require_subcommand(1);
    CLI::App* build = command->add_subcommand(
        "build",
        "Write the compact filter of a corpus: about 2.25 bytes per entry, no counts, and "
        "about 1 in 65536 passwords not in the corpus found all the same");
    build->footer(kBreachesStatusHelp);
    build->add_option("source", options.Source, "The corpus: the single file or the range folder")
        ->required();
    build->add_option("-o,--output", options.Target, "The filter file to write")
        ->type_name("FILE")
        ->required();
    return command;
}

}  // namespace kestrix
