/*
 * Runs the built kestrix-cli "breaches build" on corpus files written into a temporary folder,
 * then checks its status, its streams and the filter it writes. The first test builds from two
 * corpus lines and opens the result with OpenBreachList to find both passwords. The second test
 * runs each bad invocation and expects status 2, its own message on standard error and no filter
 * written.
 */
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/unitBreachList.h"
#include "tests/cli/cliRunFixture.h"
#include "tests/engine/breachCorpusFixture.h"
#include "tests/model/tempFolder.h"

namespace kestrix {
namespace {

TEST(BreachesBuild, WritesAFilterThatFindsTheCorpusEntries)
{
    const TTempFolder folder;
    const std::string corpus = folder.File("corpus.txt");
    std::vector<std::string> lines = {HexText(LeakHash("password")) + ":9659365\r\n",
                                      HexText(LeakHash("P@ssw0rd2024!")) + ":52256\r\n"};
    // Each line begins with its hash in hex, so sorting the text puts the corpus in hash order.
    std::sort(lines.begin(), lines.end());
    std::ofstream(corpus, std::ios::binary) << lines[0] << lines[1];
    const std::string filter = folder.File("corpus.filter");

    const TCliRun run = RunCliIn(folder, {"breaches", "build", corpus, "-o", filter});
    EXPECT_EQ(run.Status, 0) << run.Err;
    // No bar when standard error is not a terminal: a log gets no redrawn lines.
    EXPECT_EQ(run.Err, "");
    const auto size = std::filesystem::file_size(filter);
    // Bytes per entry is the file size over the 2 entries, written with two decimals.
    EXPECT_EQ(run.Out, "Wrote the filter of 2 entries to " + filter + ": " + std::to_string(size) +
                           " bytes, " + std::to_string(size / 2) +
                           ".00 bytes per entry; about 1 in 65536 passwords not in the corpus "
                           "is found.\n");
    // The filter is read back through the library itself, so both corpus passwords must be found
    // in it.
    const std::unique_ptr<TBreachList> list = OpenBreachList(filter);
    EXPECT_TRUE(list->Find(LeakHash("password")).has_value());
    EXPECT_TRUE(list->Find(LeakHash("P@ssw0rd2024!")).has_value());
}

TEST(BreachesBuild, FailsWithStatus2NamingWhatWentWrong)
{
    const TTempFolder folder;
    const std::string missing = folder.File("missing.txt");
    const std::string target = folder.File("out.filter");
    const std::string notes = folder.File("notes.txt");
    // Not a hash and a count, so the build refuses the file at its first line.
    std::ofstream(notes) << "not\x1B[2J a corpus\n";
    const struct
    {
        std::vector<std::string> arguments;
        std::string err;
    } cases[] = {
        {{"breaches", "build", missing, "-o", target},
         "Cannot open the breach list " + missing + ": No such file or directory\n"},
        {{"breaches", "build", notes, "-o", target},
         "The breach list " + notes +
             " is not a breach list: its first line is not a SHA-1 hash and a count.\n"},
        {{"breaches", "build", notes},
         "--output is required\nRun with --help for more information.\n"},
        {{"breaches"}, "A subcommand is required\nRun with --help for more information.\n"},
    };
    // Every case also checks that nothing reached standard output and that target was never
    // created, including the cases that pass no -o.
    for (const auto& c : cases) {
        const TCliRun run = RunCliIn(folder, c.arguments);
        EXPECT_EQ(run.Status, 2) << c.err;
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(run.Err, c.err);
        EXPECT_FALSE(std::filesystem::exists(target));
    }
}

}  // namespace
}  // namespace kestrix
