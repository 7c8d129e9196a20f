// Writes a synthetic breach corpus in the downloaded single file's form to standard output:
//   make-breach-corpus N SEED [HASH:COUNT]...
// N random SHA-1 values in ascending order with counts spread like a Zipf law (a count of at
// least k for one value in k), CR LF line ends, upper-case digits; the HASH:COUNT lines given
// are merged in at their places. The values come out ordered as they are drawn: the N are
// split over the 2^20 five-digit prefixes by conditional binomial draws (exactly a uniform
// sample's counts), and only the few values of one prefix are sorted at a time.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kBuckets = 1U << 20;
constexpr std::uint64_t kMaxCount = 50000000;

struct TLine
{
    std::array<std::uint64_t, 3> Words{};  // 64 + 64 + 32 bits of the hash
    std::uint64_t Count = 0;
};

char gBuffer[1 << 20];
std::size_t gUsed = 0;

void Emit(const TLine& line)
{
    if (gUsed + 64 > sizeof gBuffer) {
        std::fwrite(gBuffer, 1, gUsed, stdout);
        gUsed = 0;
    }
    static const char kDigits[] = "0123456789ABCDEF";
    for (int word = 0; word < 3; ++word) {
        const int nibbles = word < 2 ? 16 : 8;
        for (int nibble = nibbles - 1; nibble >= 0; --nibble) {
            gBuffer[gUsed++] = kDigits[(line.Words[word] >> (4 * nibble)) & 0xF];
        }
    }
    gUsed += static_cast<std::size_t>(std::snprintf(gBuffer + gUsed, 32, ":%llu\r\n",
                                                    static_cast<unsigned long long>(line.Count)));
}

TLine ParseKnown(const std::string& text)
{
    TLine line;
    for (int index = 0; index < 40; ++index) {
        const std::uint64_t value = std::stoull(text.substr(static_cast<std::size_t>(index), 1),
                                                nullptr, 16);
        line.Words[static_cast<std::size_t>(index / 16)] =
            line.Words[static_cast<std::size_t>(index / 16)] << 4 | value;
    }
    line.Count = std::stoull(text.substr(41));
    return line;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: make-breach-corpus N SEED [HASH:COUNT]...\n");
        return 2;
    }
    std::uint64_t left = std::stoull(argv[1]);
    std::mt19937_64 random(std::stoull(argv[2]));
    std::vector<TLine> known;
    for (int index = 3; index < argc; ++index) {
        known.push_back(ParseKnown(argv[index]));
    }
    std::sort(known.begin(), known.end(),
              [](const TLine& a, const TLine& b) { return a.Words < b.Words; });
    std::size_t nextKnown = 0;
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<TLine> bucket;
    for (std::uint32_t prefix = 0; prefix < kBuckets; ++prefix) {
        std::binomial_distribution<std::uint64_t> share(
            left, 1.0 / static_cast<double>(kBuckets - prefix));
        const std::uint64_t count = prefix + 1 == kBuckets ? left : share(random);
        left -= count;
        bucket.resize(count);
        for (TLine& line : bucket) {
            line.Words = {std::uint64_t{prefix} << 44 | (random() >> 20), random(),
                          random() >> 32};
            const double draw = 1.0 - unit(random);  // in (0, 1]
            line.Count = std::min<std::uint64_t>(kMaxCount, static_cast<std::uint64_t>(1 / draw));
        }
        std::sort(bucket.begin(), bucket.end(),
                  [](const TLine& a, const TLine& b) { return a.Words < b.Words; });
        for (const TLine& line : bucket) {
            while (nextKnown < known.size() && known[nextKnown].Words <= line.Words) {
                Emit(known[nextKnown++]);
            }
            Emit(line);
        }
    }
    while (nextKnown < known.size()) {
        Emit(known[nextKnown++]);
    }
    std::fwrite(gBuffer, 1, gUsed, stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
