#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/unitCharSets.h"
#include "engine/unitDigest.h"
#include "engine/unitEntropy.h"
#include "engine/unitPasswordComposer.h"

namespace kestrix {
namespace {

constexpr std::string_view kVowelLike = "0@AEIOUYaeiouy";
constexpr std::string_view kConsonantLike = "!$18bcdfghjklmnpqrstvwxzBCDFGHJKLMNPQRSTVWXZ";

class TMovablePointer final : public TPointerSource
{
public:
    TPointerPosition GetPosition() override { return Position; }
    TPointerPosition Position;
};

class TFixedRandom final : public TRandomSource
{
public:
    std::size_t GetBytes(std::span<std::uint8_t> target) override
    {
        for (std::size_t i = 0; i < target.size(); ++i) {
            target[i] = static_cast<std::uint8_t>(i + 1);
        }
        return target.size();
    }
};

// A collector whose passes the test runs itself, and the composer's state as at start-up.
class ComposePasswordTest : public ::testing::Test
{
protected:
    ComposePasswordTest() : Collector(Pointer, Counter, false)
    {
        GenerationCounter = 0;
        LastPickedChar = ' ';
    }

    void MixWords(int words)
    {
        for (int i = 0; i < 8 * words; ++i) {
            Pointer.Position.X += 1;
            (void)Collector.Thread().SamplePass();
        }
    }

    TMovablePointer Pointer;
    TMonotonicCounter Counter;
    TEntropyCollector Collector;
    TNoRandomSource NoRandom;
    const std::string Default = NormalizeChars(kDefaultAllowedChars);
};

bool IsReadable(std::string_view password)
{
    for (std::size_t i = 0; i < password.size(); ++i) {
        const std::string_view group = i % 2 == 0 ? kConsonantLike : kVowelLike;
        if (group.find(password[i]) == std::string_view::npos) {
            return false;
        }
    }
    return true;
}

// Reference values from an independent implementation of the pass: SHA-1 over the counter
// (low byte first), the previous pick and, here, no pool byte, picked by the first digest byte
// whose low seven bits name a character.
TEST_F(ComposePasswordTest, StillPoolWithoutSystemBytesIsFixedFunctionOfCounterAndPick)
{
    const struct
    {
        std::uint32_t counter;
        char last;
        std::int32_t length;
        bool readable;
        const char* expected;
        std::uint32_t counterAfter;
    } cases[] = {
        {0, ' ', 8, false, "3WG^MLAb", 8},
        {0, ' ', 8, true, "WAb0WumY", 25},
        {1000, 'x', 8, false, "A;cIq)M`", 1008},
        // Ten repeats refused: each still moved the counter on and became the previous pick.
        {0, ' ', 40, false, "3WG^MLAb&[+0N1gQ;|umY'4HPI#D]\"B9=26{v<%>", 50},
        {77, 'Q', 12, true, "jiCATUteXiq0", 132},
    };
    for (const auto& c : cases) {
        GenerationCounter = c.counter;
        LastPickedChar = c.last;
        EXPECT_EQ(ComposePassword(c.length, Default, c.readable, {}, NoRandom), c.expected);
        EXPECT_EQ(GenerationCounter, c.counterAfter);
        EXPECT_EQ(LastPickedChar, std::string(c.expected).back());
    }
}

// When none of the 20 digest bytes names a character, the pick comes from the SHA-1 of the
// digest (and of fresh system bytes, here none), again and again until one does; the bytes
// behind the digest never decide. Reference values from the same independent implementation.
TEST_F(ComposePasswordTest, UndecidedDigestIsHashedAgain)
{
    std::string large;
    for (int code = 32; code < 232; ++code) {
        large += static_cast<char>(code);
    }
    const struct
    {
        std::uint32_t counter;
        char last;
        std::int32_t length;
        std::string allowed;
        std::string expected;
        std::uint32_t counterAfter;
    } cases[] = {
        // Seven of these passes needed a second digest or more.
        {0, ' ', 12, "0123456789", "769085142221", 25},
        {3, '9', 12, "0123456789", "078514692221", 25},
        // Twenty-one further digests in six passes.
        {5, 'x', 6, "ab", "bbbaaa", 11},
        // Above 127 characters the whole byte counts: below 200 it names character byte + 1.
        {9, 'q', 12, large, "/\xb5>\xe2]2w\xe6\xe7\xa5\x97\xb7", 22},
    };
    for (const auto& c : cases) {
        GenerationCounter = c.counter;
        LastPickedChar = c.last;
        EXPECT_EQ(ComposePassword(c.length, c.allowed, false, {}, NoRandom), c.expected);
        EXPECT_EQ(GenerationCounter, c.counterAfter);
    }
}

TEST_F(ComposePasswordTest, SystemBytesFollowTheInputAndChangeThePick)
{
    TFixedRandom fixed;
    EXPECT_EQ(ComposePassword(1, Default, false, {}, fixed), "*");  // bytes 1 to 32 appended

    // With pool bytes: counter, previous pick, pool bytes 1 to n, then the system bytes.
    MixWords(3);
    std::vector<std::uint8_t> input = {0x34, 0x12, 0, 0, 'q'};
    for (int i = 1; i <= EntropyThread().GetPosition(); ++i) {
        input.push_back(EntropyThread().GetByte(i));
    }
    ASSERT_EQ(input.size(), 17U);
    for (int i = 1; i <= 32; ++i) {
        input.push_back(static_cast<std::uint8_t>(i));
    }
    std::array<std::uint8_t, 256> expectedBuffer{};
    std::copy(input.begin(), input.end(), expectedBuffer.begin());
    unsigned int size = 0;
    ASSERT_EQ(
        EVP_Digest(input.data(), input.size(), expectedBuffer.data(), &size, EVP_sha1(), nullptr),
        1);
    GenerationCounter = 0x1234;
    LastPickedChar = 'q';
    const std::optional<char> expected = TryPickChar(std::span(expectedBuffer).first(20), Default);
    ASSERT_TRUE(expected.has_value());
    EXPECT_EQ(ComposePassword(1, Default, false, {}, fixed), std::string(1, *expected));
}

TEST_F(ComposePasswordTest, RestartsNeverRepeatWithSystemBytes)
{
    std::set<std::string> seen;
    for (int start = 0; start < 20; ++start) {
        GenerationCounter = 0;
        LastPickedChar = ' ';
        EXPECT_TRUE(seen.insert(ComposePassword(16, Default, false)).second);
    }
}

TEST_F(ComposePasswordTest, PlainAvoidsRepeatsUntilOneShortOfTheSet)
{
    const struct
    {
        std::string allowed;
        int length;
        std::size_t distinctPrefix;  // this many leading characters are all different
    } cases[] = {
        {"abc", 3, 2},
        {"a", 5, 0},
        {"0123456789", 10, 9},
        {Default, 100, 94},
    };
    for (const auto& c : cases) {
        for (int round = 0; round < 50; ++round) {
            const std::string password = ComposePassword(c.length, c.allowed, false);
            ASSERT_EQ(password.size(), static_cast<std::size_t>(c.length));
            EXPECT_EQ(password.find_first_not_of(c.allowed), std::string::npos);
            const std::set<char> prefix(password.begin(),
                                        password.begin() + static_cast<long>(c.distinctPrefix));
            EXPECT_EQ(prefix.size(), c.distinctPrefix) << password;
        }
    }
    EXPECT_EQ(ComposePassword(5, "a", false), "aaaaa");
}

TEST_F(ComposePasswordTest, ReadableAlternatesFromAConsonant)
{
    for (int round = 0; round < 100; ++round) {
        const std::uint32_t before = GenerationCounter;
        const std::string password = ComposePassword(8, Default, true);
        ASSERT_EQ(password.size(), 8U);
        if (GenerationCounter - before <= 101) {
            EXPECT_TRUE(IsReadable(password)) << password;
        }
    }
}

// A set without one of the groups fits nothing for 101 passes; from the 102nd each pick is
// appended as it is, so the call always ends after exactly 101 + its remaining characters.
TEST_F(ComposePasswordTest, ReadableTurnsLenientAfter101Passes)
{
    const struct
    {
        const char* allowed;
        int length;
        std::uint32_t passes;
    } cases[] = {
        {"aeiou", 3, 104},  // nothing fits; three lenient appends
        {"bcdfg", 4, 104},  // the first consonant fits, then three lenient appends
        {"23456", 2, 103},  // neither group: only lenient appends
    };
    for (const auto& c : cases) {
        const std::uint32_t before = GenerationCounter;
        const std::string password = ComposePassword(c.length, c.allowed, true);
        EXPECT_EQ(password.size(), static_cast<std::size_t>(c.length)) << c.allowed;
        EXPECT_EQ(password.find_first_not_of(c.allowed), std::string::npos) << password;
        EXPECT_EQ(GenerationCounter - before, c.passes) << c.allowed;
    }
}

TEST_F(ComposePasswordTest, AbortStopsBetweenCharacters)
{
    EXPECT_EQ(ComposePassword(8, Default, false, [] { return true; }), "");
    EXPECT_EQ(GenerationCounter, 0U);

    int asked = 0;
    const std::string partial = ComposePassword(8, Default, false, [&] { return ++asked > 3; });
    EXPECT_EQ(GenerationCounter, 3U);  // three passes ran; a repeat may have been dropped
    EXPECT_LE(partial.size(), 3U);
    EXPECT_GE(partial.size(), 1U);
}

// The thread's digest context outlives the password: the last digest, which picked its last
// character, must not stay in it, whether the password was finished or aborted.
TEST_F(ComposePasswordTest, LeavesNoDigestInTheThreadsContext)
{
    for (const int asked : {0, 3}) {
        int count = 0;
        (void)ComposePassword(8, Default, false, [&] { return asked > 0 && ++count > asked; });
        EXPECT_EQ(EVP_MD_CTX_get0_md(&ThreadDigestContext()), nullptr) << "aborted after " << asked;
    }
}

TEST_F(ComposePasswordTest, LengthZeroAndEmptySet)
{
    EXPECT_EQ(ComposePassword(0, Default, false), "");
    EXPECT_EQ(ComposePassword(0, "", true), "");
    EXPECT_EQ(GenerationCounter, 0U);
    EXPECT_THROW((void)ComposePassword(4, "", false), std::runtime_error);
}

TEST(PickChar, FirstDecidingByteNamesTheCharacter)
{
    std::string large;
    for (int code = 1; code <= 200; ++code) {
        large += static_cast<char>(code);
    }
    const struct
    {
        std::vector<std::uint8_t> buffer;
        const char* allowed;
        std::optional<char> expected;
    } cases[] = {
        {{0, 128, 3}, "abc", 'c'},     // 0 and 128 never decide a small set
        {{0x81, 2}, "abc", 'a'},       // only the low seven bits count
        {{4, 200, 0x82}, "abc", 'b'},  // 4 and 72 lie beyond the set
        {{4, 200, 0}, "abc", std::nullopt},
        {{}, "z", 'z'},                 // a set of one needs no byte
        {{200, 127}, nullptr, '\x80'},  // the whole byte: 127 names the 128th
        {{0}, nullptr, '\x01'},         // 0 names the first
        {{255, 201, 200}, nullptr, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::string allowed = c.allowed != nullptr ? c.allowed : large;
        EXPECT_EQ(TryPickChar(c.buffer, allowed), c.expected) << allowed.size();
        if (c.expected) {
            EXPECT_EQ(PickChar(c.buffer, allowed), *c.expected);
        }
    }
}

// Every set size the code page allows, 1 to 256: over all 256 values of a byte, each
// character is named by the same number of values, so a uniform byte picks evenly.
TEST(PickChar, EveryCharacterNamedByEquallyManyByteValues)
{
    for (std::size_t size = 1; size <= 256; ++size) {
        std::string allowed;
        for (std::size_t code = 0; code < size; ++code) {
            allowed += static_cast<char>(255 - code);
        }
        std::vector<int> named(size, 0);
        for (int value = 0; value < 256; ++value) {
            const std::array<std::uint8_t, 1> digest{static_cast<std::uint8_t>(value)};
            if (const std::optional<char> pick = TryPickChar(digest, allowed)) {
                ++named[allowed.find(*pick)];
            }
        }
        if (size == 1) {
            EXPECT_EQ(named[0], 256);
        } else {
            const int each = size <= 127 ? 2 : 1;
            EXPECT_EQ(std::count(named.begin(), named.end(), each), static_cast<long>(size))
                << "size " << size;
        }
    }
}

// A buffer in which no byte decides falls back on the system's random source, over the whole
// set, characters after the 127th included.
TEST(PickChar, FallbackReachesTheWholeSet)
{
    std::string large;
    for (int code = 1; code <= 200; ++code) {
        large += static_cast<char>(code);
    }
    std::array<std::uint8_t, 20> undecidedLarge{};
    undecidedLarge.fill(230);
    std::set<char> picked;
    for (int i = 0; i < 5000; ++i) {
        picked.insert(PickChar(undecidedLarge, large));
    }
    EXPECT_EQ(picked.size(), 200U);

    const std::array<std::uint8_t, 20> zeros{};
    picked.clear();
    for (int i = 0; i < 500; ++i) {
        picked.insert(PickChar(zeros, "0123456789"));
    }
    EXPECT_EQ(picked.size(), 10U);
}

TEST(MakeReadable, AlternatesConsonantAndVowelTurns)
{
    const struct
    {
        const char* input;
        const char* expected;
    } cases[] = {
        {"ba", "ba"},     {"bae", "ba"},    {"bc", "b"}, {"a", ""},           {"b5a", "ba"},
        {"abab", "baba"}, {"!0$@", "!0$@"}, {"", ""},    {"xyzuvw", "xyzuv"}, {"81AE", "8A1E"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MakeReadable(c.input), c.expected) << "input: " << c.input;
    }
}

}  // namespace
}  // namespace kestrix
