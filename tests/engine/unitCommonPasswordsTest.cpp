#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "engine/unitCommonPasswords.h"

namespace kestrix {
namespace {

// What the finding names: "" for no hit, "=" for a hit as typed, otherwise the entry.
std::string Outcome(const std::optional<TLeak>& leak)
{
    if (!leak) {
        return "";
    }
    EXPECT_EQ(leak->Source, TLeakSource::BuiltIn);
    EXPECT_FALSE(leak->Count.has_value());
    return leak->DisguisedEntry.empty() ? "=" : leak->DisguisedEntry;
}

TEST(TCommonPasswordList, ListMadeAtBuildTimeIsTheOneTheFileHolds)
{
    std::ifstream in(KESTRIX_COMMON_PASSWORDS, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(file.empty());
    const TCommonPasswordList built(file);
    const TCommonPasswordList& linked = SharedCommonPasswordList();
    ASSERT_EQ(linked.Count(), 49233);
    ASSERT_EQ(built.Count(), linked.Count());
    EXPECT_EQ(linked.GetTables().Entries, built.GetTables().Entries);
    for (int index = 0; index < linked.Count(); ++index) {
        ASSERT_EQ(linked.GetRank(index), built.GetRank(index)) << "position " << index;
        ASSERT_EQ(linked.GetEntry(index), built.GetEntry(index)) << "position " << index;
    }
    const std::optional<int> top = linked.Find("123456");
    ASSERT_TRUE(top.has_value());
    EXPECT_EQ(linked.GetRank(*top), 0U);
    EXPECT_EQ(linked.MaxLength(), 20U);
}

// The first two steps of a walk come from tables; they must keep what a search keeps.
TEST(TCommonPasswordList, NarrowsToTheEntriesWithThePrefix)
{
    const TCommonPasswordList& list = SharedCommonPasswordList();
    const auto entriesWith = [&](std::string_view prefix) {
        int count = 0;
        for (int index = 0; index < list.Count(); ++index) {
            count += list.GetEntry(index).starts_with(prefix) ? 1 : 0;
        }
        return count;
    };
    for (const char* prefix : {"a", "pa", "1q", "!q", "~~", "\xE9\x61", "a\xE9"}) {
        const TCommonPasswordList::TRange first = list.Narrow(list.All(), 0, prefix[0]);
        const TCommonPasswordList::TRange second = list.Narrow(first, 1, prefix[1]);
        const TCommonPasswordList::TRange& range = prefix[1] == '\0' ? first : second;
        EXPECT_EQ(range.Last - range.First, entriesWith(prefix)) << "prefix: " << prefix;
        for (int index = range.First; index < range.Last; ++index) {
            ASSERT_TRUE(list.GetEntry(index).starts_with(prefix)) << "prefix: " << prefix;
        }
    }
}

// A search starts from the entries sharing the text's first byte or two.
TEST(TCommonPasswordList, FindsEveryEntryAndNothingElse)
{
    const TCommonPasswordList small("a\nab\n\xE9t\n\x01x\nzz\n~~~\n\xE9");
    for (const TCommonPasswordList* list : {&small, &SharedCommonPasswordList()}) {
        for (int index = 0; index < list->Count(); ++index) {
            ASSERT_EQ(list->Find(list->GetEntry(index)), index) << list->GetEntry(index);
        }
    }
    for (const char* text : {"", "b", "a ", "\xE9u", "\x01", "~~", "zzz", "\x01y"}) {
        EXPECT_FALSE(small.Find(text).has_value()) << text;
    }
}

TEST(TCommonPasswordList, KeepsFirstRankOfRepeatsAndSkipsEmptyLines)
{
    const TCommonPasswordList list("b\r\n\na\nb\nab\n");
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetEntry(0), "a");
    EXPECT_EQ(list.GetRank(0), 1U);
    EXPECT_EQ(list.GetEntry(2), "b");
    EXPECT_EQ(list.GetRank(2), 0U);
    // Narrowing by "a" keeps "a" and "ab"; the entry ending there is "a" itself.
    const TCommonPasswordList::TRange narrowed = list.Narrow(list.All(), 0, 'a');
    EXPECT_EQ(narrowed.First, 0);
    EXPECT_EQ(narrowed.Last, 2);
    EXPECT_EQ(list.EntryEndingAt(narrowed, 1), 0);
    EXPECT_FALSE(list.Find("ba").has_value());
}

TEST(FindCommonPassword, CatchesCommonPasswordsAndTheirUsualDisguises)
{
    const struct
    {
        const char* password;
        const char* expected;
    } cases[] = {
        // As typed: any length, PINs too.
        {"password1", "="},
        {"iloveyou", "="},
        {"1234", "="},
        {"p@ssw0rd", "="},
        // Capitals, substitutions, and affixes at either end; the most common entry is named.
        {"PASSWORD", "password"},
        {"Password1", "password"},
        {"P@ssw0rd2024!", "password"},
        {"Summer2023!", "summer"},
        {"Liverpool#1", "liverpool"},
        {"Dragonfly!2024", "dragonfly"},
        {"$unsh1ne", "sunshine"},
        {"F00tb4ll7", "football"},
        {"mu$7ang", "mustang"},
        {"1l0v3y0u", "iloveyou"},
        {"||l|n0is", "illinois"},
        // "troubador" is not in the list, so the classic example is not caught.
        {"Tr0ub4dor&3", ""},
        // Digit-only entries count only as typed.
        {"123456!", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Outcome(FindCommonPassword(c.password)), c.expected)
            << "password: " << c.password;
    }
}

TEST(FindCommonPassword, UndoesOnlyTheUsualAffixes)
{
    const TCommonPasswordList list("monkey\nlove\nstill\n");
    const struct
    {
        const char* password;
        const char* expected;
    } cases[] = {
        {"!!1999monkey", "monkey"},
        {"2000Monkey1234", "monkey"},
        {"monkey19991234", "monkey"},
        {"monkey12342099", "monkey"},
        {"monkey11999111", "monkey"},
        {"1!monkey2!", "monkey"},
        {"monkey!!!", ""},
        {"monkey12345", ""},
        {"monkey18991", ""},
        {"monkey199912345", ""},
        {"monkey1999x", ""},
        {"mon key", ""},
        {"xxmonkey", ""},
        {"monkey\xE9", ""},
        // At least half the letters typed as letters.
        {"5t1ll", "still"},
        {"$7i11", ""},
        {"571115", ""},
        // Too short to count in disguise.
        {"love", "="},
        {"Love", ""},
        {"love2024", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Outcome(FindCommonPassword(c.password, list)), c.expected)
            << "password: " << c.password;
    }
}

TEST(FindCommonPassword, NamesTheMostCommonFittingEntry)
{
    // A final "1" or "!" may be an "i", an "l" or an affix; ranks decide.
    const TCommonPasswordList list("zzzzzl\nzzzzzi\nzzzzz\n");
    EXPECT_EQ(Outcome(FindCommonPassword("ZZZZZ1", list)), "zzzzzl");
    EXPECT_EQ(Outcome(FindCommonPassword("zzzzz!", list)), "zzzzzl");
    EXPECT_EQ(Outcome(FindCommonPassword("zzzzz", list)), "=");
}

// Random passwords must not be taken for disguises: over the printable ASCII characters none
// is found at all, and PINs, whose every digit may stand for a letter, only as typed.
TEST(FindCommonPassword, FlagsNoRandomPassword)
{
    std::string printable;
    for (char c = ' '; c <= '~'; ++c) {
        printable += c;
    }
    const struct
    {
        std::string alphabet;
        bool exactHitsAllowed;
    } cases[] = {{printable, false}, {"0123456789", true}};
    for (const auto& c : cases) {
        std::mt19937 random(15);
        std::uniform_int_distribution<int> pickLength(8, 16);
        std::uniform_int_distribution<std::size_t> pickChar(0, c.alphabet.size() - 1);
        int flagged = 0;
        for (int count = 0; count < 100000; ++count) {
            std::string password(static_cast<std::size_t>(pickLength(random)), ' ');
            for (char& symbol : password) {
                symbol = c.alphabet[pickChar(random)];
            }
            const std::optional<TLeak> leak = FindCommonPassword(password);
            if (leak && (!c.exactHitsAllowed || !leak->DisguisedEntry.empty())) {
                ++flagged;
                ADD_FAILURE() << password << " taken for " << Outcome(leak);
            }
        }
        EXPECT_EQ(flagged, 0) << "alphabet: " << c.alphabet;
    }
}

}  // namespace
}  // namespace kestrix
