#include <time.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/unitCommonPasswords.h"
#include "engine/unitPasswordAnalyser.h"
#include "engine/unitPasswordRoutines.h"
#include "engine/unitWordIndex.h"
#include "linearWordScan.h"
#include "model/unitIssue.h"
#include "rescanRunSearch.h"

#ifdef KESTRIX_HAVE_ZXCVBN
#include <zxcvbn.h>
#endif

namespace kestrix {
namespace {

constexpr std::size_t kPoolSize = 1024;  // distinct inputs cycled through, each run the same

// Random passwords over the 95 printable ASCII characters, the generator's default.
const std::vector<std::string>& RandomPasswords(std::size_t length)
{
    static std::vector<std::vector<std::string>> pools(101);
    std::vector<std::string>& pool = pools.at(length);
    if (pool.empty()) {
        std::mt19937 random(static_cast<std::uint32_t>(1000 + length));
        std::uniform_int_distribution<int> pickChar(32, 126);
        for (std::size_t index = 0; index < kPoolSize; ++index) {
            std::string password;
            for (std::size_t position = 0; position < length; ++position) {
                password += static_cast<char>(pickChar(random));
            }
            pool.push_back(std::move(password));
        }
    }
    return pool;
}

// What people choose: two or three words of the list, some capitalised, joined by digits and
// symbols ("Horse7battery!", "tree-Lamp42sun").
const std::vector<std::string>& WordPasswords()
{
    static std::vector<std::string> pool;
    if (pool.empty()) {
        const TWordIndex& words = SharedWordIndex();
        std::mt19937 random(2026);
        std::uniform_int_distribution<int> pickWord(0, words.Count() - 1);
        std::uniform_int_distribution<int> pickDigit('0', '9');
        const std::string joiners = "!@#$%&*-_.+=?";
        std::uniform_int_distribution<std::size_t> pickJoiner(0, joiners.size() - 1);
        for (std::size_t index = 0; index < kPoolSize; ++index) {
            std::string password;
            const int wordCount = 2 + static_cast<int>(random() % 2);
            for (int word = 0; word < wordCount; ++word) {
                std::string piece(words.GetWord(pickWord(random)));
                if (random() % 2 == 0) {
                    piece[0] = static_cast<char>(piece[0] - 'a' + 'A');
                }
                password += piece;
                if (word + 1 < wordCount) {
                    password += random() % 2 == 0 ? joiners[pickJoiner(random)]
                                                  : static_cast<char>(pickDigit(random));
                }
            }
            password += static_cast<char>(pickDigit(random));
            pool.push_back(std::move(password));
        }
    }
    return pool;
}

void Analyse(benchmark::State& state, const std::vector<std::string>& pool, TIssueList* issues)
{
    const TWordIndex& words = SharedWordIndex();
    std::size_t next = 0;
    for (auto _ : state) {
        std::int32_t bits = 0;
        std::int32_t quality = 0;
        if (issues != nullptr) {
            issues->Clear();
        }
        AnalysePassword(pool[next], &words, bits, quality, issues, {});
        benchmark::DoNotOptimize(bits);
        benchmark::DoNotOptimize(quality);
        next = (next + 1) % pool.size();
    }
}

// As the generator rates: no findings kept. The argument is the length.
void BM_AnalyseRandom(benchmark::State& state)
{
    Analyse(state, RandomPasswords(static_cast<std::size_t>(state.range(0))), nullptr);
}
BENCHMARK(BM_AnalyseRandom)->Arg(8)->Arg(16)->Arg(32)->Arg(100);

void BM_AnalyseWords(benchmark::State& state)
{
    Analyse(state, WordPasswords(), nullptr);
}
BENCHMARK(BM_AnalyseWords);

// As the check page rates: every finding made into a record.
void BM_AnalyseRandomWithIssues(benchmark::State& state)
{
    TIssueList issues;
    Analyse(state, RandomPasswords(static_cast<std::size_t>(state.range(0))), &issues);
}
BENCHMARK(BM_AnalyseRandomWithIssues)->Arg(16);

void BM_AnalyseWordsWithIssues(benchmark::State& state)
{
    TIssueList issues;
    Analyse(state, WordPasswords(), &issues);
}
BENCHMARK(BM_AnalyseWordsWithIssues);

// The built-in list of common leaked passwords, looked up as check and the generator would,
// beside the rating above: random passwords (the argument is the length), which are not found.
void BM_FindCommonPasswordRandom(benchmark::State& state)
{
    const std::vector<std::string>& pool =
        RandomPasswords(static_cast<std::size_t>(state.range(0)));
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FindCommonPassword(pool[next]));
        next = (next + 1) % pool.size();
    }
}
BENCHMARK(BM_FindCommonPasswordRandom)->Arg(8)->Arg(16);

void BM_FindCommonPasswordWords(benchmark::State& state)
{
    const std::vector<std::string>& pool = WordPasswords();
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FindCommonPassword(pool[next]));
        next = (next + 1) % pool.size();
    }
}
BENCHMARK(BM_FindCommonPasswordWords);

// One password each: an entry as typed, a disguised one, and the costliest kind of input,
// where every byte may stand for three and every end may be an affix.
void BM_FindCommonPassword(benchmark::State& state, const char* password)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(FindCommonPassword(password));
    }
}
BENCHMARK_CAPTURE(BM_FindCommonPassword, exact, "iloveyou");
BENCHMARK_CAPTURE(BM_FindCommonPassword, disguised, "P@ssw0rd2024!");
BENCHMARK_CAPTURE(BM_FindCommonPassword, ambiguous, "1!1!|1!|1!1|!1!1|1!1|!1");

// One line of random lower-case letters, as pasted into check: thick with short words and
// runs. The argument is the length.
const std::string& RandomLetters(std::size_t length)
{
    static std::map<std::size_t, std::string> lines;
    std::string& line = lines[length];
    if (line.empty()) {
        std::mt19937 random(static_cast<std::uint32_t>(length));
        std::uniform_int_distribution<int> pickLetter('a', 'z');
        for (std::size_t position = 0; position < length; ++position) {
            line += static_cast<char>(pickLetter(random));
        }
    }
    return line;
}

// The whole rating of one long line with every finding made into a record, as check does.
void BM_AnalyseLetters(benchmark::State& state)
{
    const auto length = static_cast<std::size_t>(state.range(0));
    const std::string& line = RandomLetters(length);
    const TWordIndex& words = SharedWordIndex();
    TIssueList issues;
    for (auto _ : state) {
        std::int32_t bits = 0;
        std::int32_t quality = 0;
        issues.Clear();
        AnalysePassword(line, &words, bits, quality, &issues, {});
        benchmark::DoNotOptimize(bits);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_AnalyseLetters)
    ->RangeMultiplier(10)
    ->Range(10, 1000000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oNLogN);

// Processor time of this thread, in milliseconds: waits for a processor do not count.
double ThreadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Texts of 4 MiB, the longest line check takes, of the kinds that load each step of a rating.
constexpr std::size_t kLongTextSize = std::size_t{4} << 20;

enum class TLongText
{
    RandomLetters,
    Printable,
    OneCharacter,
    KeyboardRuns,
    AlphabetRuns,
    Words
};

const std::string& LongText(TLongText kind)
{
    static std::map<TLongText, std::string> texts;
    std::string& text = texts[kind];
    if (!text.empty()) {
        return text;
    }
    std::mt19937 random(static_cast<std::uint32_t>(kind) + 1);
    const auto repeat = [&text](std::string_view piece) {
        while (text.size() < kLongTextSize) {
            text += piece;
        }
    };
    switch (kind) {
        case TLongText::RandomLetters:
            text = RandomLetters(kLongTextSize);
            break;
        case TLongText::Printable: {
            std::uniform_int_distribution<int> pickChar(32, 126);
            while (text.size() < kLongTextSize) {
                text += static_cast<char>(pickChar(random));
            }
            break;
        }
        case TLongText::OneCharacter:
            text.assign(kLongTextSize, 'a');
            break;
        case TLongText::KeyboardRuns:
            repeat("1234567890qwertyuiopasdfghjklzxcvbnm");
            break;
        case TLongText::AlphabetRuns:
            repeat(kAlphabet);
            break;
        case TLongText::Words: {
            const TWordIndex& words = SharedWordIndex();
            std::uniform_int_distribution<int> pickWord(0, words.Count() - 1);
            while (text.size() < kLongTextSize) {
                text += words.GetWord(pickWord(random));
                text += ' ';
            }
            break;
        }
    }
    text.resize(kLongTextSize);
    return text;
}

// The longest stretch of a rating, from its start to its end, between two askings of the
// abort predicate: what bounds how long a newer request or the end of the program waits.
// The argument is the kind of 4 MiB text; every finding is made into a record, as check does.
void BM_LongestStretchWithoutAsking(benchmark::State& state)
{
    const auto kind = static_cast<TLongText>(state.range(0));
    const std::string& text = LongText(kind);
    static constexpr const char* kNames[] = {"random letters", "printable",     "one character",
                                             "keyboard runs",  "alphabet runs", "words"};
    state.SetLabel(kNames[state.range(0)]);
    const TWordIndex& words = SharedWordIndex();
    TIssueList issues;
    double longest = 0;
    std::int64_t askings = 0;
    for (auto _ : state) {
        double last = ThreadMilliseconds();
        const TAbortPredicate isAborted = [&] {
            const double now = ThreadMilliseconds();
            longest = std::max(longest, now - last);
            last = now;
            ++askings;
            return false;
        };
        std::int32_t bits = 0;
        std::int32_t quality = 0;
        issues.Clear();
        AnalysePassword(text, &words, bits, quality, &issues, isAborted);
        longest = std::max(longest, ThreadMilliseconds() - last);
    }
    state.counters["longest_ms"] = longest;
    state.counters["askings"] =
        benchmark::Counter(static_cast<double>(askings), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LongestStretchWithoutAsking)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// The cost of asking: the same rating with a predicate that answers at once and one that is
// never asked, on 4 MiB of random letters, where the steps ask most often.
void BM_AnalyseLongText(benchmark::State& state)
{
    const std::string& text = LongText(TLongText::RandomLetters);
    const TWordIndex& words = SharedWordIndex();
    const TAbortPredicate goOn = [] { return false; };
    TIssueList issues;
    for (auto _ : state) {
        std::int32_t bits = 0;
        std::int32_t quality = 0;
        issues.Clear();
        AnalysePassword(text, &words, bits, quality, &issues, state.range(0) != 0 ? goOn : nullptr);
        benchmark::DoNotOptimize(bits);
    }
    state.SetLabel(state.range(0) != 0 ? "asking" : "no predicate");
}
BENCHMARK(BM_AnalyseLongText)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The keyboard and alphabetic run search alone, one pass with a queue against searching the
// whole text again after every run.
template <typename TSearch>
void SearchRuns(benchmark::State& state, const TSearch& search)
{
    const std::string& line = RandomLetters(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        std::string text = line;
        benchmark::DoNotOptimize(search(text, kKeyboardReference) +
                                 search(text, kAlphabetReference));
    }
}

void BM_RunSearchQueued(benchmark::State& state)
{
    SearchRuns(state, [](std::string& text, const TRunReference& reference) {
        TRunFinder finder(text, reference);
        std::string run;
        std::size_t count = 0;
        while (finder.FindNext(run) > 1) {
            ++count;
        }
        return count;
    });
}
BENCHMARK(BM_RunSearchQueued)
    ->RangeMultiplier(10)
    ->Range(10, 100000)
    ->Unit(benchmark::kMicrosecond);

void BM_RunSearchRescanning(benchmark::State& state)
{
    SearchRuns(state, [](std::string& text, const TRunReference& reference) {
        return RescanFindRuns(text, reference.GetText()).size();
    });
}
BENCHMARK(BM_RunSearchRescanning)
    ->RangeMultiplier(10)
    ->Range(10, 100000)
    ->Unit(benchmark::kMicrosecond);

// The same rating with the dictionary searched by a scan of the whole list that yields the
// processor after every entry, once per word found and once more.
void AnalyseLinear(benchmark::State& state, const std::vector<std::string>& pool)
{
    const TWordIndex& words = SharedWordIndex();
    const TWordFinder scan = [&words](std::string_view text) {
        return LinearFindDictionaryWord(text, words);
    };
    std::size_t next = 0;
    for (auto _ : state) {
        std::int32_t bits = 0;
        std::int32_t quality = 0;
        AnalysePassword(pool[next], scan, bits, quality, nullptr, {});
        benchmark::DoNotOptimize(bits);
        next = (next + 1) % pool.size();
    }
}

void BM_AnalyseLinearScanRandom(benchmark::State& state)
{
    AnalyseLinear(state, RandomPasswords(static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_AnalyseLinearScanRandom)->Arg(16)->Unit(benchmark::kMillisecond);

void BM_AnalyseLinearScanWords(benchmark::State& state)
{
    AnalyseLinear(state, WordPasswords());
}
BENCHMARK(BM_AnalyseLinearScanWords)->Unit(benchmark::kMillisecond);

// What a process would pay before its first rating if the index were not made at build time.
void BM_BuildWordIndex(benchmark::State& state)
{
    std::ifstream in(KESTRIX_WORD_LIST, std::ios::binary);
    const std::string list((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (auto _ : state) {
        const TWordIndex index(list);
        benchmark::DoNotOptimize(index.Count());
    }
}
BENCHMARK(BM_BuildWordIndex)->Unit(benchmark::kMillisecond);

#ifdef KESTRIX_HAVE_ZXCVBN
// The C port of zxcvbn rating the same passwords, without match details.
void Zxcvbn(benchmark::State& state, const std::vector<std::string>& pool)
{
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ZxcvbnMatch(pool[next].c_str(), nullptr, nullptr));
        next = (next + 1) % pool.size();
    }
}

void BM_ZxcvbnRandom(benchmark::State& state)
{
    Zxcvbn(state, RandomPasswords(static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_ZxcvbnRandom)->Arg(8)->Arg(16)->Arg(32)->Arg(100);

void BM_ZxcvbnWords(benchmark::State& state)
{
    Zxcvbn(state, WordPasswords());
}
BENCHMARK(BM_ZxcvbnWords);
#endif

}  // namespace
}  // namespace kestrix

BENCHMARK_MAIN();
