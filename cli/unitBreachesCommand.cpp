/*
 * Builds a breach filter from a corpus and reports on it, and registers the command-line commands
 * whose options feed that build. RunBreachesBuild hands BuildBreachFilter a callback that records
 * how many entries are done and, when progress is asked for, redraws a bar on err. Once the build
 * returns, it reads the written file's size to report bytes per entry and how often a password
 * outside the corpus is found. AddBreachesCommand binds Source and Target, so parsing must fill
 * them before RunBreachesBuild runs.
 */
#include "cli/unitBreachesCommand.h"

#include <sys/stat.h>

#include <CLI/CLI.hpp>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/unitExitCodes.h"
#include "cli/unitMessages.h"
#include "engine/unitBreachFilter.h"
#include "engine/unitBreachList.h"
#include "support/unitTextConversion.h"
#include "support/unitTextShapes.h"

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
        // A zero total counts as complete. For example, done 3 of total 8 gives 300 / 8 = 37
        // percent.
        const int percent = total == 0 ? 100 : static_cast<int>(done * 100 / total);
        if (percent == Shown) {
            return;
        }
        Shown = percent;
        // At 37 percent this is 37 * 40 / 100 = 14 '#' characters followed by 26 spaces.
        const int filled = percent * kBarWidth / 100;
        Err << '\r' << Translate("Reading the corpus") << " ["
            << std::string(static_cast<std::size_t>(filled), '#')
            << std::string(static_cast<std::size_t>(kBarWidth - filled), ' ') << "] " << percent
            << '%';
        // This is drawn once, because a later call at 100 percent returns early above.
        if (done == total) {
            Err << '\n' << Translate("Writing the filter...") << '\n';
        }
        Err << std::flush;
    }

private:
    std::ostream& Err;
    // Starting at -1 makes the first call draw even at 0 percent.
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
                              // The last done value reported becomes the entry count in the
                              // summary; if the callback never runs, the count stays 0.
                              entries = done;
                              if (progress) {
                                  bar.Show(done, total);
                              }
                          });
    } catch (const TBreachListError& error) {
        err << ShowableText(error.what()) << '\n';
        // A failed build prints only the reason, with no summary line.
        return kExitFailed;
    }
    struct stat status
    {
    };
    // If the written file cannot be read, the size is reported as 0.
    const std::uint64_t size = ::stat(options.Target.c_str(), &status) == 0
                                   ? static_cast<std::uint64_t>(status.st_size)
                                   : 0;
    char perEntry[32];
    // Zero entries print 0.00 rather than dividing by zero. For example, 225 bytes over 100
    // entries gives "2.25".
    std::snprintf(perEntry, sizeof perEntry, "%.2f",
                  entries == 0 ? 0.0 : static_cast<double>(size) / static_cast<double>(entries));
    // English words it the same for one entry; other languages may not.
    out << FillPlaceholders(
               TranslatePlural("Wrote the filter of %1 entries to %2: %3 bytes, %4 bytes per "
                               "entry; about 1 in %5 passwords not in the corpus is found.",
                               "Wrote the filter of %1 entries to %2: %3 bytes, %4 bytes per "
                               "entry; about 1 in %5 passwords not in the corpus is found.",
                               static_cast<unsigned long>(entries)),
               std::vector<std::string>{
                   std::to_string(entries), ShowableText(options.Target), std::to_string(size),
                   perEntry,
                   std::to_string(static_cast<std::uint64_t>(1 / kBreachFilterFalsePositiveRate))})
        << '\n';
    return kExitOk;
}

CLI::App* AddBreachesCommand(CLI::App& app, TBreachesOptions& options)
{
    CLI::App* command =
        app.add_subcommand("breaches", Translate("Prepare downloaded breach corpora"));
    command->footer(Translate(kBreachesStatusHelp));
    // This makes `breaches` given without `build` a usage error.
    command->require_subcommand(1);
    CLI::App* build = command->add_subcommand(
        "build",
        Translate("Write the compact filter of a corpus: about 2.25 bytes per entry, no counts, "
                  "and about 1 in 65536 passwords not in the corpus found all the same"));
    build->footer(Translate(kBreachesStatusHelp));
    build
        ->add_option("source", options.Source,
                     Translate("The corpus: the single file or the range folder"))
        ->required();
    build->add_option("-o,--output", options.Target, Translate("The filter file to write"))
        ->type_name("FILE")
        ->required();
    return command;
}

}  // namespace kestrix
