#include <sys/wait.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <set>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/unitGenerateCommand.h"
#include "engine/unitPasswordComposer.h"

namespace kestrix {
namespace {

struct TRun
{
    int Status = -1;
    std::vector<std::string> Lines;
    std::string Errors;
};

TRun Generate(const TGenerateRequest& request, TRandomSource& extraRandom = SystemRandomSource())
{
    std::ostringstream out;
    std::ostringstream err;
    TRun run;
    run.Status = RunGenerate(request, out, err, extraRandom);
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
        run.Lines.push_back(line);
    }
    run.Errors = err.str();
    return run;
}

// Parses a command line the way kestrix-cli does.
TGenerateRequest Parse(std::vector<std::string> arguments)
{
    CLI::App app;
    TGenerateRequest request;
    CLI::App* command = AddGenerateCommand(app, request);
    arguments.insert(arguments.begin(), "generate");
    std::reverse(arguments.begin(), arguments.end());  // CLI11 takes them from the back
    app.parse(arguments);
    CollectClassSteps(*command, request);
    return request;
}

bool OnlyFrom(const std::string& text, std::string_view allowed)
{
    return text.find_first_not_of(allowed) == std::string::npos;
}

TEST(RunGenerate, DefaultsGiveTenPasswordsOfEight)
{
    const TRun run = Generate({});
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Errors, "");
    ASSERT_EQ(run.Lines.size(), 10U);
    for (const std::string& line : run.Lines) {
        EXPECT_EQ(line.size(), 8U) << line;
        for (const char ch : line) {
            EXPECT_TRUE(ch >= ' ' && ch <= '~') << line;
        }
    }
}

TEST(RunGenerate, JsonLinesCarryRating)
{
    TGenerateRequest request;
    request.Json = true;
    request.Number = 3;
    request.Length = 16;
    const TRun run = Generate(request);
    ASSERT_EQ(run.Lines.size(), 3U);
    for (const std::string& line : run.Lines) {
        EXPECT_EQ(line.rfind("{\"password\":", 0), 0U) << line;
        const nlohmann::json object = nlohmann::json::parse(line);
        EXPECT_EQ(object.at("password").get<std::string>().size(), 16U);
        EXPECT_GT(object.at("bits").get<int>(), 0);
        const int quality = object.at("quality").get<int>();
        EXPECT_TRUE(quality >= 0 && quality <= 100);
    }
}

TEST(RunGenerate, UsageErrorsExitWithTwoAndPrintNothing)
{
    const struct
    {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{"--length", "2"}, "The length must be from 3 to 100.\n"},
        {{"--length", "101"}, "The length must be from 3 to 100.\n"},
        {{"--number", "0"}, "The number of passwords must be from 1 to 1000.\n"},
        {{"--number", "1001"}, "The number of passwords must be from 1 to 1000.\n"},
        {{"--chars", " \t "}, "Please specify the allowed chars.\n"},
        {{"--exclude", "lowercase", "--exclude", "Uppercase", "--exclude", "numbers", "--exclude",
          "special"},
         "Please specify the allowed chars.\n"},
        {{"--preset", "Hexadecimal"}, "Unknown preset: Hexadecimal\n"},
        {{"--include", "vowels"}, "Unknown character class: vowels\n"},
    };
    for (const auto& c : cases) {
        const TRun run = Generate(Parse(c.arguments));
        EXPECT_EQ(run.Status, 2) << c.arguments.front();
        EXPECT_EQ(run.Errors, c.message);
        EXPECT_TRUE(run.Lines.empty());
    }
}

TEST(RunGenerate, IncludeAndExcludeApplyInTheOrderGiven)
{
    const struct
    {
        std::vector<std::string> arguments;
        std::string_view allowed;
    } cases[] = {
        {{"--chars", "ab", "--exclude", "numbers", "--include", "numbers"}, "ab0123456789"},
        {{"--chars", "ab", "--include", "numbers", "--exclude", "numbers"}, "ab"},
        {{"--preset", "alphanumeric + special", "--exclude", "Special"},
         "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"},
        {{"--preset", "Uppercase", "--include", "numbers"}, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"},
    };
    for (const auto& c : cases) {
        TGenerateRequest request = Parse(c.arguments);
        request.Number = 20;
        const TRun run = Generate(request);
        ASSERT_EQ(run.Status, 0) << run.Errors;
        ASSERT_EQ(run.Lines.size(), 20U);
        for (const std::string& line : run.Lines) {
            EXPECT_TRUE(OnlyFrom(line, c.allowed)) << line;
        }
    }
    const TGenerateRequest parsed =
        Parse({"--include", "numbers", "--exclude", "special", "--include", "lowercase"});
    ASSERT_EQ(parsed.ClassSteps.size(), 3U);
    EXPECT_TRUE(parsed.ClassSteps[0].Include);
    EXPECT_FALSE(parsed.ClassSteps[1].Include);
    EXPECT_EQ(parsed.ClassSteps[2].ClassName, "lowercase");
}

TEST(RunGenerate, CharactersBeyondAsciiRoundTripAsUtf8)
{
    TGenerateRequest request = Parse(
        {"--chars", "\xC3\xA4\xC3\xB6\xC3\xBC\xE2\x82\xAC", "--length", "4", "--number", "5"});
    const TRun run = Generate(request);
    ASSERT_EQ(run.Status, 0) << run.Errors;
    const std::set<std::string> letters = {"\xC3\xA4", "\xC3\xB6", "\xC3\xBC", "\xE2\x82\xAC"};
    for (const std::string& line : run.Lines) {
        std::size_t at = 0;
        int count = 0;
        while (at < line.size()) {
            const std::size_t size = line[at] == '\xE2' ? 3 : 2;
            EXPECT_TRUE(letters.contains(line.substr(at, size))) << line;
            at += size;
            ++count;
        }
        EXPECT_EQ(count, 4) << line;
    }
}

// Each run of kestrix-cli starts the composer afresh; the system's bytes keep the runs apart.
TEST(RunGenerate, FreshStartsNeverRepeat)
{
    std::set<std::string> seen;
    for (int start = 0; start < 5; ++start) {
        GenerationCounter = 0;
        LastPickedChar = ' ';
        TGenerateRequest request;
        request.Number = 20;
        for (const std::string& line : Generate(request).Lines) {
            EXPECT_TRUE(seen.insert(line).second) << line;
        }
    }
}

// A source the system refuses, as getrandom can: every batch fails where it starts.
class TRefusingSource final : public TRandomSource
{
public:
    std::size_t GetBytes(std::span<std::uint8_t> /*target*/) override
    {
        throw std::runtime_error("Reading the system's random source failed");
    }
};

TEST(RunGenerate, FailingBatchEndsWithAnErrorInsteadOfRetrying)
{
    TRefusingSource refusing;
    const TRun run = Generate({}, refusing);
    EXPECT_EQ(run.Status, 1);
    EXPECT_TRUE(run.Lines.empty());
    EXPECT_EQ(run.Errors, "Password generation failed.\n");
}

// Runs the built kestrix-cli; standard error stays with the test's.
TRun RunCli(const std::string& arguments)
{
    TRun run;
    const std::string command = std::string(KESTRIX_CLI) + " " + arguments;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot run " << command;
        return run;
    }
    std::string text;
    char chunk[4096];
    for (std::size_t got = 0; (got = fread(chunk, 1, sizeof chunk, pipe)) > 0;) {
        text.append(chunk, got);
    }
    const int status = pclose(pipe);
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        run.Lines.push_back(line);
    }
    return run;
}

TEST(KestrixCliGenerate, TwoRunsNeverPrintTheSamePasswords)
{
    const TRun first = RunCli("generate --number 1000");
    const TRun second = RunCli("generate --number 1000");
    ASSERT_EQ(first.Status, 0);
    ASSERT_EQ(second.Status, 0);
    ASSERT_EQ(first.Lines.size(), 1000U);
    ASSERT_EQ(second.Lines.size(), 1000U);
    std::set<std::string> seen(first.Lines.begin(), first.Lines.end());
    EXPECT_EQ(seen.size(), 1000U);
    for (const std::string& line : second.Lines) {
        EXPECT_TRUE(seen.insert(line).second) << line;
    }
}

TEST(KestrixCliGenerate, OutOfRangeIsUsageError)
{
    const TRun run = RunCli("generate --length 101 2>/dev/null");
    EXPECT_EQ(run.Status, 2);
    EXPECT_TRUE(run.Lines.empty());
}

}  // namespace
}  // namespace kestrix
