#include "engine/unitBreachFilter.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <span>
#include <utility>

#include "engine/unitBreachCorpus.h"
#include "engine/unitPositionedReads.h"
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
// 1 held one filter for the whole corpus, which took about 32 bytes an entry to build.
constexpr std::uint32_t kVersion = 2;
constexpr std::uint32_t kFingerprintBits = 16;
constexpr std::uint32_t kArity = 3;
// About this many entries a partition: enough that the filter keeps its 2.25 bytes an entry,
// few enough that building one takes some 140 MB.
constexpr std::uint64_t kPartitionEntries = std::uint64_t{1} << 22;
constexpr std::uint32_t kMaxPartitionBits = 16;
// Peeling fails for a seed with a small probability; another seed starts again.
constexpr int kMaxAttempts = 100;
constexpr std::uint64_t kMaxSegmentLength = std::uint64_t{1} << 18;
constexpr std::uint64_t kMaxArrayLength = std::uint64_t{1} << 40;

// Header fields, little-endian, at these offsets; then a table of one entry per partition,
// in the order of the keys' leading bits, then each partition's fingerprints in that order.
// The CRC-32 covers the header before it and the whole table.
enum THeaderOffset : std::size_t
{
    kOffsetVersion = 8,
    kOffsetFingerprintBits = 12,
    kOffsetArity = 16,
    kOffsetPartitionBits = 20,
    kOffsetEntries = 24,
    kOffsetChecksum = 32,
    kHeaderSize = 40,
};

// A partition's table entry: its seed and shape, little-endian; all but the seed are 0 for a
// partition without keys.
enum TPartitionOffset : std::size_t
{
    kOffsetSeed = 0,
    kOffsetSegmentLength = 8,
    kOffsetSegmentCountLength = 16,
    kOffsetArrayLength = 24,
    kPartitionEntrySize = 32,
};

struct TLayout
{
    std::uint64_t Seed = 0;
    std::uint64_t SegmentLength = 0;
    std::uint64_t SegmentCountLength = 0;
    std::uint64_t ArrayLength = 0;
};

std::uint32_t PartitionBitsFor(std::uint64_t expectedEntries) noexcept
{
    std::uint32_t bits = 0;
    while (bits < kMaxPartitionBits && (expectedEntries >> bits) > kPartitionEntries) {
        ++bits;
    }
    return bits;
}

std::uint64_t PartitionOf(std::uint64_t key, std::uint32_t partitionBits) noexcept
{
    return partitionBits == 0 ? 0 : key >> (64 - partitionBits);
}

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

// Builds the filter of a partition's keys and appends its fingerprints to bytes; entries
// grows by the distinct keys. Throws TBreachListError naming target.
TLayout PeelPartition(const std::vector<std::uint64_t>& keys, std::uint64_t& seedState,
                      std::string& bytes, std::uint64_t& entries, const std::string& target)
{
    std::vector<std::uint8_t> found;
    std::vector<std::uint64_t> hashes;
    TLayout layout;
    bool peeled = false;
    for (int attempt = 0; attempt < kMaxAttempts && !peeled; ++attempt) {
        layout.Seed = NextSeed(seedState);
        hashes.resize(keys.size());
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
    }
    if (!peeled) {
        throw TBreachListError("Cannot build the breach filter " + target +
                               ": the entries would not fit a filter.");
    }
    entries += hashes.size();
    std::vector<std::uint16_t> fingerprints(layout.ArrayLength);
    for (std::size_t index = hashes.size(); index-- > 0;) {
        const std::uint64_t hash = hashes[index];
        const std::array<std::uint64_t, 3> slots = Slots(hash, layout);
        const std::uint8_t place = found[index];
        fingerprints[slots[place]] =
            static_cast<std::uint16_t>(Fingerprint(hash) ^ fingerprints[slots[(place + 1) % 3]] ^
                                       fingerprints[slots[(place + 2) % 3]]);
    }
    const std::size_t start = bytes.size();
    bytes.resize(start + 2 * fingerprints.size());
    for (std::size_t index = 0; index < fingerprints.size(); ++index) {
        Put(bytes, start + 2 * index, fingerprints[index]);
    }
    return layout;
}

// A partition's filter as laid out in a file.
struct TPartition
{
    TLayout Layout;
    std::uint64_t Fingerprints = 0;  // where they start in the file
};

TLayout ReadLayout(const char* entry) noexcept
{
    TLayout layout;
    layout.Seed = Get<std::uint64_t>(entry + kOffsetSeed);
    layout.SegmentLength = Get<std::uint64_t>(entry + kOffsetSegmentLength);
    layout.SegmentCountLength = Get<std::uint64_t>(entry + kOffsetSegmentCountLength);
    layout.ArrayLength = Get<std::uint64_t>(entry + kOffsetArrayLength);
    return layout;
}

bool IsSound(const TLayout& layout) noexcept
{
    if (layout.ArrayLength == 0) {
        return layout.SegmentLength == 0 && layout.SegmentCountLength == 0;
    }
    return std::has_single_bit(layout.SegmentLength) && layout.SegmentLength <= kMaxSegmentLength &&
           layout.ArrayLength < kMaxArrayLength &&
           layout.SegmentCountLength % layout.SegmentLength == 0 && layout.SegmentCountLength > 0 &&
           layout.ArrayLength == layout.SegmentCountLength + 2 * layout.SegmentLength;
}

class TBreachFilter final : public TBreachList
{
public:
    TBreachFilter(TReadDescriptor file, const std::string& path)
        : Path(path),
          Subject("The breach filter " + path),
          Mapping(std::move(file), "the breach filter", path)
    {
        const std::string_view bytes = Mapping.Bytes();
        const std::string& subject = Subject;
        if (bytes.size() < kHeaderSize) {
            throw TBreachListError(subject + " is truncated.");
        }
        if (Get<std::uint32_t>(bytes.data() + kOffsetVersion) != kVersion) {
            throw TBreachListError(subject + " was made by another version of Kestrix.");
        }
        PartitionBits = Get<std::uint32_t>(bytes.data() + kOffsetPartitionBits);
        if (Get<std::uint32_t>(bytes.data() + kOffsetFingerprintBits) != kFingerprintBits ||
            Get<std::uint32_t>(bytes.data() + kOffsetArity) != kArity ||
            PartitionBits > kMaxPartitionBits) {
            throw TBreachListError(subject + " is damaged.");
        }
        const std::size_t tableEnd =
            kHeaderSize + (std::size_t{1} << PartitionBits) * kPartitionEntrySize;
        if (bytes.size() < tableEnd) {
            throw TBreachListError(subject + " is truncated.");
        }
        std::uint32_t checksum = CalcCRC32(bytes.data(), kOffsetChecksum);
        checksum = CalcCRC32(bytes.data() + kHeaderSize, tableEnd - kHeaderSize, checksum);
        if (Get<std::uint32_t>(bytes.data() + kOffsetChecksum) != checksum) {
            throw TBreachListError(subject + " is damaged.");
        }
        Partitions.resize(std::size_t{1} << PartitionBits);
        std::uint64_t end = tableEnd;
        for (std::size_t index = 0; index < Partitions.size(); ++index) {
            TPartition& partition = Partitions[index];
            partition.Layout = ReadLayout(bytes.data() + kHeaderSize + index * kPartitionEntrySize);
            if (!IsSound(partition.Layout)) {
                throw TBreachListError(subject + " is damaged.");
            }
            partition.Fingerprints = end;
            end += 2 * partition.Layout.ArrayLength;
        }
        if (bytes.size() != end) {
            throw TBreachListError(subject +
                                   (bytes.size() < end ? " is truncated." : " is damaged."));
        }
    }

    // Read rather than through the mapping: a filter cut short by another program while the
    // window holds it open is told, where a page of the mapping no longer there would end the
    // program.
    std::optional<TLeak> Find(const TSha1Digest& hash) const override
    {
        return LookUp(hash, [this](std::uint64_t offset) {
            char slot[2] = {};
            TPositionedRead read{offset, sizeof slot, slot, 0};
            TPositionedReads oneByOne(false);
            if (const int error = oneByOne.ReadAll(Mapping.Descriptor(), {&read, 1}); error != 0) {
                throw TBreachListError("Cannot read the breach filter " + Path + ": " +
                                       std::strerror(error));
            }
            if (read.Done != read.Length) {
                throw CutShort();
            }
            return Get<std::uint16_t>(slot);
        });
    }

    // Through the mapping: reading each hash's slots costs several times as much. A filter cut
    // short before the batch is told; one cut short during it still ends the program.
    void FindEach(std::span<const TSha1Digest> hashes,
                  std::span<std::optional<TLeak>> found) const override
    {
        struct stat status
        {
        };
        if (::fstat(Mapping.Descriptor(), &status) != 0) {
            throw TBreachListError("Cannot read the breach filter " + Path + ": " +
                                   std::strerror(errno));
        }
        if (static_cast<std::uint64_t>(status.st_size) < Mapping.Bytes().size()) {
            throw CutShort();
        }
        const char* const bytes = Mapping.Bytes().data();
        for (std::size_t index = 0; index < hashes.size(); ++index) {
            found[index] = LookUp(hashes[index], [bytes](std::uint64_t offset) {
                return Get<std::uint16_t>(bytes + offset);
            });
        }
    }

private:
    // The answer for hash, its three fingerprints read by slotAt (their place in the file).
    template <typename TSlotAt>
    std::optional<TLeak> LookUp(const TSha1Digest& hash, TSlotAt&& slotAt) const
    {
        const std::uint64_t key = LeadingKey(hash);
        const TPartition& partition = Partitions[PartitionOf(key, PartitionBits)];
        if (partition.Layout.ArrayLength == 0) {
            return std::nullopt;
        }
        const std::uint64_t mixed = Mix(key + partition.Layout.Seed);
        const std::array<std::uint64_t, 3> slots = Slots(mixed, partition.Layout);
        const std::uint64_t fingerprints = partition.Fingerprints;
        const auto combined = static_cast<std::uint16_t>(
            Fingerprint(mixed) ^ slotAt(fingerprints + 2 * slots[0]) ^
            slotAt(fingerprints + 2 * slots[1]) ^ slotAt(fingerprints + 2 * slots[2]));
        if (combined != 0) {
            return std::nullopt;
        }
        return TLeak{TLeakSource::Filter, std::nullopt, {}};
    }

    TBreachListError CutShort() const
    {
        return TBreachListError(Subject + " is truncated: it was cut short while in use.");
    }

    const std::string Path;
    const std::string Subject;
    const TMappedFile Mapping;
    std::uint32_t PartitionBits = 0;
    std::vector<TPartition> Partitions;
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

TBreachFilterWriter::TBreachFilterWriter(std::string target, std::uint64_t expectedEntries)
    : Target(std::move(target)), PartitionBits(PartitionBitsFor(expectedEntries))
{
    // Every partition's fingerprints are kept until the file is written whole: 2.25 bytes an
    // entry, against the 8 of every key. The room reserved past the estimate is never touched
    // unless needed, so it costs no memory, and growing the buffer would copy it whole.
    Bytes.reserve(kHeaderSize + (std::size_t{1} << PartitionBits) * kPartitionEntrySize +
                  expectedEntries * 3);
    Bytes.resize(kHeaderSize + (std::size_t{1} << PartitionBits) * kPartitionEntrySize, '\0');
}

void TBreachFilterWriter::Add(std::uint64_t key)
{
    const std::uint64_t partition = PartitionOf(key, PartitionBits);
    assert(partition >= Built);
    while (Built < partition) {
        BuildPartition();
    }
    Keys.push_back(key);
}

void TBreachFilterWriter::BuildPartition()
{
    TLayout layout;
    if (!Keys.empty()) {
        layout = PeelPartition(Keys, SeedState, Bytes, EntryCount, Target);
    } else {
        layout.Seed = NextSeed(SeedState);
    }
    const std::size_t entry = kHeaderSize + Built * kPartitionEntrySize;
    Put(Bytes, entry + kOffsetSeed, layout.Seed);
    Put(Bytes, entry + kOffsetSegmentLength, layout.SegmentLength);
    Put(Bytes, entry + kOffsetSegmentCountLength, layout.SegmentCountLength);
    Put(Bytes, entry + kOffsetArrayLength, layout.ArrayLength);
    Keys.clear();
    ++Built;
}

void TBreachFilterWriter::Write()
{
    while (Built < (std::uint64_t{1} << PartitionBits)) {
        BuildPartition();
    }
    std::copy(kMagic.begin(), kMagic.end(), Bytes.begin());
    Put(Bytes, kOffsetVersion, kVersion);
    Put(Bytes, kOffsetFingerprintBits, kFingerprintBits);
    Put(Bytes, kOffsetArity, kArity);
    Put(Bytes, kOffsetPartitionBits, PartitionBits);
    Put(Bytes, kOffsetEntries, EntryCount);
    const std::size_t tableEnd =
        kHeaderSize + (std::size_t{1} << PartitionBits) * kPartitionEntrySize;
    std::uint32_t checksum = CalcCRC32(Bytes.data(), kOffsetChecksum);
    checksum = CalcCRC32(Bytes.data() + kHeaderSize, tableEnd - kHeaderSize, checksum);
    Put(Bytes, kOffsetChecksum, checksum);
    try {
        ReplaceFile(Target, Bytes, TFileAccess::KeepExisting);
    } catch (const TSafeFileError& error) {
        throw TBreachListError("Cannot write the breach filter " + Target + ": " + error.what());
    }
}

}  // namespace kestrix
