/*
 * Tests the generate command in two ways. In-process, a TGenerateRequest is built directly or
 * through Parse, which registers the command on a CLI11 app and collects the ordered character
 * steps, and is then handed to RunGenerate with string streams. Out-of-process, the built
 * kestrix-cli is run through popen. Both paths gather the exit status and the standard-output
 * lines into a TRun, so the same checks apply to each. The cases cover defaults, option ranges,
 * usage errors that exit with 2 and print nothing, include/exclude order, require-each coverage
 * and uniformity, readable mode, UTF-8 and Windows-1252 handling, and freshness between runs.
 */
#include <sys/wait.h>

#include <CLI/CLI.hpp>
#include <array>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <set>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "cli/unitGenerateCommand.h"
#include "engine/unitCharSets.h"
#include "engine/unitPasswordComposer.h"
#include "support/unitTextConversion.h"
#include "tests/cli/cliRunFixture.h"

namespace kestrix {
namespace {

// Outcome of one run. Status starts at -1 so that a run that never reports a status reads as
// neither success (0) nor refusal (2). Errors is filled only by Generate; RunCli leaves it empty.
struct TRun
{
    int Status = -1;
    std::vector<std::string> Lines;
    std::string Errors;
};

// Runs RunGenerate into in-memory streams, then splits standard output at newlines. getline drops
// each newline and yields no empty last line, so Lines holds exactly one entry per printed
// password.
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
    // The command name goes first so that CLI11 selects the generate subcommand before its
    // options.
    arguments.insert(arguments.begin(), "generate");
    std::reverse(arguments.begin(), arguments.end());  // CLI11 takes them from the back
    // Refused input makes app.parse throw CLI::ParseError; the range and format tests below rely
    // on that exception.
    app.parse(arguments);
    // Runs after parsing, turning the parsed --include, --exclude and --exclude-chars values into
    // request.CharSteps in command-line order.
    CollectCharSteps(*command, request);
    return request;
}

// True when every byte of text occurs in allowed, and true for empty text. The check is byte-wise,
// so non-ASCII sets must be given as UTF-8 bytes.
bool OnlyFrom(const std::string& text, std::string_view allowed)
{
    return text.find_first_not_of(allowed) == std::string::npos;
}

// An empty request must print ten passwords of eight characters. Each character must lie between
// '!' and '~', so both the space and control characters fail.
TEST(RunGenerate, DefaultsGiveTenPasswordsOfEight)
{
    const TRun run = Generate({});
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Errors, "");
    ASSERT_EQ(run.Lines.size(), 10U);
    for (const std::string& line : run.Lines) {
        EXPECT_EQ(line.size(), 8U) << line;
        for (const char ch : line) {
            EXPECT_TRUE(ch > ' ' && ch <= '~') << line;
        }
    }
}

// The space is left out of the default set: a password that started or ended with one would
// rate otherwise when checked, which trims it. Long passwords hold nearly every character of
// the set, so one from a set with the space would hold it.
TEST(RunGenerate, DefaultSetLeavesOutTheSpace)
{
    // Each 100-character password must hold at least 93 distinct characters. That leaves room for
    // one printable non-space ASCII character to be missing.
    TGenerateRequest request;
    request.Length = 100;
    request.Number = 5;
    const TRun run = Generate(request);
    ASSERT_EQ(run.Status, 0) << run.Errors;
    ASSERT_EQ(run.Lines.size(), 5U);
    for (const std::string& line : run.Lines) {
        EXPECT_EQ(line.find(' '), std::string::npos) << line;
        EXPECT_GE(std::set<char>(line.begin(), line.end()).size(), 93U) << line;
    }
}

// Each JSON line must begin with the password key (rfind at position 0 is a prefix test) and parse
// as one object. Bits must be positive and quality must lie in 0..100.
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

// Every case is parsed and run; it must exit with 2, print exactly the given message to the error
// stream and print no password.
TEST(RunGenerate, UsageErrorsExitWithTwoAndPrintNothing)
{
    const struct
    {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{"--chars", " \t "}, "Please specify the allowed chars.\n"},
        {{"--exclude", "lowercase", "--exclude", "Uppercase", "--exclude", "numbers", "--exclude",
          "special"},
         "Please specify the allowed chars.\n"},
        {{"--chars", "abc", "--exclude-chars", "cab"}, "Please specify the allowed chars.\n"},
        {{"--chars", "ab", "--preset", "Lowercase"},
         "Give either --chars or --preset, not both.\n"},
        // Characters the passwords cannot hold are named, never turned into "?".
        {{"-c", "\xCE\xB1\xCE\xB2\xCE\xB3\xCE\xB1"},
         "The text of --chars holds characters without a Windows-1252 form: \"\xCE\xB1\" "
         "(U+03B1), \"\xCE\xB2\" (U+03B2), \"\xCE\xB3\" (U+03B3).\n"},
        {{"-c", "ab\xF0\x9F\x94\x91\xE2\x80\x8B"},
         "The text of --chars holds characters without a Windows-1252 form: \"\xF0\x9F\x94\x91\" "
         "(U+1F511), U+200B.\n"},
        {{"-c", "ab\xFF"}, "The text of --chars is not valid UTF-8.\n"},
        {{"--exclude-chars", "a\xD0\xB6"},
         "The text of --exclude-chars holds characters without a Windows-1252 form: "
         "\"\xD0\xB6\" (U+0436).\n"},
        {{"--require-each", "-l", "3"},
         "The length must be at least 4 to hold a character of each class of the allowed "
         "characters.\n"},
        {{"--require-each", "-l", "3", "-p", "alphanumeric", "--include", "special"},
         "The length must be at least 4 to hold a character of each class of the allowed "
         "characters.\n"},
        // Readable mode alternates none of the digits left: refused before a password is made.
        {{"-r", "--require-each", "--exclude", "look-alike"},
         "Readable mode cannot put a character of each class in every password: none of the "
         "allowed numbers alternates in a readable one (readable passwords take letters, 0, 1, "
         "8, @, ! and $, and start with one that is not 0, @ or a vowel); leave out --readable "
         "or --require-each, or allow more characters.\n"},
        {{"-r", "--require-each", "-c", "aeiou0"},
         "Readable mode cannot put a character of each class in every password: none of the "
         "allowed lowercase alternates in a readable one (readable passwords take letters, 0, "
         "1, 8, @, ! and $, and start with one that is not 0, @ or a vowel); leave out "
         "--readable or --require-each, or allow more characters.\n"},
    };
    for (const auto& c : cases) {
        const TRun run = Generate(Parse(c.arguments));
        // The last argument labels a failing case in the test output.
        EXPECT_EQ(run.Status, 2) << c.arguments.back();
        EXPECT_EQ(run.Errors, c.message);
        EXPECT_TRUE(run.Lines.empty());
    }
    // Requests that bypass the parser are held to the same ranges.
    for (const auto& [length, number] : {std::pair{2, 10}, {101, 10}, {8, 0}, {8, 1001}}) {
        TGenerateRequest request;
        request.Length = length;
        request.Number = number;
        const TRun run = Generate(request);
        EXPECT_EQ(run.Status, 2) << length << " " << number;
        EXPECT_TRUE(run.Lines.empty());
    }
}

// Numbers are decimal with leading zeros allowed ("010" is 10), and the last of a repeated option
// wins. -r and -j are flags that take no value.
TEST(AddGenerateCommand, TakesDecimalNumbersInRangeAndTheLastOfARepeat)
{
    const TGenerateRequest request = Parse({"-l", "010", "-n", "5", "--number", "007", "-l", "12",
                                            "-c", "ab", "--chars", "xyz", "-r", "-j"});
    EXPECT_EQ(request.Length, 12);
    EXPECT_EQ(request.Number, 7);
    EXPECT_EQ(request.Chars, "xyz");
    EXPECT_TRUE(request.Readable);
    EXPECT_TRUE(request.Json);
    EXPECT_EQ(Parse({"--length", "010"}).Length, 10);
    // The preset text is stored as typed, with case and the plus sign left as given, and the last
    // preset wins.
    EXPECT_EQ(Parse({"-p", "Lowercase", "--preset", "uppercase+NUMBERS"}).Preset,
              "uppercase+NUMBERS");

    // Refused: hex, exponent and signed forms, surrounding spaces, empty or overflowing numbers,
    // unknown presets and class names, look-alike with --include, and a missing value.
    const std::vector<std::string> refused[] = {
        {"--length", "2"},
        {"-l", "101"},
        {"--number", "0"},
        {"-n", "1001"},
        {"-l", "0x10"},
        {"-l", "1e1"},
        {"-l", "+9"},
        {"-l", "-9"},
        {"-n", " 5"},
        {"-n", "5 "},
        {"-l", ""},
        {"-l", "99999999999"},
        {"-p", "Hexadecimal"},
        {"--include", "vowels"},
        {"--include", "look-alike"},
        {"--exclude", "lookalike"},
        {"-l"},
    };
    for (const std::vector<std::string>& arguments : refused) {
        EXPECT_THROW(Parse(arguments), CLI::ParseError) << arguments.back();
    }
}

// Each case runs 20 passwords and checks that every byte comes from the expected set.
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
        {{"-p", "Alphanumeric", "--exclude", "Look-Alike"},
         "abcdefghijkmnopqrstuvwxyzACEFHJKLMNPRTUVWXY3479"},
        {{"--exclude", "look-alike", "--exclude", "lowercase", "--exclude", "uppercase"},
         "3479+/ -=~!@#$%^&*()_{}[];:,.<>?\\"},
        {{"--exclude-chars", "0123456789", "--include", "numbers", "--exclude-chars", "a-z", "-c",
          "abcxyz-0"},
         "bcxy0123456789"},
        {{"-c",
          "\xC3\xA4\xE2\x82\xAC"
          "ab",
          "--exclude-chars",
          "\xE2\x82\xAC"
          "a"},
         "\xE4"
         "b"},
    };
    for (const auto& c : cases) {
        TGenerateRequest request = Parse(c.arguments);
        request.Number = 20;
        const TRun run = Generate(request);
        ASSERT_EQ(run.Status, 0) << run.Errors;
        ASSERT_EQ(run.Lines.size(), 20U);
        // Expected sets are written as Windows-1252 bytes and converted to UTF-8 here, because
        // passwords are printed as UTF-8 and OnlyFrom compares bytes.
        const std::string allowed = Cp1252ToUtf8(c.allowed);
        for (const std::string& line : run.Lines) {
            EXPECT_TRUE(OnlyFrom(line, allowed)) << line;
        }
    }
    // CharSteps keeps one entry per option in command-line order, with its kind and value. Class
    // names are stored as typed.
    const TGenerateRequest parsed = Parse({"--include", "numbers", "--exclude-chars", "xy",
                                           "--exclude", "special", "--include", "lowercase"});
    ASSERT_EQ(parsed.CharSteps.size(), 4U);
    EXPECT_EQ(parsed.CharSteps[0].Kind, TCharStep::TKind::IncludeClass);
    EXPECT_EQ(parsed.CharSteps[1].Kind, TCharStep::TKind::ExcludeChars);
    EXPECT_EQ(parsed.CharSteps[1].Value, "xy");
    EXPECT_EQ(parsed.CharSteps[2].Kind, TCharStep::TKind::ExcludeClass);
    EXPECT_EQ(parsed.CharSteps[3].Value, "lowercase");
}

// True when any byte of chars occurs in password.
bool Holds(const std::string& password, std::string_view chars)
{
    return password.find_first_of(chars) != std::string::npos;
}

// Only classes present in the allowed set are demanded: with -c aB that is two classes, so a
// length of 3 is enough, while the default set needs 4.
TEST(RunGenerate, RequireEachPutsEveryPresentClassInEveryPassword)
{
    const struct
    {
        std::vector<std::string> arguments;
        std::vector<std::string_view> classes;
    } cases[] = {
        {{"-l", "4"}, {kLowercaseChars, kUppercaseChars, kNumberChars, kSpecialChars}},
        {{"-l", "3", "-p", "lowercase+numbers", "-r"}, {kLowercaseChars, kNumberChars}},
        {{"-l", "3", "-c", "aB"}, {kLowercaseChars, kUppercaseChars}},
        {{"-l", "3", "-c", "\xC3\xA9\xC3\xA8x!"}, {kLowercaseChars, kSpecialChars}},
    };
    for (const auto& c : cases) {
        TGenerateRequest request = Parse(c.arguments);
        request.RequireEach = true;
        // Two hundred passwords per case make a password that misses a class likely to show up if
        // require-each is not enforced.
        request.Number = 200;
        const TRun run = Generate(request);
        ASSERT_EQ(run.Status, 0) << run.Errors;
        ASSERT_EQ(run.Lines.size(), 200U);
        for (const std::string& line : run.Lines) {
            for (const std::string_view chars : c.classes) {
                EXPECT_TRUE(Holds(line, chars)) << line << " lacks one of " << chars;
            }
        }
    }
}

// A password that misses a class is drawn again whole, not mended: the one digit of a set of
// ten letters and a digit is as likely at each of the three places.
TEST(RunGenerate, RequireEachKeepsPlacesEquallyLikely)
{
    TGenerateRequest request = Parse({"-c", "abcdefghij1", "-l", "3", "-n", "1000"});
    request.RequireEach = true;
    // Counts, over three runs of 1000 passwords, the first place holding '1'; at() makes the test
    // fail if a password lacks it.
    std::array<int, 3> places{};
    for (int round = 0; round < 3; ++round) {
        const TRun run = Generate(request);
        ASSERT_EQ(run.Status, 0) << run.Errors;
        for (const std::string& line : run.Lines) {
            ASSERT_EQ(line.size(), 3U);
            ++places.at(line.find('1'));
        }
    }
    // Chi-square against 1000 expected per place. With three places there are two degrees of
    // freedom, for which 18.4 is the bound at p 1e-4.
    double chiSquare = 0;
    for (const int count : places) {
        chiSquare += (count - 1000.0) * (count - 1000.0) / 1000.0;
    }
    EXPECT_LT(chiSquare, 18.4) << places[0] << " " << places[1] << " " << places[2];  // p 1e-4
}

TEST(RunGenerate, RequireEachGivesUpWhenNoPasswordQualifies)
{
    // One digit among 26 letters: most passwords of three lack it, and a thousand in a row
    // never all hold it.
    TGenerateRequest request =
        Parse({"-c", "abcdefghijklmnopqrstuvwxyz1", "-l", "3", "-n", "1000"});
    request.RequireEach = true;
    // With one failed draw allowed, the first password that misses a class ends the run.
    request.MaxFailedDraws = 1;
    const TRun run = Generate(request);
    EXPECT_EQ(run.Status, 2);
    // Passwords drawn before the failure may already be printed, so only fewer than 1000 lines is
    // required, not none.
    EXPECT_LT(run.Lines.size(), 1000U);
    EXPECT_EQ(run.Errors,
              "None of 1 passwords in a row held a character of each class; allow more "
              "characters of the rare classes, or a greater length.\n");
}

// Readable mode takes the digits 0, 1 and 8 only, and @, ! and $ of the special characters.
TEST(RunGenerate, ReadableRequireEachUsesTheCharactersReadableModeAlternates)
{
    // Of the specials in ab!#, only '!' is one that readable mode takes, so with require-each
    // every password must hold '!'. MakeReadable leaving a line unchanged shows it is already in
    // readable form.
    TGenerateRequest request = Parse({"-c", "ab!#", "-r", "-l", "4", "-n", "50"});
    request.RequireEach = true;
    const TRun run = Generate(request);
    ASSERT_EQ(run.Status, 0) << run.Errors;
    for (const std::string& line : run.Lines) {
        EXPECT_EQ(MakeReadable(line), line) << line;
        EXPECT_NE(line.find('!'), std::string::npos) << line;
    }
}

TEST(RunGenerate, CharactersBeyondAsciiRoundTripAsUtf8)
{
    // The length counts characters, not bytes. Three of the allowed characters take two bytes and
    // one takes three.
    TGenerateRequest request = Parse(
        {"--chars", "\xC3\xA4\xC3\xB6\xC3\xBC\xE2\x82\xAC", "--length", "4", "--number", "5"});
    const TRun run = Generate(request);
    ASSERT_EQ(run.Status, 0) << run.Errors;
    const std::set<std::string> letters = {"\xC3\xA4", "\xC3\xB6", "\xC3\xBC", "\xE2\x82\xAC"};
    for (const std::string& line : run.Lines) {
        std::size_t at = 0;
        int count = 0;
        while (at < line.size()) {
            // Only the three-byte character starts with \xE2, so the lead byte alone tells each
            // character's size. That lets the walk count four characters per password.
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
        // Both globals are set back before every start, so each start begins from the same
        // composer state. The 100 passwords over the five starts must all be distinct.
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
    // Throws on every call, so no batch ever yields bytes.
    std::size_t GetBytes(std::span<std::uint8_t> /*target*/) override
    {
        throw std::runtime_error("Reading the system's random source failed");
    }
};

TEST(RunGenerate, FailingBatchEndsWithAnErrorInsteadOfRetrying)
{
    TRefusingSource refusing;
    // RunGenerate must turn the thrown error into status 2 with a generic message and no lines,
    // rather than retrying.
    const TRun run = Generate({}, refusing);
    EXPECT_EQ(run.Status, 2);
    EXPECT_TRUE(run.Lines.empty());
    EXPECT_EQ(run.Errors, "Password generation failed.\n");
}

// Runs the built kestrix-cli; standard error stays with the test's.
TRun RunCli(const std::string& arguments)
{
    TRun run;
    // KESTRIX_CLI is the path of the built binary. popen runs the command through the shell, so
    // callers may add quoting and redirections.
    const std::string command = std::string(KESTRIX_CLI) + " " + arguments;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot run " << command;
        return run;
    }
    std::string text;
    char chunk[4096];
    // Reads standard output in chunks until fread returns 0, whether at end of output or on an
    // error.
    for (std::size_t got = 0; (got = fread(chunk, 1, sizeof chunk, pipe)) > 0;) {
        text.append(chunk, got);
    }
    const int status = pclose(pipe);
    // A child stopped by a signal has no exit status and is recorded as -1.
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        run.Lines.push_back(line);
    }
    return run;
}

TEST(KestrixCliGenerate, TwoRunsNeverPrintTheSamePasswords)
{
    // Each run must print 1000 distinct passwords, and no password of the second run may appear in
    // the first.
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

TEST(KestrixCliGenerate, RefusalsAndFailuresExitWithTwoAndPrintNothing)
{
    // Covers an out-of-range length, trailing junk after a number, characters with no Windows-1252
    // form, a length too short for require-each, an unknown class, the readable conflict, and
    // standard output sent to a full device, where writing fails.
    for (const char* arguments :
         {"generate --length 101", "generate -l 010x", "generate -c '\xCE\xB1\xCE\xB2' -n 3",
          "generate --require-each -l 3", "generate --exclude vowels",
          "generate -r --require-each --exclude look-alike", "generate -n 3 >/dev/full"}) {
        // Standard error is thrown away; only the status and the absence of passwords are checked.
        const TRun run = RunCli(std::string(arguments) + " 2>/dev/null");
        EXPECT_EQ(run.Status, 2) << arguments;
        EXPECT_TRUE(run.Lines.empty()) << arguments;
    }
}

// The manual's example for passwords without special characters prints none, the space
// included.
TEST(KestrixCliGenerate, WithoutSpecialCharactersMeansLettersAndDigitsOnly)
{
    // The expected set is letters and digits without the look-alike characters, so any space or
    // special character fails the check.
    const TRun run = RunCli("generate -l 16 -n 5 --exclude special --exclude look-alike");
    ASSERT_EQ(run.Status, 0);
    ASSERT_EQ(run.Lines.size(), 5U);
    for (const std::string& line : run.Lines) {
        EXPECT_EQ(line.size(), 16U) << line;
        EXPECT_TRUE(
            OnlyFrom(line, ExcludeChars("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                        "0123456789",
                                        kLookAlikeChars)))
            << line;
    }
}

TEST(KestrixCliGenerate, ShortOptionsAndJson)
{
    const TRun run = RunCli(
        "generate -l 12 -n 3 -p alphanumeric --exclude look-alike "
        "--require-each -j");
    ASSERT_EQ(run.Status, 0);
    ASSERT_EQ(run.Lines.size(), 3U);
    for (const std::string& line : run.Lines) {
        // The password field is converted to std::string. The three classes present after removing
        // look-alikes must each appear, as require-each was given.
        const std::string password = nlohmann::json::parse(line).at("password");
        EXPECT_EQ(password.size(), 12U);
        EXPECT_EQ(password.find_first_of(kLookAlikeChars), std::string::npos) << password;
        for (const std::string_view chars : {kLowercaseChars, kUppercaseChars, kNumberChars}) {
            EXPECT_TRUE(Holds(password, chars)) << password;
        }
    }
}

}  // namespace
}  // namespace kestrix
