#include <atomic>
#include <cstdint>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/unitCharSets.h"
#include "engine/unitEntropy.h"
#include "engine/unitGenerateThread.h"
#include "engine/unitPasswordComposer.h"
#include "engine/unitWordIndex.h"
#include "support/unitCounter.h"
#include "support/unitThreads.h"

namespace kestrix {
namespace {

class TStepPointer final : public TPointerSource
{
public:
    TPointerPosition GetPosition() override { return Position; }
    TPointerPosition Position;
};

// One pass of the composer (a one-character password always takes exactly one), with the
// pool's write position at 0 or at 124, the most pool bytes a pass hashes.
void BM_ComposePasswordPass(benchmark::State& state)
{
    TStepPointer pointer;
    TMonotonicCounter counter;
    TEntropyCollector collector(pointer, counter, false);
    for (std::int64_t i = 0; i < state.range(0) * 8; ++i) {
        pointer.Position.X += 1;
        (void)collector.Thread().SamplePass();
    }
    const std::string allowed = NormalizeChars(kDefaultAllowedChars);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ComposePassword(1, allowed, false));
    }
    state.counters["position"] = collector.Thread().GetPosition();
}
BENCHMARK(BM_ComposePasswordPass)->Arg(0)->Arg(31);

// A pick from sets of 2, 10, 26, 95 and 200 characters: the fewer characters, the more often
// no digest byte names one and the digest is hashed again (a set of 2 about 2.7 times a pick,
// of 10 about 0.25 times).
void BM_ComposePasswordPick(benchmark::State& state)
{
    TNoPointerSource pointer;
    TMonotonicCounter counter;
    TEntropyCollector collector(pointer, counter, false);
    std::string allowed;
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        allowed += static_cast<char>(33 + i);
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(ComposePassword(1, allowed, false));
    }
}
BENCHMARK(BM_ComposePasswordPick)->Arg(2)->Arg(10)->Arg(26)->Arg(95)->Arg(200);

// A whole batch of 1000 rated passwords through the worker, as the window runs it (second
// argument 1: every password handed to this thread, which waits for it) and as kestrix-cli
// does (0: the worker delivers on its own thread); the first argument is the length.
void BM_GenerateBatch(benchmark::State& state)
{
    TNoPointerSource pointer;
    TMonotonicCounter counter;
    TEntropyCollector collector(pointer, counter);
    (void)SharedWordIndex();
    THandOff handOff;
    const bool handedOver = state.range(1) != 0;
    TGenerateThread worker(handedOver ? &handOff : nullptr);
    std::atomic<int> finishes = 0;
    std::int64_t delivered = 0;
    worker.OnPassword = [&](TGenerateThread&, const std::string& password, std::int32_t bits,
                            std::int32_t) {
        benchmark::DoNotOptimize(password.data());
        benchmark::DoNotOptimize(bits);
        ++delivered;
    };
    worker.OnFinish = [&finishes, &handOff] {
        ++finishes;
        handOff.Notify();
    };
    const auto length = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        const int target = finishes + 1;
        worker.Start(length, 1000, kDefaultAllowedChars, false);
        handOff.ServeUntil([&] { return finishes >= target; });
    }
    state.counters["passwords"] = static_cast<double>(delivered);
}
BENCHMARK(BM_GenerateBatch)
    ->ArgNames({"length", "handedOver"})
    ->ArgsProduct({{8, 16, 100}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace kestrix

BENCHMARK_MAIN();
