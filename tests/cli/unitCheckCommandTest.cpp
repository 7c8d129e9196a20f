#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/unitBreachList.h"
#include "tests/cli/cliRunFixture.h"
#include "tests/engine/breachCorpusFixture.h"
#include "tests/model/tempFolder.h"

extern char** environ;

namespace kestrix {
namespace {

constexpr const char* kBreachesVariable = "KESTRIX_BREACHES";

// Runs that name no breach list rate with every leaked-password check off: the figures below
// are the analyser's own, whatever lists a developer's environment names.
[[maybe_unused]] const bool kLeakChecksOff = setenv(kBreachesVariable, "none", 1) == 0;

// Gives the runs of a scope another KESTRIX_BREACHES (null: none at all).
class TBreachesVariable final
{
public:
    explicit TBreachesVariable(const char* value)
    {
        if (value != nullptr) {
            setenv(kBreachesVariable, value, 1);
        } else {
            unsetenv(kBreachesVariable);
        }
    }
    ~TBreachesVariable() { setenv(kBreachesVariable, "none", 1); }
    TBreachesVariable(const TBreachesVariable&) = delete;
    TBreachesVariable& operator=(const TBreachesVariable&) = delete;
};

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

// Where a run's standard streams come from and go, other than temporary files.
struct TStreams
{
    const char* InputPath = nullptr;  // read instead of the input bytes
    const char* OutTarget = nullptr;  // standard output written here, not read back
    bool Merged = false;              // standard error into standard output, as 2>&1 does
};

// Runs the built kestrix-cli with the arguments and the bytes of input on standard input.
TRun RunCli(const std::vector<std::string>& arguments, const std::string& input = {},
            TStreams streams = {})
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
    posix_spawn_file_actions_addopen(
        &actions, 0, streams.InputPath != nullptr ? streams.InputPath : inPath.c_str(), O_RDONLY,
        0);
    posix_spawn_file_actions_addopen(
        &actions, 1, streams.OutTarget != nullptr ? streams.OutTarget : outPath.c_str(),
        O_WRONLY | O_CREAT, 0600);
    if (streams.Merged) {
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    } else {
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT, 0600);
    }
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

// Russian for "password", six characters without a single-byte form, and bytes that are not
// UTF-8 at all.
constexpr const char* kCyrillic =
    "\xD0\xBF\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C"
    "123";
constexpr const char* kCyrillicRefusal =
    "The password holds characters without a Windows-1252 form: \"\xD0\xBF\" (U+043F), "
    "\"\xD0\xB0\" (U+0430), \"\xD1\x80\" (U+0440), \"\xD0\xBE\" (U+043E), \"\xD0\xBB\" "
    "(U+043B), \"\xD1\x8C\" (U+044C).";
constexpr const char* kMalformed =
    "\xFF\xFE"
    "ab";
constexpr const char* kMalformedRefusal =
    "The password is not valid UTF-8 (--raw takes the bytes as they are).";

TEST(CheckCommand, RatesArgumentsTrimmedOneBlockEach)
{
    const TRun run = RunCli({"check", " qwerty\t", "--", "xQ7!xQ7!"});
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Out, std::string(kQwertyRating) + "\n" + kRepeatRating);
    EXPECT_EQ(run.Err, "");
}

// Each entry has a block, a refused one an empty block, so that the blocks stay matched to
// the entries; its message names the entry and goes to standard error.
TEST(CheckCommand, RefusedEntriesKeepTheirPlaceAndTheRestRated)
{
    const std::string longLine(4194305, 'a');  // one byte over the limit
    const struct
    {
        std::vector<std::string> arguments;
        std::string input;
        std::string out;
        std::string err;
    } cases[] = {
        {{"check", "", "qwerty", " \t "},
         "",
         std::string("\n") + kQwertyRating + "\n",
         "Password 1: Please specify a password.\nPassword 3: Please specify a password.\n"},
        // Lines end at line feeds, a carriage return before one belongs to the ending, and
        // the last line needs no ending of its own.
        {{"check"},
         "\r\nqwerty\r\n   \nxQ7!xQ7!",
         std::string("\n") + kQwertyRating + "\n\n" + kRepeatRating,
         "Line 1: Please specify a password.\nLine 3: Please specify a password.\n"},
        {{"check"},
         std::string(kCyrillic) + "\nqwerty\n" + kMalformed + "\n",
         std::string("\n") + kQwertyRating + "\n",
         std::string("Line 1: ") + kCyrillicRefusal + "\nLine 3: " + kMalformedRefusal + "\n"},
        {{"check", "qwerty", "--", kCyrillic},
         "",
         std::string(kQwertyRating) + "\n",
         std::string("Password 2: ") + kCyrillicRefusal + "\n"},
        // Only the longest entries are refused, and a line without end is never held whole.
        {{"check"},
         std::string(4096, 'a') + "\r\n" + longLine + "\n" + std::string(5 << 20, 'b') + "\nqwerty",
         "Password strength: 19021 bits.\nShould protect you against mortal civilizations.\n"
         "Suggestion: Use upper case characters to increase the password strength.\n"
         "Suggestion: Use numbers to increase the password strength.\n"
         "Suggestion: Use special characters to increase the password strength.\n"
         "Warning: Password contains 1 repeating characters (\"a\")\n\n\n\n" +
             std::string(kQwertyRating),
         "Line 2: The password is longer than 4194304 bytes.\n"
         "Line 3: The password is longer than 4194304 bytes.\n"},
    };
    for (const auto& c : cases) {
        const TRun run = RunCli(c.arguments, c.input);
        EXPECT_EQ(run.Status, 1) << c.err;
        EXPECT_EQ(run.Out, c.out);
        EXPECT_EQ(run.Err, c.err);
    }

    const TRun merged = RunCli({"check", "--", "qwerty", "", "xQ7!xQ7!"}, "", {.Merged = true});
    EXPECT_EQ(merged.Out, std::string(kQwertyRating) +
                              "\nPassword 2: Please specify a password.\n\n" + kRepeatRating);
}

// A gate must not pass a candidate that never came: no entry at all is a refusal too.
TEST(CheckCommand, NoEntryAtAllIsRefused)
{
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"check"},
                                                      {"check", "-"},
                                                      {"check", "--min-bits", "60", "-"},
                                                      {"check", "--json", "--"}}) {
        const TRun run = RunCli(arguments, "");
        EXPECT_EQ(run.Status, 1) << arguments.back();
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(run.Err, "kestrix-cli: No password given: standard input held none.\n");
    }
    const TRun empty = RunCli({"check", "--min-bits", "60"}, "", {.InputPath = "/dev/null"});
    EXPECT_EQ(empty.Status, 1);
}

TEST(CheckCommand, RawTakesTheBytesAsTheyAre)
{
    const TRun run = RunCli({"check", "--json", "--raw"},
                            std::string(kMalformed) + "\n\xC3\xA9\rb\r\n" + kCyrillic);
    EXPECT_EQ(run.Status, 0) << run.Err;
    std::istringstream lines(run.Out);
    std::vector<nlohmann::json> ratings;
    for (std::string line; std::getline(lines, line);) {
        ratings.push_back(nlohmann::json::parse(line));
    }
    ASSERT_EQ(ratings.size(), 3U);
    EXPECT_EQ(ratings[0]["password"],
              "\xC3\xBF\xC3\xBE"
              "ab");
    // A carriage return inside a line stays.
    EXPECT_EQ(ratings[1]["password"], "\xC3\x83\xC2\xA9\rb");
    // Each byte of the Cyrillic text is a character of its own; 80 hex is the euro sign.
    EXPECT_EQ(ratings[2]["password"].get<std::string>().size(), 28U);
}

TEST(CheckCommand, JsonGivesOneObjectPerEntryInOrder)
{
    const TRun run =
        RunCli({"check", "--json"}, std::string("as\n\nxQ7!xQ7!\n") + kCyrillic + "\n");
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, std::string("Line 2: Please specify a password.\nLine 4: ") +
                           kCyrillicRefusal + "\n");
    std::istringstream lines(run.Out);
    std::vector<std::string> objects;
    for (std::string line; std::getline(lines, line);) {
        objects.push_back(line);
    }
    ASSERT_EQ(objects.size(), 4U);
    EXPECT_EQ(objects[1], "{\"line\":2,\"error\":\"Please specify a password.\"}");
    EXPECT_EQ(objects[2],
              "{\"line\":3,\"password\":\"xQ7!xQ7!\",\"bits\":45,\"quality\":88,"
              "\"verdict\":\"patient script kiddies\",\"issues\":[{\"kind\":1,\"type\":"
              "\"warning\",\"text\":\"Password contains 4 repeating characters (\\\"x\\\", "
              "\\\"Q\\\", \\\"7\\\", \\\"!\\\")\"}]}");
    EXPECT_EQ(nlohmann::json::parse(objects[3]),
              nlohmann::json({{"line", 4}, {"error", kCyrillicRefusal}}));
    const nlohmann::json rating = nlohmann::json::parse(objects[0]);
    EXPECT_EQ(rating["line"], 1);
    EXPECT_EQ(rating["password"], "as");
    EXPECT_EQ(rating["bits"], -2);
    EXPECT_EQ(rating["quality"], 0);
    EXPECT_EQ(rating["verdict"], "nobody");
    ASSERT_EQ(rating["issues"].size(), 6U);
    EXPECT_EQ(rating["issues"][0]["kind"], 0);
    EXPECT_EQ(rating["issues"][0]["type"], "suggestion");
    EXPECT_EQ(rating["issues"][4],
              nlohmann::json::parse(R"({"kind":1,"type":"warning",)"
                                    R"("text":"Password contains the dictionary word \"as\""})"));

    // Arguments count from the first password given, after "--" too.
    const TRun arguments = RunCli({"check", "--json", "qwerty", "--", "-x"});
    std::istringstream argumentLines(arguments.Out);
    std::string line;
    for (const int position : {1, 2}) {
        ASSERT_TRUE(std::getline(argumentLines, line));
        EXPECT_EQ(nlohmann::json::parse(line)["line"], position);
    }
    EXPECT_FALSE(std::getline(argumentLines, line));
}

TEST(CheckCommand, MinBitsFailsARatingBelowIt)
{
    // qwerty rates 11 bits, xQ7!xQ7! 45.
    const struct
    {
        std::vector<std::string> arguments;
        int status;
    } cases[] = {
        {{"check", "--min-bits", "11", "qwerty", "xQ7!xQ7!"}, 0},
        {{"check", "--min-bits", "12", "qwerty", "xQ7!xQ7!"}, 1},
        {{"check", "--min-bits", "45", "--json", "xQ7!xQ7!"}, 0},
        {{"check", "--min-bits", "46", "xQ7!xQ7!"}, 1},
        {{"check", "--min-bits", "0", "as"}, 1},        // rated -2 bits
        {{"check", "--min-bits", "012", "qwerty"}, 1},  // decimal, not octal ten
        {{"check", "--min-bits", "99", "--min-bits", "8", "qwerty"}, 0},
        {{"check", "--min-bits", "0x10", "qwerty"}, 2},
        {{"check", "--min-bits", "-1", "qwerty"}, 2},
        {{"check", "--min-bits", "", "qwerty"}, 2},
    };
    for (const auto& c : cases) {
        const TRun run = RunCli(c.arguments);
        EXPECT_EQ(run.Status, c.status) << c.arguments[2];
        // Every entry is still rated, unless the command line itself was wrong.
        EXPECT_EQ(run.Out.empty(), c.status == 2) << c.arguments[2];
    }
}

TEST(CheckCommand, DashAloneReadsStandardInput)
{
    const TRun dash = RunCli({"check", "-"}, "qwerty\n");
    EXPECT_EQ(dash.Status, 0);
    EXPECT_EQ(dash.Out, kQwertyRating);

    const TRun literal = RunCli({"check", "--", "-"}, "qwerty\n");
    EXPECT_EQ(literal.Status, 0);
    EXPECT_EQ(literal.Out.substr(0, 28), "Password strength: 5 bits.\nS");

    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"check", "-", "qwerty"}, {"check", "-", "--", "qwerty"}}) {
        const TRun mixed = RunCli(arguments, "qwerty\n");
        EXPECT_EQ(mixed.Status, 2);
        EXPECT_EQ(mixed.Out, "");
        EXPECT_EQ(mixed.Err,
                  "Give - alone to read standard input; put -- before a password \"-\".\n");
    }
}

TEST(CheckCommand, ReadAndWriteFailuresExitWithTwo)
{
    const TRun folder = RunCli({"check"}, "", {.InputPath = "/"});
    EXPECT_EQ(folder.Status, 2);
    EXPECT_EQ(folder.Out, "");
    EXPECT_EQ(folder.Err, "kestrix-cli: Cannot read standard input: Is a directory\n");

    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"check", "qwerty"}, {"check", "--json"}}) {
        const TRun full = RunCli(arguments, "qwerty\n", {.OutTarget = "/dev/full"});
        EXPECT_EQ(full.Status, 2);
        EXPECT_EQ(full.Err, "kestrix-cli: Cannot write the results: No space left on device\n");
    }
}

TEST(CheckCommand, UsageErrorsHelpAndVersion)
{
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{},
                                                      {"check", "--bogus"},
                                                      {"--bogus"},
                                                      {"nonsense"},
                                                      {"help", "nonsense"},
                                                      {"check", "--json", "--", "a"}}) {
        if (arguments.size() == 4) {
            continue;
        }
        const TRun run = RunCli(arguments);
        EXPECT_EQ(run.Status, 2) << (arguments.empty() ? "" : arguments.back());
        EXPECT_EQ(run.Out, "");
        EXPECT_NE(run.Err, "");
    }
    // A command line without a command says what was wrong with it, and never passes the
    // control characters of an argument on to the terminal.
    const struct
    {
        std::vector<std::string> arguments;
        const char* err;
    } missing[] = {
        {{}, "A command is required: check, generate, breaches or help\n"},
        {{"gen"}, "Unknown command: gen (the commands are check, generate, breaches and help)\n"},
        {{"--bogus"}, "Unknown option: --bogus\n"},
        {{"-v"}, "Unknown option: -v\n"},
        {{"g\xC2\x9B\xE2\x80\xAE"},
         "Unknown command: g<U+009B><U+202E> (the commands are check, generate, breaches and "
         "help)\n"},
        {{"check", "--x\x1B[2J"}, "The following argument was not expected: --x<U+001B>[2J\n"},
    };
    for (const auto& c : missing) {
        const TRun run = RunCli(c.arguments);
        EXPECT_EQ(run.Status, 2) << c.err;
        EXPECT_EQ(run.Err, std::string(c.err) + "Run with --help for more information.\n");
    }
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--help"}, {"-h"}, {"help"}}) {
        const TRun help = RunCli(arguments);
        EXPECT_EQ(help.Status, 0) << arguments[0];
        EXPECT_EQ(help.Out.rfind("Makes passwords and rates their strength.\n", 0), 0U);
        EXPECT_NE(help.Out.find("Exit status: 0 all done; 1 an entry refused"), std::string::npos);
    }
    const TRun checkHelp = RunCli({"check", "--help"});
    EXPECT_EQ(checkHelp.Status, 0);
    EXPECT_NE(checkHelp.Out.find("--min-bits"), std::string::npos);
    EXPECT_NE(checkHelp.Out.find("prefer standard input"), std::string::npos);
    EXPECT_EQ(RunCli({"help", "check"}).Out, checkHelp.Out);
    const TRun generateHelp = RunCli({"help", "generate"});
    EXPECT_EQ(generateHelp.Status, 0);
    EXPECT_NE(generateHelp.Out.find("{lowercase,uppercase,numbers,special,look-alike}"),
              std::string::npos);
    for (const char* flag : {"--version", "-V"}) {
        const TRun version = RunCli({flag});
        EXPECT_EQ(version.Status, 0);
        EXPECT_EQ(version.Out, std::string("kestrix-cli ") + KESTRIX_VERSION + "\n");
    }
}

std::vector<nlohmann::json> JsonLines(const std::string& out)
{
    std::istringstream lines(out);
    std::vector<nlohmann::json> objects;
    for (std::string line; std::getline(lines, line);) {
        objects.push_back(nlohmann::json::parse(line));
    }
    return objects;
}

constexpr const char* kLeakedVerdict =
    "Should protect you against nobody: this password is known to attackers.\n";

// A leaked password keeps its strength and findings, led by the leak's warning, and says it
// protects against nobody; a breach list's count wins over the built-in list.
TEST(CheckCommand, LeakedPasswordProtectsAgainstNobody)
{
    const TTempFolder folder;
    const std::string corpus = folder.File("pwned-passwords.txt");
    WriteBreachCorpus(corpus, {{"password", 9545824}, {"Xk7#qPz!2w", 3}});
    const TBreachesVariable builtInListAlone(nullptr);
    const struct
    {
        std::vector<std::string> arguments;
        const char* password;
        const char* warning;  // null: not leaked
    } cases[] = {
        {{"check"}, "password", "This is one of the most common leaked passwords."},
        {{"check"},
         "P@ssw0rd2024!",
         "This is a common leaked password in disguise (\"password\")."},
        {{"check"}, "Xk7#qPz!2w", nullptr},
        {{"check", "--breaches", corpus},
         "password",
         "This password has appeared 9545824 times in data breaches."},
        {{"check", "--breaches", corpus},
         "Xk7#qPz!2w",
         "This password has appeared 3 times in data breaches."},
        {{"check", "--breaches", "none"}, "password", nullptr},
    };
    for (const auto& c : cases) {
        const TRun plain = RunCli({"check", "--breaches", "none", "--", c.password});
        const std::size_t verdictEnd = plain.Out.find('\n', plain.Out.find('\n') + 1) + 1;
        std::string expected = plain.Out;
        if (c.warning != nullptr) {
            expected = plain.Out.substr(0, plain.Out.find('\n') + 1) + kLeakedVerdict +
                       "Warning: " + c.warning + "\n" + plain.Out.substr(verdictEnd);
        }
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.end(), {"--", c.password});
        const TRun run = RunCli(arguments);
        EXPECT_EQ(run.Status, 0) << c.password;
        EXPECT_EQ(run.Out, expected) << c.password;
        EXPECT_EQ(run.Err, "");
    }
    // The environment names the list when the command line does not.
    const TBreachesVariable named(corpus.c_str());
    EXPECT_NE(RunCli({"check", "Xk7#qPz!2w"}).Out.find(kLeakedVerdict), std::string::npos);
}

TEST(CheckCommand, JsonTellsWhereAPasswordLeaked)
{
    const TTempFolder folder;
    const std::string corpus = folder.File("pwned-passwords.txt");
    WriteBreachCorpus(corpus, {{"password", 9545824}});
    const std::string input = "password\niloveyou\nXk7#qPz!2w\n";
    const std::vector<nlohmann::json> ratings =
        JsonLines(RunCli({"check", "--json", "--breaches", corpus}, input).Out);
    ASSERT_EQ(ratings.size(), 3U);
    EXPECT_EQ(ratings[0]["leaked"],
              nlohmann::json::parse(R"({"source":"corpus","count":9545824})"));
    EXPECT_EQ(ratings[0]["quality"], 0);
    EXPECT_GT(ratings[0]["bits"], 0);
    EXPECT_EQ(ratings[0]["verdict"], "nobody: this password is known to attackers");
    EXPECT_EQ(ratings[0]["issues"][0],
              nlohmann::json::parse(
                  R"({"kind":1,"type":"warning",)"
                  R"("text":"This password has appeared 9545824 times in data breaches."})"));
    EXPECT_EQ(ratings[1]["leaked"], nlohmann::json::parse(R"({"source":"builtin","count":null})"));
    ASSERT_TRUE(ratings[2].contains("leaked"));
    EXPECT_TRUE(ratings[2]["leaked"].is_null());
    EXPECT_GT(ratings[2]["quality"], 0);

    // With every check off the objects are as the analyser alone makes them.
    for (const nlohmann::json& rating :
         JsonLines(RunCli({"check", "--json", "--breaches", "none"}, input).Out)) {
        EXPECT_FALSE(rating.contains("leaked"));
        EXPECT_GT(rating["quality"], 0);
    }
}

TEST(CheckCommand, LeakedPasswordFallsBelowAnyThreshold)
{
    const TBreachesVariable builtInListAlone(nullptr);
    EXPECT_EQ(RunCli({"check", "--min-bits", "0", "password"}).Status, 1);
    EXPECT_EQ(RunCli({"check", "--min-bits", "0", "Xk7#qPz!2w"}).Status, 0);
    EXPECT_EQ(RunCli({"check", "--min-bits", "0", "--breaches", "none", "password"}).Status, 0);
}

// A list that cannot be used is never taken for one that knows no password: nothing is rated.
TEST(CheckCommand, UnusableBreachListIsNamedAndExitsWithTwo)
{
    const TTempFolder folder;
    const std::string missing = folder.File("missing.txt");
    const std::string wrong = folder.File("wrong.txt");
    std::ofstream(wrong, std::ios::binary) << "not a breach corpus\n";
    for (const std::string& path : {missing, wrong}) {
        for (const bool fromEnvironment : {false, true}) {
            const TBreachesVariable variable(fromEnvironment ? path.c_str() : nullptr);
            std::vector<std::string> arguments{"check"};
            if (!fromEnvironment) {
                arguments.insert(arguments.end(), {"--breaches", path});
            }
            const TRun run = RunCli(arguments, "password\n");
            EXPECT_EQ(run.Status, 2) << path;
            EXPECT_EQ(run.Out, "");
            EXPECT_EQ(run.Err.rfind("kestrix-cli: ", 0), 0U) << run.Err;
            EXPECT_NE(run.Err.find(path), std::string::npos) << run.Err;
        }
    }
}

// The same corpus as a single file, a range folder and a filter: each answers for the
// passwords it knows, the corpus forms with the count, the filter without one. A count of 0
// pads a range so that its size tells nothing: no entry, in any form.
TEST(CheckCommand, EveryFormOfBreachListAnswers)
{
    const TTempFolder folder;
    const std::vector<TBreachEntry> entries =
        BreachEntries({{"password", 9545824}, {"Xk7#qPz!2w", 1}, {"Zq9$vLm3#Tw8", 0}});
    const std::string corpus = folder.File("pwned-passwords.txt");
    WriteText(corpus, CorpusText(entries, {false, true, true}));
    const std::string ranges = folder.File("ranges");
    WriteRanges(ranges, entries, {true, false, true});
    const std::string filter = folder.File("pwned-passwords.filter");
    BuildBreachFilter(corpus, filter, {});
    const struct
    {
        std::string path;
        const char* leaked;
        const char* warning;
    } cases[] = {
        {corpus, R"({"source":"corpus","count":9545824})",
         "This password has appeared 1 time in data breaches."},
        {ranges, R"({"source":"corpus","count":9545824})",
         "This password has appeared 1 time in data breaches."},
        {filter, R"({"source":"filter","count":null})",
         "This password appears in the breach list."},
    };
    for (const auto& c : cases) {
        const TRun run = RunCli({"check", "--json", "--breaches", c.path},
                                "password\nXk7#qPz!2w\nZq9$vLm3#Tw8\n");
        EXPECT_EQ(run.Status, 0) << c.path;
        EXPECT_EQ(run.Err, "");
        const std::vector<nlohmann::json> ratings = JsonLines(run.Out);
        ASSERT_EQ(ratings.size(), 3U) << c.path;
        EXPECT_EQ(ratings[0]["leaked"], nlohmann::json::parse(c.leaked)) << c.path;
        EXPECT_EQ(ratings[1]["quality"], 0) << c.path;
        EXPECT_EQ(ratings[1]["issues"][0]["text"], c.warning) << c.path;
        EXPECT_TRUE(ratings[2]["leaked"].is_null()) << c.path;
    }
}

// A list found broken at a lookup ends the run there: the ratings before it stand, then the
// reason, and the status says the run is incomplete.
TEST(CheckCommand, BreachListFoundBrokenMidRunStopsTheRun)
{
    const TTempFolder folder;
    std::vector<TBreachEntry> entries = BreachEntries({{"password", 9545824}});
    // Xk7#qPz!2w hashes to DA754...: its range file is missing.
    const std::string ranges = folder.File("ranges");
    WriteRanges(ranges, entries, {});
    ASSERT_FALSE(std::filesystem::exists(ranges + "/DA754.txt"));
    // The upper half of the hashes in reverse: every line is well formed, the first and the
    // last too, and password (5BAA6...) is still found; a lookup in the upper half is not.
    const auto upperHalf =
        std::find_if(entries.begin(), entries.end(),
                     [](const TBreachEntry& entry) { return entry.Hash[0] >= 0x80; });
    std::reverse(upperHalf, entries.end());
    const std::string unordered = folder.File("unordered.txt");
    WriteText(unordered, CorpusText(entries, {false, true, true}));
    const struct
    {
        std::string path;
        std::string err;
    } cases[] = {
        {ranges, "kestrix-cli: Cannot open the range file " + ranges +
                     "/DA754.txt: No such file or directory\n"},
        {unordered, "kestrix-cli: The breach list " + unordered + " is not ordered by hash.\n"},
    };
    for (const auto& c : cases) {
        const TRun run =
            RunCli({"check", "--json", "--breaches", c.path}, "password\nXk7#qPz!2w\nqwerty\n");
        EXPECT_EQ(run.Status, 2) << c.path;
        EXPECT_EQ(run.Err, c.err);
        const std::vector<nlohmann::json> ratings = JsonLines(run.Out);
        ASSERT_EQ(ratings.size(), 1U) << run.Out;
        EXPECT_EQ(ratings[0]["leaked"],
                  nlohmann::json::parse(R"({"source":"corpus","count":9545824})"));
    }
}

// More lines than one batch holds, rated on several threads, come out as one thread writes
// them: every block and every message in input order, the breach list's answers too.
TEST(CheckCommand, JobsKeepTheOutputOfOneThread)
{
    const TTempFolder folder;
    std::vector<std::pair<std::string, std::uint64_t>> leaked;
    std::mt19937 random(5);
    std::string input;
    const std::string printable =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!#$%&*+-=?@^_~";
    for (int line = 0; line < 150000; ++line) {
        switch (random() % 50) {
            case 0:
                input += "";  // refused: nothing to rate
                break;
            case 1:
                input += kMalformed;  // refused: not UTF-8
                break;
            case 2:
                input += "Summer2023!";  // a common password in disguise
                break;
            default: {
                std::string password;
                for (std::uint32_t length = 4 + random() % 14; length > 0; --length) {
                    password += printable[random() % printable.size()];
                }
                if (random() % 8 == 0) {
                    leaked.emplace_back(password, 1 + random() % 1000);
                }
                input += password;
            }
        }
        input += '\n';
    }
    const std::string corpus = folder.File("corpus.txt");
    WriteBreachCorpus(corpus, leaked);
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"check"}, {"check", "--json", "--breaches", corpus}}) {
        std::vector<std::string> one = options;
        one.insert(one.end(), {"--jobs", "1"});
        std::vector<std::string> three = options;
        three.insert(three.end(), {"--jobs", "3"});
        const TRun alone = RunCli(one, input, {.Merged = true});
        const TRun shared = RunCli(three, input, {.Merged = true});
        EXPECT_EQ(alone.Status, 1);
        EXPECT_EQ(shared.Status, 1);
        EXPECT_TRUE(alone.Out == shared.Out) << "the outputs differ";
        EXPECT_NE(alone.Out.find("Line 149"), std::string::npos);
    }
    EXPECT_EQ(RunCli({"check", "--jobs", "0", "a"}).Status, 2);
}

// --breaches names the list whatever the environment says, and the list the environment
// names is then never opened.
TEST(CheckCommand, BreachesOptionOverridesTheEnvironment)
{
    const TTempFolder folder;
    const std::string corpus = folder.File("pwned-passwords.txt");
    WriteBreachCorpus(corpus, {{"password", 9545824}});
    const std::string other = folder.File("other");
    WriteRanges(other, BreachEntries({{"password", 7}}), {});
    const std::string missing = folder.File("missing.txt");
    const struct
    {
        const char* variable;  // null: not set
        std::vector<std::string> arguments;
        const char* leaked;  // null: no "leaked" at all
    } cases[] = {
        {corpus.c_str(), {}, R"({"source":"corpus","count":9545824})"},
        {corpus.c_str(), {"--breaches", other}, R"({"source":"corpus","count":7})"},
        {missing.c_str(), {"--breaches", corpus}, R"({"source":"corpus","count":9545824})"},
        {corpus.c_str(), {"--breaches", "none"}, nullptr},
        {missing.c_str(), {"--breaches", "none"}, nullptr},
        {nullptr, {}, R"({"source":"builtin","count":null})"},
        {"", {}, R"({"source":"builtin","count":null})"},
    };
    for (const auto& c : cases) {
        const TBreachesVariable variable(c.variable);
        std::vector<std::string> arguments{"check", "--json"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const TRun run = RunCli(arguments, "password\n");
        const std::string shown = std::string(c.variable != nullptr ? c.variable : "(unset)") +
                                  (c.arguments.empty() ? "" : " " + c.arguments.back());
        EXPECT_EQ(run.Status, 0) << shown;
        EXPECT_EQ(run.Err, "") << shown;
        const std::vector<nlohmann::json> ratings = JsonLines(run.Out);
        ASSERT_EQ(ratings.size(), 1U) << shown;
        if (c.leaked != nullptr) {
            EXPECT_EQ(ratings[0]["leaked"], nlohmann::json::parse(c.leaked)) << shown;
        } else {
            EXPECT_FALSE(ratings[0].contains("leaked")) << shown;
        }
    }
}

// A program on the other side of a terminal: what it shows, and the terminal's echo.
class TTerminalRun final
{
public:
    // words: the program's path, then its arguments; ignored: signals it starts with ignored.
    explicit TTerminalRun(std::vector<std::string> words, const std::vector<int>& ignored = {})
    {
        Child = forkpty(&Terminal, nullptr, nullptr, nullptr);
        if (Child == 0) {
            for (const int signalNumber : ignored) {
                signal(signalNumber, SIG_IGN);
            }
            // A plain prompt for a shell run here, without colours or escapes.
            setenv("PS1", "ready> ", 1);
            setenv("TERM", "dumb", 1);
            std::vector<char*> argv;
            for (std::string& word : words) {
                argv.push_back(word.data());
            }
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
    }
    ~TTerminalRun()
    {
        if (Child > 0) {
            kill(Child, SIGKILL);
            waitpid(Child, nullptr, 0);
        }
        if (Terminal >= 0) {
            close(Terminal);
        }
    }
    TTerminalRun(const TTerminalRun&) = delete;
    TTerminalRun& operator=(const TTerminalRun&) = delete;

    [[nodiscard]] bool Started() const { return Child > 0; }
    [[nodiscard]] pid_t Process() const { return Child; }

    // Reads what the terminal shows until it ends with text; false when the program ended
    // or ten seconds passed first.
    bool ReadUntil(std::string_view text)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!Shown.ends_with(text)) {
            if (std::chrono::steady_clock::now() > deadline || !ReadSome()) {
                return false;
            }
        }
        return true;
    }

    // Waits up to ten seconds for the program to end, reading what it still shows; its wait
    // status.
    int Wait()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (ReadSome() && std::chrono::steady_clock::now() < deadline) {
        }
        kill(Child, SIGKILL);  // no effect on a program that has ended and waits to be reaped
        int status = 0;
        waitpid(Child, &status, 0);
        Child = -1;
        return status;
    }

    void Type(std::string_view text)
    {
        ASSERT_EQ(write(Terminal, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }

    // Waits up to ten seconds for the echo to be as wanted.
    bool AwaitEcho(bool wanted)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (Echoing() != wanted) {
            if (std::chrono::steady_clock::now() > deadline || !ReadSome()) {
                return false;
            }
        }
        return true;
    }

    [[nodiscard]] bool Echoing() const
    {
        termios settings{};
        return tcgetattr(Terminal, &settings) == 0 && (settings.c_lflag & ECHO) != 0;
    }

    std::string Shown;

private:
    int Terminal = -1;
    pid_t Child = -1;

    // Reads what has arrived within a tenth of a second; false once the program's side of
    // the terminal is closed.
    bool ReadSome()
    {
        pollfd ready{Terminal, POLLIN, 0};
        if (poll(&ready, 1, 100) == 0) {
            return true;
        }
        char chunk[4096];
        const ssize_t got = read(Terminal, chunk, sizeof chunk);
        if (got <= 0) {
            return false;
        }
        Shown.append(chunk, static_cast<std::size_t>(got));
        return true;
    }
};

TEST(CheckCommand, AskedAtATerminalThePasswordNeverShows)
{
    TTerminalRun run({KESTRIX_CLI, "check"});
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(run.ReadUntil("Password: ")) << run.Shown;
    EXPECT_FALSE(run.Echoing());
    run.Type("qwerty\n");
    const int status = run.Wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Only the line feed shows of what was typed; the rating follows on a line of its own.
    EXPECT_EQ(run.Shown.substr(0, 47), "Password: \r\nPassword strength: 11 bits.\r\nShould")
        << run.Shown;
    EXPECT_TRUE(run.Echoing());
}

TEST(CheckCommand, InterruptAtThePromptTurnsTheEchoBackOn)
{
    TTerminalRun run({KESTRIX_CLI, "check", "--json"});
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(run.ReadUntil("Password: ")) << run.Shown;
    EXPECT_FALSE(run.Echoing());
    run.Type("\x03");  // Ctrl+C
    const int status = run.Wait();
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGINT);
    EXPECT_TRUE(run.Echoing());
}

// A job control shell hands the terminal back with its own settings after Ctrl+Z, and keeps
// them when "fg" brings the program back: the program must hide the typing again itself.
TEST(CheckCommand, BroughtBackAfterASuspendThePasswordStillNeverShows)
{
#ifdef __SANITIZE_THREAD__
    GTEST_SKIP() << "ThreadSanitizer holds back a signal raised inside a signal handler, so the "
                    "program cannot stop itself as a terminal stop needs";
#endif
    TTerminalRun shell({"/bin/bash", "--norc", "--noprofile", "-i"});
    ASSERT_TRUE(shell.Started());
    ASSERT_TRUE(shell.ReadUntil("ready> ")) << shell.Shown;
    shell.Type(std::string(KESTRIX_CLI) + " check\n");
    ASSERT_TRUE(shell.ReadUntil("Password: ")) << shell.Shown;
    shell.Type("\x1a");  // Ctrl+Z
    ASSERT_TRUE(shell.ReadUntil("ready> ")) << shell.Shown;
    shell.Type("fg\n");
    // The shell has written over the line: the prompt shows again.
    ASSERT_TRUE(shell.ReadUntil(std::string(KESTRIX_CLI) + " check\r\nPassword: ")) << shell.Shown;
    EXPECT_TRUE(shell.AwaitEcho(false));
    shell.Shown.clear();
    shell.Type("secretpw\n");
    ASSERT_TRUE(shell.ReadUntil("ready> ")) << shell.Shown;
    EXPECT_EQ(shell.Shown.find("secretpw"), std::string::npos) << shell.Shown;
    EXPECT_NE(shell.Shown.find("Password strength: 18 bits."), std::string::npos) << shell.Shown;
    shell.Type("exit\n");
}

// Started behind the shell, it waits for "fg" before it reads the terminal's settings: the
// ones in force before are the line editor's, under which Enter would not end the line.
TEST(CheckCommand, StartedInTheBackgroundItAsksOnceBroughtToTheFront)
{
    TTerminalRun shell({"/bin/bash", "--norc", "--noprofile", "-i"});
    ASSERT_TRUE(shell.Started());
    ASSERT_TRUE(shell.ReadUntil("ready> ")) << shell.Shown;
    shell.Type(std::string(KESTRIX_CLI) + " check --json &\n");
    ASSERT_TRUE(shell.ReadUntil("ready> ")) << shell.Shown;
    shell.Type("fg\n");
    ASSERT_TRUE(shell.ReadUntil(" check --json\r\nPassword: ")) << shell.Shown;
    EXPECT_TRUE(shell.AwaitEcho(false));
    shell.Shown.clear();
    shell.Type("k9#Vq2!mZp\r");  // the Enter key
    ASSERT_TRUE(shell.ReadUntil("ready> ")) << shell.Shown;
    EXPECT_NE(shell.Shown.find("{\"line\":1,\"bits\":"), std::string::npos) << shell.Shown;
    EXPECT_EQ(shell.Shown.find("k9#Vq2"), std::string::npos) << shell.Shown;
    shell.Type("exit\n");
}

// Typed unseen, the password is not printed back either; only the findings name pieces of it.
TEST(CheckCommand, AskedAtATerminalJsonLeavesThePasswordOut)
{
    TTerminalRun run({KESTRIX_CLI, "check", "--json"});
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(run.ReadUntil("Password: ")) << run.Shown;
    run.Type("qwerty\n");
    const int status = run.Wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::size_t start = run.Shown.find('{');
    ASSERT_NE(start, std::string::npos) << run.Shown;
    const nlohmann::json rating = nlohmann::json::parse(run.Shown.substr(start));
    EXPECT_FALSE(rating.contains("password")) << run.Shown;
    EXPECT_EQ(rating["line"], 1);
    EXPECT_EQ(rating["bits"], 11);
}

TEST(CheckCommand, EndOfInputAtThePromptIsRefused)
{
    TTerminalRun run({KESTRIX_CLI, "check", "--min-bits", "10"});
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(run.ReadUntil("Password: ")) << run.Shown;
    run.Type("\x04");  // Ctrl+D
    const int status = run.Wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(run.Shown.find("kestrix-cli: No password given: standard input held none."),
              std::string::npos)
        << run.Shown;
    EXPECT_TRUE(run.Echoing());
}

// Signals ignored by whoever started the program (nohup, a script) stay ignored at the prompt.
TEST(CheckCommand, SignalsIgnoredAtTheStartStayIgnoredAtThePrompt)
{
    const std::vector<int> signals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};
    TTerminalRun run({KESTRIX_CLI, "check"}, signals);
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(run.ReadUntil("Password: ")) << run.Shown;
    std::istringstream status(ReadFile("/proc/" + std::to_string(run.Process()) + "/status"));
    unsigned long long ignored = 0;
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigIgn:", 0) == 0) {
            ignored = std::stoull(line.substr(7), nullptr, 16);
        }
    }
    for (const int signalNumber : signals) {
        EXPECT_NE(ignored & (1ULL << (signalNumber - 1)), 0U) << signalNumber;
    }
    run.Type("\x03");  // Ctrl+C, which does nothing now
    run.Type("qwerty\n");
    const int ended = run.Wait();
    ASSERT_TRUE(WIFEXITED(ended));
    EXPECT_EQ(WEXITSTATUS(ended), 0);
    EXPECT_NE(run.Shown.find("Password strength: 11 bits."), std::string::npos) << run.Shown;
}

// While it waits for input, the running program is looked at from outside: its limits, and
// the owner of the files in its /proc folder, which is root for a process that cannot be attached
// to or dumped. So that the owner tells, it runs as a user other than root.
TEST(CheckCommand, RunsWithoutCoreDumpsOrAttaching)
{
    constexpr const char* kNoCores =
        "Max core file size        0                    0                    bytes     ";
    constexpr uid_t kNobody = 65534;
    // The program starts with cores allowed, whatever the limits of the test run are.
    rlimit inherited{};
    ASSERT_EQ(getrlimit(RLIMIT_CORE, &inherited), 0);
    if (inherited.rlim_max == 0) {
        GTEST_SKIP() << "cores are off for every process here";
    }
    int input[2] = {-1, -1};
    ASSERT_EQ(pipe(input), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit allowed{inherited.rlim_max, inherited.rlim_max};
        setrlimit(RLIMIT_CORE, &allowed);
        dup2(input[0], 0);
        close(input[1]);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        if (getuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
            _exit(126);
        }
        execl(KESTRIX_CLI, KESTRIX_CLI, "check", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(input[0]);

    const std::string folder = "/proc/" + std::to_string(child);
    std::string coreLine;
    bool undumpable = false;
    for (int attempt = 0; attempt < 1000 && !(coreLine == kNoCores && undumpable); ++attempt) {
        std::istringstream limits(ReadFile(folder + "/limits"));
        for (std::string line; std::getline(limits, line);) {
            if (line.rfind("Max core file size", 0) == 0) {
                coreLine = line;
            }
        }
        struct stat info = {};
        undumpable = stat((folder + "/status").c_str(), &info) == 0 && info.st_uid == 0;
        usleep(10000);  // until main has run its first step; the bound is ten seconds
    }
    close(input[1]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(coreLine, kNoCores);
    EXPECT_TRUE(undumpable);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;  // no entry
}

}  // namespace
}  // namespace kestrix
