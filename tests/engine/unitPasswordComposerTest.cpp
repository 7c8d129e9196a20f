#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/unitCharSets.h"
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
    EXPECT_EQ(ComposePassword(1, Default, false, {}, fixed),
              std::string(1, PickChar(expectedBuffer, Default)));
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

TEST_F(ComposePasswordTest, LengthZeroAndEmptySet)
{
    EXPECT_EQ(ComposePassword(0, Default, false), "");
    EXPECT_EQ(ComposePassword(0, "", true), "");
    EXPECT_EQ(GenerationCounter, 0U);
    EXPECT_THROW((void)ComposePassword(4, "", false), std::runtime_error);
}

TEST(PickChar, FirstQualifyingByteNamesTheCharacter)
{
    const struct
    {
        std::vector<std::uint8_t> buffer;
        const char* allowed;
        char expected;
    } cases[] = {
        {{0, 128, 3}, "abc", 'c'},     // 0 and 128 never qualify
        {{0x81, 2}, "abc", 'a'},       // only the low seven bits count
        {{4, 200, 0x82}, "abc", 'b'},  // 4 and 72 lie beyond the set
        {{127}, nullptr, '\x7F'},      // the 127th of a large set
    };
    std::string large;
    for (int code = 1; code <= 200; ++code) {
        large += static_cast<char>(code);
    }
    for (const auto& c : cases) {
        const std::string allowed = c.allowed != nullptr ? c.allowed : large;
        EXPECT_EQ(PickChar(c.buffer, allowed), c.expected);
    }
}

TEST(PickChar, CharactersBeyond127OnlyFromFallback)
{
    std::string large;
    for (int code = 1; code <= 200; ++code) {
        large += static_cast<char>(code);
    }
    std::array<std::uint8_t, 256> buffer{};
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        buffer[i] = static_cast<std::uint8_t>(i);
    }
    for (std::size_t start = 1; start < buffer.size(); ++start) {
        const char ch = PickChar(std::span(buffer).subspan(start), large);
        EXPECT_LE(static_cast<unsigned char>(ch), 127U);
    }
    std::set<char> fallback;
    const std::array<std::uint8_t, 256> zeros{};
    for (int i = 0; i < 2000; ++i) {
        fallback.insert(PickChar(zeros, large));
    }
    EXPECT_TRUE(std::any_of(fallback.begin(), fallback.end(),
                            [](char ch) { return static_cast<unsigned char>(ch) > 127; }));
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
