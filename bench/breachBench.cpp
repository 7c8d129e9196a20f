// Lookups in a breach corpus of the downloaded single file's form: ours beside a plain binary
// search and a linear scan of the whole file, warm and cold, and the filter built from it.
//   breachBench --corpus FILE --filter FILE [benchmark options]
// Cold lookups drop the corpus's pages from the page cache first (posix_fadvise DONTNEED on
// the file, which leaves other files' pages alone) and count the pages the lookup read in
// with mincore on a mapping of the file that is never touched.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/unitBreachList.h"

namespace {

using namespace kestrix;

std::string gCorpus;
std::string gFilter;

// The corpus mapped as a plain search tool would map it.
class TCorpusMap
{
public:
    explicit TCorpusMap(const std::string& path) : File(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
    {
        struct stat status
        {
        };
        if (File < 0 || ::fstat(File, &status) != 0) {
            throw std::runtime_error("Cannot open " + path);
        }
        Size = static_cast<std::size_t>(status.st_size);
        Data = static_cast<const char*>(::mmap(nullptr, Size, PROT_READ, MAP_SHARED, File, 0));
        ::madvise(const_cast<char*>(Data), Size, MADV_RANDOM);
    }
    ~TCorpusMap()
    {
        ::munmap(const_cast<char*>(Data), Size);
        ::close(File);
    }
    TCorpusMap(const TCorpusMap&) = delete;
    TCorpusMap& operator=(const TCorpusMap&) = delete;

    [[nodiscard]] std::string_view Text() const { return {Data, Size}; }
    // Drops the file's pages from the page cache; pages mapped in elsewhere would stay, so
    // this mapping lets go of them first.
    void DropCache() const
    {
        ::madvise(const_cast<char*>(Data), Size, MADV_DONTNEED);
        ::posix_fadvise(File, 0, 0, POSIX_FADV_DONTNEED);
    }
    // Pages of the file in the page cache, seen through this mapping without touching it.
    [[nodiscard]] std::size_t ResidentPages() const
    {
        const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        std::vector<unsigned char> resident((Size + page - 1) / page);
        ::mincore(const_cast<char*>(Data), Size, resident.data());
        std::size_t count = 0;
        for (const unsigned char flags : resident) {
            count += flags & 1;
        }
        return count;
    }

private:
    int File;
    std::size_t Size = 0;
    const char* Data = nullptr;
};

TCorpusMap& Corpus()
{
    static TCorpusMap corpus(gCorpus);
    return corpus;
}

int Nibble(char digit)
{
    return digit <= '9' ? digit - '0' : (digit | 0x20) - 'a' + 10;
}

TSha1Digest ParseHash(const char* digits)
{
    TSha1Digest hash{};
    for (std::size_t index = 0; index < hash.size(); ++index) {
        hash[index] = static_cast<std::uint8_t>(Nibble(digits[2 * index]) << 4 |
                                                Nibble(digits[2 * index + 1]));
    }
    return hash;
}

// Fixed-seed hashes: every other one taken from a line of the corpus, the rest random (absent).
std::vector<TSha1Digest> Probes(std::size_t number, std::uint64_t seed)
{
    const std::string_view text = Corpus().Text();
    std::mt19937_64 random(seed);
    std::vector<TSha1Digest> probes;
    for (std::size_t index = 0; index < number; ++index) {
        TSha1Digest hash{};
        if (index % 2 == 0) {
            std::size_t position = random() % text.size();
            while (position > 0 && text[position - 1] != '\n') {
                --position;
            }
            hash = ParseHash(text.data() + position);
        } else {
            for (std::uint8_t& byte : hash) {
                byte = static_cast<std::uint8_t>(random());
            }
        }
        probes.push_back(hash);
    }
    return probes;
}

int CompareLine(const char* digits, const TSha1Digest& hash)
{
    for (std::size_t index = 0; index < 40; ++index) {
        const int value = Nibble(digits[index]);
        const int wanted = index % 2 == 0 ? hash[index / 2] >> 4 : hash[index / 2] & 0xF;
        if (value != wanted) {
            return value < wanted ? -1 : 1;
        }
    }
    return 0;
}

// A plain binary search over the bytes: halve, step back to the line start, compare.
bool BinarySearch(std::string_view text, const TSha1Digest& hash)
{
    std::size_t low = 0;
    std::size_t high = text.size();
    while (low < high) {
        std::size_t start = low + (high - low) / 2;
        while (start > low && text[start - 1] != '\n') {
            --start;
        }
        const char* line = text.data() + start;
        const int order = CompareLine(line, hash);
        if (order == 0) {
            return true;
        }
        if (order < 0) {
            const void* end = std::memchr(line, '\n', text.size() - start);
            low = end == nullptr
                      ? text.size()
                      : static_cast<std::size_t>(static_cast<const char*>(end) - text.data()) + 1;
        } else {
            high = start;
        }
    }
    return false;
}

// Every line compared in turn, as a tool that reads the file through does.
bool LinearScan(std::string_view text, const TSha1Digest& hash)
{
    for (std::size_t start = 0; start < text.size();) {
        if (CompareLine(text.data() + start, hash) == 0) {
            return true;
        }
        const void* end = std::memchr(text.data() + start, '\n', text.size() - start);
        if (end == nullptr) {
            break;
        }
        start = static_cast<std::size_t>(static_cast<const char*>(end) - text.data()) + 1;
    }
    return false;
}

void BM_CorpusLookupWarm(benchmark::State& state)
{
    const std::unique_ptr<TBreachList> list = OpenBreachList(gCorpus);
    const std::vector<TSha1Digest> probes = Probes(1 << 16, 1);
    for (const TSha1Digest& hash : probes) {
        benchmark::DoNotOptimize(list->Find(hash));  // warms the pages the runs will read
    }
    std::size_t index = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(list->Find(probes[index++ % probes.size()]));
    }
}
BENCHMARK(BM_CorpusLookupWarm);

void BM_BinarySearchWarm(benchmark::State& state)
{
    const std::vector<TSha1Digest> probes = Probes(1 << 16, 1);
    for (const TSha1Digest& hash : probes) {
        benchmark::DoNotOptimize(BinarySearch(Corpus().Text(), hash));
    }
    std::size_t index = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(BinarySearch(Corpus().Text(), probes[index++ % probes.size()]));
    }
}
BENCHMARK(BM_BinarySearchWarm);

// A hash that is not in the corpus: the scan reads every line.
void BM_LinearScanWarm(benchmark::State& state)
{
    const TSha1Digest absent = Probes(2, 3)[1];
    for (auto _ : state) {
        benchmark::DoNotOptimize(LinearScan(Corpus().Text(), absent));
    }
}
BENCHMARK(BM_LinearScanWarm)->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_LinearScanCold(benchmark::State& state)
{
    const TSha1Digest absent = Probes(2, 3)[1];
    for (auto _ : state) {
        state.PauseTiming();
        Corpus().DropCache();
        state.ResumeTiming();
        benchmark::DoNotOptimize(LinearScan(Corpus().Text(), absent));
    }
}
BENCHMARK(BM_LinearScanCold)->Iterations(2)->Unit(benchmark::kMillisecond);

// One lookup after the corpus left the page cache; counts the pages read in for it.
template <bool kOurs>
void ColdLookups(benchmark::State& state)
{
    const std::vector<TSha1Digest> probes =
        Probes(static_cast<std::size_t>(state.max_iterations), 2);
    std::size_t index = 0;
    std::size_t pages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Corpus().DropCache();
        std::unique_ptr<TBreachList> list;
        if constexpr (kOurs) {
            list = OpenBreachList(gCorpus);  // reads the first and the last page
        }
        const std::size_t before = Corpus().ResidentPages();
        state.ResumeTiming();
        if constexpr (kOurs) {
            benchmark::DoNotOptimize(list->Find(probes[index++]));
        } else {
            benchmark::DoNotOptimize(BinarySearch(Corpus().Text(), probes[index++]));
        }
        state.PauseTiming();
        pages += Corpus().ResidentPages() - before;
        list.reset();
        state.ResumeTiming();
    }
    state.counters["pages_read"] =
        benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kAvgIterations);
}

void BM_CorpusLookupCold(benchmark::State& state)
{
    ColdLookups<true>(state);
}
BENCHMARK(BM_CorpusLookupCold)->Iterations(200)->Unit(benchmark::kMicrosecond);

void BM_BinarySearchCold(benchmark::State& state)
{
    ColdLookups<false>(state);
}
BENCHMARK(BM_BinarySearchCold)->Iterations(200)->Unit(benchmark::kMicrosecond);

void BM_FilterLookupWarm(benchmark::State& state)
{
    const std::unique_ptr<TBreachList> list = OpenBreachList(gFilter);
    const std::vector<TSha1Digest> probes = Probes(1 << 16, 1);
    for (const TSha1Digest& hash : probes) {
        benchmark::DoNotOptimize(list->Find(hash));
    }
    std::size_t index = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(list->Find(probes[index++ % probes.size()]));
    }
}
BENCHMARK(BM_FilterLookupWarm);

// Ten million random hashes, none of them in the corpus but with a chance of 2^-160 each.
void BM_FilterFalsePositives(benchmark::State& state)
{
    const std::unique_ptr<TBreachList> list = OpenBreachList(gFilter);
    constexpr std::size_t kAbsent = 10000000;
    std::size_t found = 0;
    for (auto _ : state) {
        std::mt19937_64 random(4);
        for (std::size_t index = 0; index < kAbsent; ++index) {
            TSha1Digest hash{};
            for (std::uint8_t& byte : hash) {
                byte = static_cast<std::uint8_t>(random());
            }
            found += list->Find(hash).has_value();
        }
    }
    state.counters["false_positives"] = static_cast<double>(found);
    state.counters["one_in"] = static_cast<double>(kAbsent) / static_cast<double>(found);
}
BENCHMARK(BM_FilterFalsePositives)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    std::vector<char*> rest;
    for (int index = 0; index < argc; ++index) {
        const std::string_view argument = argv[index];
        if ((argument == "--corpus" || argument == "--filter") && index + 1 < argc) {
            (argument == "--corpus" ? gCorpus : gFilter) = argv[++index];
        } else {
            rest.push_back(argv[index]);
        }
    }
    if (gCorpus.empty() || gFilter.empty()) {
        std::fprintf(stderr, "usage: breachBench --corpus FILE --filter FILE [options]\n");
        return 2;
    }
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
