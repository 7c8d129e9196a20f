// The check worker against the bare analyser on one line of a million random letters, as
// pasted on the check page:
//   - Analyser: AnalysePassword with the worker's issue list and a predicate that answers
//     false at once;
//   - Worker: from Request until the result has been handed to this (the user-interface)
//     thread, the worker's own abort predicate asked by the analyser throughout;
//   - IsStale: one asking of the worker's predicate while a million-character check runs.
// Each iteration alternates between two such lines, as the worker reports only a password
// other than its last. Run with
//   checkThreadBench --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
// and compare the medians of Analyser and Worker: the time reported is the whole process's
// processor time, so that the worker's thread counts and waits for a shared processor do not.

#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>

#include "engine/unitCheckThread.h"
#include "engine/unitPasswordAnalyser.h"
#include "engine/unitWordIndex.h"
#include "model/unitIssue.h"
#include "support/unitThreads.h"

namespace kestrix {
namespace {

constexpr std::size_t kLength = 1000000;
constexpr std::chrono::seconds kGiveUp(60);

double ProcessSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

const std::string& Letters(std::uint32_t seed)
{
    static std::string lines[2];
    std::string& line = lines[seed % 2];
    if (line.empty()) {
        std::mt19937 random(seed);
        std::uniform_int_distribution<int> pickLetter('a', 'z');
        for (std::size_t position = 0; position < kLength; ++position) {
            line += static_cast<char>(pickLetter(random));
        }
    }
    return line;
}

void Analyser(benchmark::State& state)
{
    const TWordIndex& words = SharedWordIndex();
    TIssueList issues;
    std::uint32_t turn = 0;
    for (auto _ : state) {
        const double started = ProcessSeconds();
        std::int32_t bits = 0;
        std::int32_t quality = 0;
        issues.Clear();
        AnalysePassword(Letters(turn++ % 2), &words, bits, quality, &issues, [] { return false; });
        benchmark::DoNotOptimize(bits);
        state.SetIterationTime(ProcessSeconds() - started);
    }
}
BENCHMARK(Analyser)->Unit(benchmark::kMillisecond)->UseManualTime();

void Worker(benchmark::State& state)
{
    static_cast<void>(
        SharedWordIndex());  // built before the clock runs, as the window's start-up does
    THandOff handOff;
    int reports = 0;
    TCheckThread worker(&handOff, [&](TCheckThread&, const std::string&, std::int32_t, std::int32_t,
                                      TIssueList&) { ++reports; });
    std::uint32_t turn = 0;
    for (auto _ : state) {
        const double started = ProcessSeconds();
        const int expected = reports + 1;
        worker.Request(Letters(turn++ % 2));
        if (!handOff.ServeUntil([&] { return reports == expected; }, kGiveUp)) {
            state.SkipWithError("no report");
            break;
        }
        state.SetIterationTime(ProcessSeconds() - started);
    }
}
BENCHMARK(Worker)->Unit(benchmark::kMillisecond)->UseManualTime();

// The predicate asked by a check in progress: the same request throughout.
void IsStale(benchmark::State& state)
{
    THandOff handOff;
    std::atomic<bool> started{false};
    std::atomic<bool> release{false};
    TCheckThread worker(
        &handOff, {},
        [&](std::string_view, std::int32_t&, std::int32_t&, TIssueList*, const TAbortPredicate&) {
            started = true;
            while (!release) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return false;
        });
    worker.Request(Letters(0));
    while (!started) {
        std::this_thread::yield();
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(worker.IsStale());
    }
    release = true;
}
BENCHMARK(IsStale);

}  // namespace
}  // namespace kestrix

BENCHMARK_MAIN();
