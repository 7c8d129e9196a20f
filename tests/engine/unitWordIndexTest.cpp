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
