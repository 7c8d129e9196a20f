#include "engine/unitBreachFilter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#include "engine/unitBreachCorpus.h"
#include "model/unitCRC32.h"
#include "support/unitSafeFiles.h"

namespace kestrix {

// A binary fuse filter as Graf and Lemire published it ("Binary Fuse Filters: Fast and Smaller
// Than Xor Filters", 2022): every key has three slots in three consecutive segments, and the
// fingerprints of the slots XOR to the key's fingerprint. Built by peeling: a slot that only
// one key still uses decides that key last.

namespace {

constexpr std::array<char, kBreachFilterMagicSize> kMagic = {'K', 'X', 'B', 'R',
                                                             'E', 'A', 'C', 'H'};
constexpr std::uint32_t kVersion = 1;
constexpr std::uint32_t kFingerprintBits = 16;
constexpr std::uint32_t kArity = 3;
constexpr std::size_t kHeaderSize = 64;
// Peeling fails for a seed with a small probability; another seed starts again.
constexpr int kMaxAttempts = 100;
constexpr std::uint64_t kMaxArrayLength = std::uint64_t{1} << 40;

// Header fields, little-endian, at these offsets; the CRC-32 covers the bytes before it.
enum THeaderOffset : std::size_t
{
    kOffsetVersion = 8,
    kOffsetFingerprintBits = 12,
    kOffsetSeed = 16,
    kOffsetEntries = 24,
    kOffsetSegmentLength = 32,
    kOffsetSegmentCountLength = 40,
    kOffsetArrayLength = 48,
    kOffsetArity = 56,
    kOffsetChecksum = 60,
};

struct TLayout
{
    std::uint64_t Seed = 0;
    std::uint64_t SegmentLength = 0;
    std::uint64_t SegmentCountLength = 0;
    std::uint64_t ArrayLength = 0;
};

__extension__ using TUint128 = unsigned __int128;

std::uint64_t Mix(std::uint64_t key) noexcept
{
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdULL;
    key ^= key >> 33;
    key *= 0xc4ceb9fe1a85ec53ULL;
    key ^= key >> 33;
    return key;
}

std::uint16_t Fingerprint(std::uint64_t hash) noexcept
{
    return static_cast<std::uint16_t>(hash ^ (hash >> 32));
}

std::array<std::uint64_t, 3> Slots(std::uint64_t hash, const TLayout& layout) noexcept
{
    const auto first =
        static_cast<std::uint64_t>((static_cast<TUint128>(hash) * layout.SegmentCountLength) >> 64);
    const std::uint64_t mask = layout.SegmentLength - 1;
    return {first, (first + layout.SegmentLength) ^ ((hash >> 18) & mask),
            (first + 2 * layout.SegmentLength) ^ (hash & mask)};
}

// Segments grow with the number of keys, and small sets need more room per key to peel.
TLayout LayoutFor(std::uint64_t entries)
{
    const double size = static_cast<double>(std::max<std::uint64_t>(entries, 2));
    TLayout layout;
    const int segmentBits = static_cast<int>(std::floor(std::log(size) / std::log(3.33) + 2.25));
    layout.SegmentLength = std::uint64_t{1} << std::min(segmentBits, 18);
    const double sizeFactor = std::max(1.125, 0.875 + 0.25 * std::log(1e6) / std::log(size));
    const auto capacity = static_cast<std::uint64_t>(std::round(size * sizeFactor));
    const std::uint64_t segments = (capacity + layout.SegmentLength - 1) / layout.SegmentLength;
    const std::uint64_t segmentCount = segments > kArity - 1 ? segments - (kArity - 1) : 1;
    layout.SegmentCountLength = segmentCount * layout.SegmentLength;
    layout.ArrayLength = (segmentCount + kArity - 1) * layout.SegmentLength;
    return layout;
}

std::uint64_t NextSeed(std::uint64_t& state) noexcept
{
    std::uint64_t value = state += 0x9e3779b97f4a7c15ULL;
    value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ULL;
    value = (value ^ (value >> 27)) * 0x94d049bb133111ebULL;
    return value ^ (value >> 31);
}

// Peels hashes (distinct, in ascending order, so that the slots are visited in order); on
// success hashes holds them in the order peeled and found the place of each one's own slot.
bool Peel(std::vector<std::uint64_t>& hashes, std::vector<std::uint8_t>& found,
          const TLayout& layout)
{
    // Per slot: the number of keys using it times four, XOR the places (0 to 2) they use it
    // at; and the XOR of their hashes. A slot with one key left names that key.
    std::vector<std::uint8_t> counts(layout.ArrayLength);
    std::vector<std::uint64_t> xors(layout.ArrayLength);
    bool overflow = false;
    for (const std::uint64_t hash : hashes) {
        const std::array<std::uint64_t, 3> slots = Slots(hash, layout);
        for (std::uint8_t place = 0; place < kArity; ++place) {
            std::uint8_t& count = counts[slots[place]];
            count = static_cast<std::uint8_t>((count + 4) ^ place);
            overflow |= count < 4;
            xors[slots[place]] ^= hash;
        }
    }
    if (overflow) {
        return false;
    }
    std::vector<std::uint32_t> alone(layout.ArrayLength);
    std::size_t queued = 0;
    for (std::uint64_t slot = 0; slot < layout.ArrayLength; ++slot) {
        alone[queued] = static_cast<std::uint32_t>(slot);
        queued += (counts[slot] >> 2) == 1;
    }
    found.resize(hashes.size());
    std::size_t peeled = 0;
    while (queued > 0) {
        const std::uint32_t slot = alone[--queued];
        if ((counts[slot] >> 2) != 1) {
            continue;
        }
        const std::uint64_t hash = xors[slot];
        const auto place = static_cast<std::uint8_t>(counts[slot] & 3);
        hashes[peeled] = hash;
        found[peeled] = place;
        ++peeled;
        const std::array<std::uint64_t, 3> slots = Slots(hash, layout);
        for (std::uint8_t step = 1; step < kArity; ++step) {
            const auto otherPlace = static_cast<std::uint8_t>((place + step) % kArity);
            const std::uint64_t other = slots[otherPlace];
            alone[queued] = static_cast<std::uint32_t>(other);
            queued += (counts[other] >> 2) == 2;
            counts[other] = static_cast<std::uint8_t>((counts[other] - 4) ^ otherPlace);
            xors[other] ^= hash;
        }
    }
    return peeled == hashes.size();
}

template <typename TValue>
void Put(std::string& bytes, std::size_t offset, TValue value)
{
    for (std::size_t index = 0; index < sizeof value; ++index) {
        bytes[offset + index] = static_cast<char>((value >> (8 * index)) & 0xFF);
    }
}

template <typename TValue>
TValue Get(const char* bytes) noexcept
{
    TValue value = 0;
    for (std::size_t index = sizeof value; index-- > 0;) {
        value = static_cast<TValue>(value << 8 | static_cast<unsigned char>(bytes[index]));
    }
    return value;
}

class TBreachFilter final : public TBreachList
{
public:
    TBreachFilter(TReadDescriptor file, const std::string& path)
        : Mapping(std::move(file), "the breach filter", path, TMappedAccess::Random)
    {
        const std::string_view bytes = Mapping.Bytes();
        const std::string subject = "The breach filter " + path;
        if (bytes.size() < kHeaderSize) {
            throw TBreachListError(subject + " is truncated.");
        }
        if (Get<std::uint32_t>(bytes.data() + kOffsetVersion) != kVersion) {
            throw TBreachListError(subject + " was made by another version of Kestrix.");
        }
        Layout.Seed = Get<std::uint64_t>(bytes.data() + kOffsetSeed);
        Layout.SegmentLength = Get<std::uint64_t>(bytes.data() + kOffsetSegmentLength);
        Layout.SegmentCountLength = Get<std::uint64_t>(bytes.data() + kOffsetSegmentCountLength);
        Layout.ArrayLength = Get<std::uint64_t>(bytes.data() + kOffsetArrayLength);
        const bool sound =
            Get<std::uint32_t>(bytes.data() + kOffsetChecksum) ==
                CalcCRC32(bytes.data(), kOffsetChecksum) &&
            Get<std::uint32_t>(bytes.data() + kOffsetFingerprintBits) == kFingerprintBits &&
            Get<std::uint32_t>(bytes.data() + kOffsetArity) == kArity &&
            std::has_single_bit(Layout.SegmentLength) && Layout.ArrayLength < kMaxArrayLength &&
            Layout.SegmentCountLength % Layout.SegmentLength == 0 &&
            Layout.SegmentCountLength > 0 &&
            Layout.ArrayLength == Layout.SegmentCountLength + 2 * Layout.SegmentLength;
        if (!sound) {
            throw TBreachListError(subject + " is damaged.");
        }
        const std::uint64_t expected = kHeaderSize + 2 * Layout.ArrayLength;
        if (bytes.size() != expected) {
            throw TBreachListError(subject +
                                   (bytes.size() < expected ? " is truncated." : " is damaged."));
        }
        Fingerprints = bytes.data() + kHeaderSize;
    }

    std::optional<TLeak> Find(const TSha1Digest& hash) const override
    {
        const std::uint64_t mixed = Mix(LeadingKey(hash) + Layout.Seed);
        const std::array<std::uint64_t, 3> slots = Slots(mixed, Layout);
        const auto combined = static_cast<std::uint16_t>(
            Fingerprint(mixed) ^ Get<std::uint16_t>(Fingerprints + 2 * slots[0]) ^
            Get<std::uint16_t>(Fingerprints + 2 * slots[1]) ^
            Get<std::uint16_t>(Fingerprints + 2 * slots[2]));
        if (combined != 0) {
            return std::nullopt;
        }
        return TLeak{TLeakSource::Filter, std::nullopt, {}};
    }

private:
    const TMappedFile Mapping;
    TLayout Layout;
    const char* Fingerprints = nullptr;
};

}  // namespace

bool IsBreachFilter(std::string_view leading) noexcept
{
    return leading.size() >= kMagic.size() &&
           std::equal(kMagic.begin(), kMagic.end(), leading.begin());
}

std::unique_ptr<TBreachList> OpenBreachFilter(TReadDescriptor file, const std::string& path)
{
    return std::make_unique<TBreachFilter>(std::move(file), path);
}

void WriteBreachFilter(std::vector<std::uint64_t>& keys, const std::string& target)
{
    // The same corpus gives the same file: the seeds come from a fixed sequence.
    std::uint64_t seedState = 0x4b65737472697842ULL;
    std::vector<std::uint8_t> found;
    TLayout layout;
    bool peeled = false;
    for (int attempt = 0; attempt < kMaxAttempts && !peeled; ++attempt) {
        layout.Seed = NextSeed(seedState);
        std::vector<std::uint64_t> hashes(keys.size());
        std::transform(keys.begin(), keys.end(), hashes.begin(),
                       [&layout](std::uint64_t key) { return Mix(key + layout.Seed); });
        std::sort(hashes.begin(), hashes.end());
        // Equal hashes are equal keys (the mix is a bijection): a hash seen in two breaches'
        // lists, or two hashes that share their first 64 bits, is one entry.
        hashes.erase(std::unique(hashes.begin(), hashes.end()), hashes.end());
        const TLayout shape = LayoutFor(hashes.size());
        layout.SegmentLength = shape.SegmentLength;
        layout.SegmentCountLength = shape.SegmentCountLength;
        layout.ArrayLength = shape.ArrayLength;
        peeled = Peel(hashes, found, layout);
        if (peeled) {
            keys.swap(hashes);  // the hashes in the order peeled
        }
    }
    if (!peeled) {
        throw TBreachListError("Cannot build the breach filter " + target +
                               ": the entries would not fit a filter.");
    }
    std::string bytes(kHeaderSize + 2 * layout.ArrayLength, '\0');
    std::vector<std::uint16_t> fingerprints(layout.ArrayLength);
    for (std::size_t index = keys.size(); index-- > 0;) {
        const std::uint64_t hash = keys[index];
        const std::array<std::uint64_t, 3> slots = Slots(hash, layout);
        const std::uint8_t place = found[index];
        fingerprints[slots[place]] =
            static_cast<std::uint16_t>(Fingerprint(hash) ^ fingerprints[slots[(place + 1) % 3]] ^
                                       fingerprints[slots[(place + 2) % 3]]);
    }
    for (std::size_t index = 0; index < fingerprints.size(); ++index) {
        Put(bytes, kHeaderSize + 2 * index, fingerprints[index]);
    }
    std::copy(kMagic.begin(), kMagic.end(), bytes.begin());
    Put(bytes, kOffsetVersion, kVersion);
    Put(bytes, kOffsetFingerprintBits, kFingerprintBits);
    Put(bytes, kOffsetSeed, layout.Seed);
    Put(bytes, kOffsetEntries, static_cast<std::uint64_t>(keys.size()));
    Put(bytes, kOffsetSegmentLength, layout.SegmentLength);
    Put(bytes, kOffsetSegmentCountLength, layout.SegmentCountLength);
    Put(bytes, kOffsetArrayLength, layout.ArrayLength);
    Put(bytes, kOffsetArity, kArity);
    Put(bytes, kOffsetChecksum, CalcCRC32(bytes.data(), kOffsetChecksum));
    try {
        ReplaceFile(target, bytes, TFileAccess::KeepExisting);
    } catch (const TSafeFileError& error) {
        throw TBreachListError("Cannot write the breach filter " + target + ": " + error.what());
    }
}

}  // namespace kestrix
