#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace kestrix {
namespace {

struct TRun
{
    int Status = -1;
    std::string Out;
    std::string Err;
};

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Runs the built kestrix-cli with the arguments and the bytes of input on standard input.
// outTarget: where standard output goes instead of a file read back into Out.
TRun RunCli(const std::vector<std::string>& arguments, const std::string& input = {},
            const char* outTarget = nullptr)
{
    char folderTemplate[] = "/tmp/kestrixCliTest.XXXXXX";
    const char* folderName = mkdtemp(folderTemplate);
    EXPECT_NE(folderName, nullptr);
    const std::filesystem::path folder = folderName != nullptr ? folderName : "/tmp";
    const std::string inPath = folder / "in";
    const std::string outPath = folder / "out";
    const std::string errPath = folder / "err";
    std::ofstream(inPath, std::ios::binary) << input;

    std::vector<std::string> words{KESTRIX_CLI};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(
        &actions, 1, outTarget != nullptr ? outTarget : outPath.c_str(), O_WRONLY | O_CREAT, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT, 0600);
    TRun run;
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0);
    int status = 0;
    if (spawned == 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) {
        run.Status = WEXITSTATUS(status);
    }
    run.Out = ReadFile(outPath);
    run.Err = ReadFile(errPath);
    std::filesystem::remove_all(folder);
    return run;
}

constexpr const char* kQwertyRating =
    "Password strength: 11 bits.\n"
    "Should protect you against younger brother or sister.\n"
    "Suggestion: Increase the length of your password to 8 or more characters.\n"
    "Suggestion: Use upper case characters to increase the password strength.\n"
    "Suggestion: Use numbers to increase the password strength.\n"
    "Suggestion: Use special characters to increase the password strength.\n"
    "Warning: Password contains the dictionary word \"we\"\n"
    "Warning: Password contains 6 adjacent characters in sequence (\"qwerty\")\n";

constexpr const char* kRepeatRating =
    "Password strength: 45 bits.\n"
    "Should protect you against patient script kiddies.\n"
    "Warning: Password contains 4 repeating characters (\"x\", \"Q\", \"7\", \"!\")\n";

TEST(CheckCommand, RatesArgumentsTrimmedOneBlockEach)
{
    const TRun run = RunCli({"check", " qwerty\t", "--", "xQ7!xQ7!"});
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Out, std::string(kQwertyRating) + "\n" + kRepeatRating);
    EXPECT_EQ(run.Err, "");
}

TEST(CheckCommand, EmptyEntriesAreRefusedAndTheRestRated)
{
    const TRun fromArguments = RunCli({"check", "", "qwerty", " \t "});
    EXPECT_EQ(fromArguments.Status, 1);
    EXPECT_EQ(fromArguments.Out, kQwertyRating);
    EXPECT_EQ(fromArguments.Err, "Please specify a password.\nPlease specify a password.\n");

    // Lines end at line feeds, a carriage return before one belongs to the ending, and the
    // last line needs no ending of its own.
    const TRun fromInput = RunCli({"check"}, "\r\nqwerty\r\n   \nxQ7!xQ7!");
    EXPECT_EQ(fromInput.Status, 1);
    EXPECT_EQ(fromInput.Out, std::string(kQwertyRating) + "\n" + kRepeatRating);
    EXPECT_EQ(fromInput.Err, "Please specify a password.\nPlease specify a password.\n");

    const TRun nothing = RunCli({"check"}, "");
    EXPECT_EQ(nothing.Status, 0);
    EXPECT_EQ(nothing.Out, "");
}

TEST(CheckCommand, JsonHoldsExactlyTheFindings)
{
    const TRun run = RunCli({"check", "--json"}, "as\nxQ7!xQ7!\n");
    EXPECT_EQ(run.Status, 0);
    std::istringstream lines(run.Out);
    std::string first;
    std::string second;
    std::getline(lines, first);
    std::getline(lines, second);
    EXPECT_EQ(second,
              "{\"password\":\"xQ7!xQ7!\",\"bits\":45,\"quality\":88,"
              "\"verdict\":\"patient script kiddies\",\"issues\":[{\"kind\":1,\"text\":"
              "\"Password contains 4 repeating characters (\\\"x\\\", \\\"Q\\\", \\\"7\\\", "
              "\\\"!\\\")\"}]}");
    const nlohmann::json rating = nlohmann::json::parse(first);
    EXPECT_EQ(rating["password"], "as");
    EXPECT_EQ(rating["bits"], -2);
    EXPECT_EQ(rating["quality"], 0);
    EXPECT_EQ(rating["verdict"], "nobody");
    ASSERT_EQ(rating["issues"].size(), 6U);
    EXPECT_EQ(rating["issues"][0]["kind"], 0);
    EXPECT_EQ(rating["issues"][4],
              nlohmann::json::parse(
                  R"({"kind":1,"text":"Password contains the dictionary word \"as\""})"));
    EXPECT_EQ(rating["issues"][5]["text"],
              "Password contains 2 adjacent characters in sequence (\"as\")");
    EXPECT_FALSE(std::getline(lines, first));
}

TEST(CheckCommand, ConvertsUtf8UnlessRaw)
{
    const auto rate = [](const std::vector<std::string>& arguments, const std::string& input) {
        const TRun run = RunCli(arguments, input);
        EXPECT_EQ(run.Status, 0) << run.Err;
        return nlohmann::json::parse(run.Out);
    };
    // Two characters of the code page, each twice: listed as characters, not bytes.
    nlohmann::json rating = rate({"check", "--json"}, "\xC3\xA9\xE2\x82\xAC\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(rating["password"], "\xC3\xA9\xE2\x82\xAC\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(rating["issues"].back()["text"],
              "Password contains 2 repeating characters (\"\xC3\xA9\", \"\xE2\x82\xAC\")");
    // A character outside the code page and a stray byte each become one question mark.
    rating = rate({"check", "--json", "\xE6\x97\xA5\xFFx"}, "");
    EXPECT_EQ(rating["password"], "??x");
    // Raw bytes are single-byte text already; a carriage return inside a line stays.
    rating = rate({"check", "--json", "--raw"}, "\xC3\xA9\rb\r\n");
    EXPECT_EQ(rating["password"], "\xC3\x83\xC2\xA9\rb");
}

TEST(CheckCommand, UnwritableOutputIsAFailureNotAUsageError)
{
    const TRun run = RunCli({"check", "qwerty"}, {}, "/dev/full");
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, "kestrix-cli: Cannot write the results\n");
}

TEST(CheckCommand, UsageErrorsHelpAndVersion)
{
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, {"check", "--bogus"}, {"--bogus"}, {"nonsense"}}) {
        const TRun run = RunCli(arguments);
        EXPECT_EQ(run.Status, 2) << (arguments.empty() ? "" : arguments.back());
        EXPECT_EQ(run.Out, "");
        EXPECT_NE(run.Err, "");
    }
    const TRun help = RunCli({"--help"});
    EXPECT_EQ(help.Status, 0);
    EXPECT_NE(help.Out.find("check"), std::string::npos);
    const TRun checkHelp = RunCli({"check", "--help"});
    EXPECT_EQ(checkHelp.Status, 0);
    EXPECT_NE(checkHelp.Out.find("--json"), std::string::npos);
    const TRun version = RunCli({"--version"});
    EXPECT_EQ(version.Status, 0);
    EXPECT_EQ(version.Out, std::string("kestrix-cli ") + KESTRIX_VERSION + "\n");
}

// While it waits for input, the running program's limits are read from outside.
TEST(CheckCommand, RunsWithoutCoreDumps)
{
    constexpr const char* kNoCores =
        "Max core file size        0                    0                    bytes     ";
    // The program starts with cores allowed, whatever the limits of the test run are.
    rlimit inherited{};
    ASSERT_EQ(getrlimit(RLIMIT_CORE, &inherited), 0);
    const rlimit allowed{inherited.rlim_max, inherited.rlim_max};
    if (allowed.rlim_cur == 0) {
        GTEST_SKIP() << "cores are off for every process here";
    }
    ASSERT_EQ(setrlimit(RLIMIT_CORE, &allowed), 0);
    int input[2] = {-1, -1};
    ASSERT_EQ(pipe(input), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_addclose(&actions, input[1]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::string program = KESTRIX_CLI;
    std::string command = "check";
    char* argv[] = {program.data(), command.data(), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(input[0]);
    setrlimit(RLIMIT_CORE, &inherited);
    ASSERT_EQ(spawned, 0);

    const std::string limitsPath = "/proc/" + std::to_string(child) + "/limits";
    std::string coreLine;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::istringstream limits(ReadFile(limitsPath));
        for (std::string line; std::getline(limits, line);) {
            if (line.rfind("Max core file size", 0) == 0) {
                coreLine = line;
            }
        }
        if (coreLine == kNoCores) {
            break;
        }
        usleep(10000);  // until main has run its first step; the bound is ten seconds
    }
    close(input[1]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(coreLine, kNoCores);
}

}  // namespace
}  // namespace kestrix
