#include <algorithm>
#include <fstream>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/unitPasswordRoutines.h"
#include "engine/unitWordIndex.h"
#include "linearWordScan.h"

namespace kestrix {
namespace {

TEST(TWordIndex, ReadsEntriesInStoredOrder)
{
    const TWordIndex words("de\r\nab\n\nstu");
    ASSERT_EQ(words.Count(), 4);
    EXPECT_EQ(words.GetWord(0), "de");
    EXPECT_EQ(words.GetWord(1), "ab");
    EXPECT_EQ(words.GetWord(2), "");
    EXPECT_EQ(words.GetWord(3), "stu");
    EXPECT_EQ(TWordIndex("").Count(), 0);
}

TEST(TWordIndex, FindsWholeTextOrLongestWordWithTiesToEarlierEntry)
{
    // Entries are deliberately out of order and one is doubled: ties go by list position,
    // never by where the word stands in the text.
    const TWordIndex words("cd\nab\nabc\nbcd\nxy\nabcd\nBig\nit's\nab");
    const struct
    {
        const char* text;
        const char* expected;
    } cases[] = {
        {"abcd", "abcd"},     {"zabcdz", "abcd"}, {"zabcz", "abc"},
        {"zbcdabc", "abc"},   {"xxabyycd", "cd"}, {"AbC", "abc"},
        {"ab", "ab"},         {"a", ""},          {"", ""},
        {"ab cd", "cd"},      {"a bcd", "bcd"},   {"big", ""},
        {"its it's", "it's"}, {"x\xE9y", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(words.FindLongestWord(c.text), c.expected) << "text: " << c.text;
    }
}

// Texts that hit many words: pieces of entries glued with letters, digits and blanks.
std::string MakeWordyText(std::mt19937& random, const TWordIndex& words)
{
    std::uniform_int_distribution<int> pickWord(0, words.Count() - 1);
    std::uniform_int_distribution<int> pickCount(1, 4);
    std::uniform_int_distribution<int> pickByte(32, 126);
    std::string text;
    for (int piece = pickCount(random); piece > 0; --piece) {
        std::string word(words.GetWord(pickWord(random)));
        if (random() % 3 == 0 && !word.empty()) {
            word[0] = static_cast<char>(word[0] - 'a' + 'A');
        }
        text += word;
        for (int filler = static_cast<int>(random() % 3); filler > 0; --filler) {
            text += static_cast<char>(pickByte(random));
        }
    }
    return text;
}

struct TTaken
{
    std::vector<std::string> Words;
    std::string Text;  // as left blanked
    bool operator==(const TTaken&) const = default;
};

// Searches until nothing is found, blanking the first occurrence of each word found.
TTaken FindRepeatedly(std::string text, bool linear, const TWordIndex& words)
{
    TTaken taken;
    text = LowerCaseAscii(text);
    for (;;) {
        const std::string_view word =
            linear ? LinearFindDictionaryWord(text, words, {}, false) : words.FindLongestWord(text);
        const std::size_t position = word.empty() ? std::string::npos : text.find(word);
        if (position == std::string::npos) {
            EXPECT_TRUE(word.empty()) << word;
            taken.Text = text;
            return taken;
        }
        taken.Words.emplace_back(word);
        text.replace(position, word.size(), word.size(), ' ');
    }
}

TTaken TakeAll(std::string text, const TWordIndex& words)
{
    TTaken taken;
    words.TakeWords(text, [&taken](std::string_view word) { taken.Words.emplace_back(word); });
    taken.Text = text;
    return taken;
}

void PrintTo(const TTaken& taken, std::ostream* out)
{
    *out << "words:";
    for (const std::string& word : taken.Words) {
        *out << ' ' << word;
    }
    *out << " text: \"" << taken.Text << '"';
}

TEST(TWordIndex, TakeWordsBlanksInSearchOrder)
{
    // Overlapping occurrences: blanking one may break the next; a longer word found later in
    // the text still comes first.
    const TWordIndex words("aa\nba\nbab\nzz");
    const struct
    {
        const char* text;
        TTaken expected;
    } cases[] = {
        {"aaaba", {{"aa", "ba"}, "  a  "}},
        {"aAaa", {{"aa", "aa"}, "    "}},
        {"babab", {{"bab"}, "   ab"}},
        {"xbaa", {{"aa"}, "xb  "}},
        {"", {{}, ""}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TakeAll(c.text, words), c.expected) << c.text;
        EXPECT_EQ(FindRepeatedly(c.text, false, words), c.expected) << c.text;
    }
}

// The walk reads the first two levels in one step and the deeper ones in an order of their own.
TEST(TWordIndex, OneCharacterEntriesAndDeepWordsAgreeWithLinearScan)
{
    const TWordIndex words("a\nab\nb\nabcdefgh\nbcdefghij\nabcdxy\nabce\nz");
    ASSERT_FALSE(words.GetTables().Steps.empty());
    for (const char* text :
         {"a", "ab", "zab", "abcdefghij", "xabcdxyz", "bcdefghab", "abcex", "Z", ""}) {
        EXPECT_EQ(TakeAll(text, words), FindRepeatedly(text, true, words)) << text;
        EXPECT_EQ(words.FindLongestWord(text), LinearFindDictionaryWord(text, words, {}, false))
            << text;
    }
}

TEST(TWordIndex, ListOfMoreSymbolsThanAMaskHoldsIsWalkedThroughItsEdges)
{
    const TWordIndex words("0123\nab\nabc9\n%x\nzz\nqrstuvwxyz\n45678!?\nbcdefghijklmnop");
    ASSERT_TRUE(words.GetTables().Steps.empty());
    for (const char* text : {"xabc9z", "0123456789", "%xzzz", "ABC9qrstuvwxyz", "bcdefghijklmnopab",
                             "45678!?0123", "a", ""}) {
        EXPECT_EQ(TakeAll(text, words), FindRepeatedly(text, true, words)) << text;
        EXPECT_EQ(words.FindLongestWord(text), LinearFindDictionaryWord(text, words, {}, false))
            << text;
    }
}

TEST(TWordIndex, TakeWordsAsksEveryIntervalAndStopsWhenTold)
{
    // Every start of "aaa..." meets "aa" and "aaa": far more matches than are sorted in one go.
    // The predicate is asked once per kAbortInterval steps: a start or a match in the walk that
    // stops at kSortedMatches matches, in the walk that counts them and in the one that places
    // them (every start but the last has one), and a match while taking; words are handed out
    // only while taking.
    const TWordIndex words("aa\naaa");
    const std::string text(3 * TWordIndex::kAbortInterval, 'a');
    const std::size_t occurrences = (text.size() - 1) + (text.size() - 2);
    int calls = 0;
    std::string taken = text;
    std::size_t wordsTaken = 0;
    EXPECT_TRUE(words.TakeWords(
        taken, [&](std::string_view) { ++wordsTaken; },
        [&calls] {
            ++calls;
            return false;
        }));
    EXPECT_EQ(wordsTaken, TWordIndex::kAbortInterval);
    EXPECT_EQ(taken, std::string(text.size(), ' '));
    const std::size_t walksAndTaking = 2 * text.size() + 3 * occurrences;
    EXPECT_GE(static_cast<std::size_t>(calls),
              (walksAndTaking + TWordIndex::kSortedMatches) / TWordIndex::kAbortInterval);
    EXPECT_LE(static_cast<std::size_t>(calls),
              (walksAndTaking + 2 * TWordIndex::kSortedMatches) / TWordIndex::kAbortInterval);

    const auto surelyBeforeTaking =
        static_cast<int>((2 * text.size() + 2 * occurrences) / TWordIndex::kAbortInterval);
    for (int firstTrue = 1; firstTrue <= calls; ++firstTrue) {
        int asked = 0;
        std::string stopped = text;
        wordsTaken = 0;
        EXPECT_FALSE(words.TakeWords(
            stopped, [&](std::string_view) { ++wordsTaken; }, [&] { return ++asked >= firstTrue; }))
            << firstTrue;
        EXPECT_EQ(asked, firstTrue);
        if (firstTrue <= surelyBeforeTaking) {
            EXPECT_EQ(wordsTaken, 0u) << firstTrue;
        } else if (firstTrue == surelyBeforeTaking + 1) {
            EXPECT_LT(wordsTaken, TWordIndex::kAbortInterval);
        }
    }
}

TEST(TWordIndex, IndexMadeAtBuildTimeIsTheOneTheListBuilds)
{
    std::ifstream in(KESTRIX_WORD_LIST, std::ios::binary);
    const std::string list((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(list.empty());
    const TWordIndex built(list);
    const TWordIndex::TTables& expected = built.GetTables();
    const TWordIndex::TTables& linked = SharedWordIndex().GetTables();
    const auto same = [](auto left, auto right) {
        return std::equal(left.begin(), left.end(), right.begin(), right.end());
    };
    EXPECT_EQ(linked.Words, expected.Words);
    EXPECT_TRUE(same(linked.WordStarts, expected.WordStarts));
    EXPECT_TRUE(same(linked.Symbols, expected.Symbols));
    EXPECT_TRUE(same(linked.FirstEdge, expected.FirstEdge));
    EXPECT_TRUE(same(linked.EdgeSymbols, expected.EdgeSymbols));
    EXPECT_TRUE(same(linked.NodeEntries, expected.NodeEntries));
    EXPECT_TRUE(same(linked.RootChildren, expected.RootChildren));
    EXPECT_TRUE(same(linked.Steps, expected.Steps));
    EXPECT_TRUE(same(linked.PairChildren, expected.PairChildren));
    EXPECT_FALSE(linked.Steps.empty());
    // Made from views of another index's tables, an index answers as that one does.
    const TWordIndex viewed(expected);
    EXPECT_EQ(viewed.Count(), built.Count());
    EXPECT_EQ(viewed.FindLongestWord("xxabstractionyy"), built.FindLongestWord("xxabstractionyy"));
}

// Long texts order their matches another way than short ones; the order must not change.
TEST(TWordIndex, TakeWordsOfLongTextsAgreesWithRepeatedSearch)
{
    const TWordIndex& words = SharedWordIndex();
    std::mt19937 random(4242);
    for (int round = 0; round < 3; ++round) {
        std::string text;
        while (text.size() < 8000) {
            text += MakeWordyText(random, words);
        }
        int calls = 0;
        TTaken taken;
        taken.Text = text;
        ASSERT_TRUE(words.TakeWords(
            taken.Text, [&taken](std::string_view word) { taken.Words.emplace_back(word); },
            [&calls] {
                ++calls;
                return false;
            }));
        // Up to kSortedMatches matches are sorted in one go, a start or a match a step while
        // walking, a match a step while taking: no more steps than the text and twice that
        // many. More matches are met twice more, and the kSortedMatches walked for first.
        ASSERT_GT(static_cast<std::size_t>(calls),
                  (text.size() + 3 * TWordIndex::kSortedMatches) / TWordIndex::kAbortInterval)
            << "too few matches to be placed rather than sorted";
        ASSERT_EQ(taken, FindRepeatedly(text, false, words));
    }
}

TEST(TWordIndex, TakeWordsOfLongTextsAlikeWhateverTheWidthOfPositions)
{
    // With an entry of 2^17 + 1 characters, 32 bits could not count the matches that might
    // start in 40,000 characters: the same text is taken with wider positions.
    const TWordIndex narrow("aa\naaa\nba");
    const TWordIndex wide("aa\naaa\nba\n" + std::string((std::size_t{1} << 17) + 1, 'b'));
    std::mt19937 random(17);
    std::string text;
    for (int position = 0; position < 40000; ++position) {
        text += random() % 3 == 0 ? 'b' : 'a';
    }
    const TTaken expected = TakeAll(text, narrow);
    ASSERT_GT(expected.Words.size(), TWordIndex::kSortedMatches);
    EXPECT_EQ(TakeAll(text, wide), expected);
}

// Sanitizer builds are there to watch memory and threads, and slow the plain scan tenfold;
// a quarter of the texts serves them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kAgreementRounds = 500;
#else
constexpr int kAgreementRounds = 2000;
#endif

TEST(TWordIndex, AgreesWithLinearScanOnSeededTexts)
{
    const TWordIndex& words = SharedWordIndex();
    ASSERT_EQ(words.Count(), 40320);
    std::mt19937 random(20261212);
    std::uniform_int_distribution<int> pickLength(1, 40);
    std::uniform_int_distribution<int> pickLetter('a', 'z');
    for (int round = 0; round < kAgreementRounds; ++round) {
        std::string text;
        if (round % 2 == 0) {
            text = MakeWordyText(random, words);
        } else {
            for (int length = pickLength(random); length > 0; --length) {
                text += static_cast<char>(pickLetter(random));
            }
        }
        const TTaken expected = FindRepeatedly(text, true, words);
        ASSERT_EQ(FindRepeatedly(text, false, words), expected) << "text: " << text;
        ASSERT_EQ(TakeAll(text, words), expected) << "text: " << text;
    }
}

}  // namespace
}  // namespace kestrix
