/*
 * Tests AnalysePassword's bits, quality and findings, its abort predicate, TRunFinder and
 * GetVerdict. Rate runs one analysis with an issue list and flattens the findings into strings
 * prefixed "S: " or "W: ", and the helper functions build the exact warning texts to compare
 * against. Bits and quality start at -12345, so a test can tell when an aborted rating left them
 * unwritten. TAbortAfter answers true from a chosen call on and counts every call. Reference code,
 * a linear word scan and a rescanning run search, is compared with the word index and TRunFinder
 * on seeded texts, and a recording sink is compared with the issue list.
 */
#include <algorithm>
#include <initializer_list>
#include <limits>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/unitPasswordAnalyser.h"
#include "engine/unitPasswordRoutines.h"
#include "engine/unitWordIndex.h"
#include "linearWordScan.h"
#include "model/unitIssue.h"
#include "rescanRunSearch.h"

namespace kestrix {
namespace {

constexpr const char* kUpper = "Use upper case characters to increase the password strength.";
constexpr const char* kLower = "Use lower case characters to increase the password strength.";
constexpr const char* kNumbers = "Use numbers to increase the password strength.";
constexpr const char* kSpecial = "Use special characters to increase the password strength.";
constexpr const char* kLength = "Increase the length of your password to 8 or more characters.";
// Unlike the suggestion texts above, this is a whole issue line with its prefix, so tests put it
// into expected lists as it stands.
constexpr const char* kExtended = "W: Password contains the extended ASCII characters";

// The -12345 defaults are values no completed rating in these tests produces, so a rating that
// ends with them was never written.
struct TRating
{
    bool Completed = false;
    std::int32_t Bits = -12345;
    std::int32_t Quality = -12345;
    std::vector<std::string> Issues;  // "S: " for suggestions, "W: " for warnings
};

// By default the rating uses the shared word index and an empty abort predicate; issues of the
// suggestion kind get "S: " and issues of any other kind get "W: ".
TRating Rate(std::string_view password, const TAbortPredicate& isAborted = {},
             const TWordIndex* words = &SharedWordIndex())
{
    TRating rating;
    TIssueList issues;
    rating.Completed =
        AnalysePassword(password, words, rating.Bits, rating.Quality, &issues, isAborted);
    for (int index = 0; index < issues.Count(); ++index) {
        const auto* issue = dynamic_cast<const TIssue*>(issues.GetItem(index));
        rating.Issues.push_back((issue->Kind == kIssueSuggestion ? "S: " : "W: ") + issue->Text);
    }
    return rating;
}

std::string Word(const char* word)
{
    return std::string("W: Password contains the dictionary word \"") + word + "\"";
}
std::string Keyboard(int length, const char* run)
{
    return "W: Password contains " + std::to_string(length) +
           " adjacent characters in sequence (\"" + run + "\")";
}
std::string Alphabetic(int length, const char* run)
{
    return "W: Password contains " + std::to_string(length) +
           " alphabetic characters in sequence (\"" + run + "\")";
}
// The listing arrives already quoted; for example, Repeats(1, "\"a\"") gives: W: Password contains
// 1 repeating characters ("a").
std::string Repeats(int count, const char* listing)
{
    return "W: Password contains " + std::to_string(count) + " repeating characters (" + listing +
           ")";
}
std::string S(const char* text)
{
    return std::string("S: ") + text;
}

// Expected findings follow a fixed order: length, upper, lower, numbers and special suggestions,
// then the extended warning, dictionary words, keyboard runs, alphabetic runs and repeats. In the
// alphabet case the keyboard pass takes fgh, jkl, mn and op, and the alphabetic pass finds only
// what is left: qrstuvwxyz (10) and abcde (5), while the lone i between h and j is too short. "as"
// shows that negative bits (-2) give quality 0.
TEST(AnalysePassword, RatesKnownPasswordsWithFindingsInOrder)
{
    const struct
    {
        std::string password;
        std::int32_t bits;
        std::int32_t quality;
        std::vector<std::string> issues;
    } cases[] = {
        {"abcdefghijklmnopqrstuvwxyz",
         103,
         100,
         {S(kUpper), S(kNumbers), S(kSpecial), Word("stu"), Word("de"), Word("hi"), Word("no"),
          Keyboard(3, "fgh"), Keyboard(3, "jkl"), Keyboard(2, "mn"), Keyboard(2, "op"),
          Alphabetic(10, "qrstuvwxyz"), Alphabetic(5, "abcde")}},
        {"1234567890", 8, 15, {S(kUpper), S(kLower), S(kSpecial), Keyboard(10, "1234567890")}},
        {"0987654321", 8, 15, {S(kUpper), S(kLower), S(kSpecial), Keyboard(10, "0987654321")}},
        {"aaaa", 17, 34, {S(kLength), S(kUpper), S(kNumbers), S(kSpecial), Repeats(1, "\"a\"")}},
        {"as",
         -2,
         0,
         {S(kLength), S(kUpper), S(kNumbers), S(kSpecial), Word("as"), Keyboard(2, "as")}},
        {"qwerty",
         11,
         21,
         {S(kLength), S(kUpper), S(kNumbers), S(kSpecial), Word("we"), Keyboard(6, "qwerty")}},
        {"ABCDEFGH",
         25,
         49,
         {S(kLower), S(kNumbers), S(kSpecial), Word("de"), Keyboard(3, "fgh"),
          Alphabetic(5, "abcde")}},
        {"xQ7!xQ7!", 45, 88, {Repeats(4, "\"x\", \"Q\", \"7\", \"!\"")}},
        // A space widens the alphabet to 224 but is not an extended character.
        {"a a", 20, 39, {S(kLength), S(kUpper), S(kNumbers), S(kSpecial), Repeats(1, "\"a\"")}},
        {"a\xE9"
         "a",
         20,
         39,
         {S(kLength), S(kUpper), S(kNumbers), S(kSpecial), kExtended, Repeats(1, "\"a\"")}},
        {"\xE9\xE9",
         12,
         23,
         {S(kLength), S(kUpper), S(kLower), S(kNumbers), S(kSpecial), kExtended,
          Repeats(1, "\"\xE9\"")}},
    };
    for (const auto& c : cases) {
        const TRating rating = Rate(c.password);
        EXPECT_TRUE(rating.Completed) << c.password;
        EXPECT_EQ(rating.Bits, c.bits) << c.password;
        EXPECT_EQ(rating.Quality, c.quality) << c.password;
        EXPECT_EQ(rating.Issues, c.issues) << c.password;
    }
}

TEST(AnalysePassword, EmptyPasswordIsWorthNothingButGetsAllSuggestions)
{
    const TRating rating = Rate("");
    EXPECT_TRUE(rating.Completed);
    EXPECT_EQ(rating.Bits, 0);
    EXPECT_EQ(rating.Quality, 0);
    EXPECT_EQ(rating.Issues, (std::vector<std::string>{S(kLength), S(kUpper), S(kLower),
                                                       S(kNumbers), S(kSpecial)}));
}

// Without the word list, "qwerty" rates 13 bits against 11 with it: here the word "we" costs 2
// bits, and only its warning drops out.
TEST(AnalysePassword, WithoutWordListFindsNoWordsAndChangesNothingElse)
{
    const TRating rating = Rate("qwerty", {}, nullptr);
    EXPECT_EQ(rating.Bits, 13);
    EXPECT_EQ(rating.Issues, (std::vector<std::string>{S(kLength), S(kUpper), S(kNumbers),
                                                       S(kSpecial), Keyboard(6, "qwerty")}));
}

TEST(AnalysePassword, StrongPasswordsCapQualityAt100)
{
    const TRating rating = Rate("Kx8#vQ2!mZ7&pW4$tR9@");
    EXPECT_GT(rating.Bits, 52);
    EXPECT_EQ(rating.Quality, 100);
}

// Each index entry is rated alone; the lowest bits reached is -3, and quality stays within 0 to
// 100 even for negative bits.
TEST(AnalysePassword, NoEntryAloneRatesBelowMinusThreeBits)
{
    const TWordIndex& words = SharedWordIndex();
    std::int32_t lowest = std::numeric_limits<std::int32_t>::max();
    for (int index = 0; index < words.Count(); ++index) {
        std::int32_t bits = 0;
        std::int32_t quality = 0;
        ASSERT_TRUE(AnalysePassword(words.GetWord(index), &words, bits, quality, nullptr, {}));
        lowest = std::min(lowest, bits);
        ASSERT_EQ(quality, std::clamp(quality, 0, 100));
    }
    EXPECT_EQ(lowest, -3);
}

// Answers true from the given call on (1-based), counting every call.
struct TAbortAfter
{
    int FirstTrue;
    // Copies of the predicate share one counter, so the test's own object sees calls made through
    // any copy the rating keeps.
    std::shared_ptr<int> Calls = std::make_shared<int>(0);
    bool operator()() const { return ++*Calls >= FirstTrue; }
};

TEST(AnalysePassword, GivesUpAtEachAskingPointKeepingEarlierFindings)
{
    // The alphabet: 2 askings around the dictionary step, 5 keyboard passes (4 runs and the
    // last), 3 alphabetic passes; the findings of the passes before the abort stay.
    const std::string password = "abcdefghijklmnopqrstuvwxyz";
    const std::vector<std::string> full = Rate(password).Issues;
    const struct
    {
        int firstTrue;
        std::size_t issuesKept;
    } cases[] = {{1, 3}, {2, 7}, {3, 7}, {4, 8}, {7, 11}, {8, 11}, {9, 12}, {10, 13}};
    for (const auto& c : cases) {
        const TAbortAfter predicate{c.firstTrue};
        const TRating rating = Rate(password, predicate);
        EXPECT_FALSE(rating.Completed) << c.firstTrue;
        EXPECT_EQ(rating.Bits, -12345) << c.firstTrue;
        EXPECT_EQ(rating.Quality, -12345) << c.firstTrue;
        // Once the predicate answers true, the rating asks no more.
        EXPECT_EQ(*predicate.Calls, c.firstTrue);
        EXPECT_EQ(rating.Issues,
                  std::vector<std::string>(full.begin(), full.begin() + c.issuesKept))
            << c.firstTrue;
    }
    // The alphabet gives 10 askings in all, so a predicate that turns true only on call 11 never
    // does, and the rating completes.
    const TAbortAfter never{11};
    EXPECT_TRUE(Rate(password, never).Completed);
    EXPECT_EQ(*never.Calls, 10);
}

TEST(AnalysePassword, GivesUpWithinTheDictionaryStepOfALongText)
{
    // Seeded letters meet tens of thousands of occurrences of words: the step asks the
    // predicate as it goes, not only before and after.
    std::mt19937 random(99);
    std::uniform_int_distribution<int> pickLetter('a', 'z');
    std::string password;
    for (int position = 0; position < 200000; ++position) {
        password += static_cast<char>(pickLetter(random));
    }
    const TAbortAfter never{std::numeric_limits<int>::max()};
    const TRating full = Rate(password, never);
    ASSERT_TRUE(full.Completed);
    const auto isWord = [](const std::string& issue) {
        return issue.rfind("W: Password contains the dictionary word", 0) == 0;
    };
    const auto wordCount = std::count_if(full.Issues.begin(), full.Issues.end(), isWord);
    ASSERT_GT(wordCount, 0);
    const std::vector<std::string> suggestions = {S(kUpper), S(kNumbers), S(kSpecial)};
    // No length or lower-case suggestion: 200000 lowercase letters need neither.
    ASSERT_EQ(std::vector<std::string>(full.Issues.begin(), full.Issues.begin() + 3), suggestions);

    // Askings 2 and 3 fall inside the step: nothing is taken once it answers true.
    for (const int firstTrue : {2, 3}) {
        const TAbortAfter predicate{firstTrue};
        const TRating rating = Rate(password, predicate);
        EXPECT_FALSE(rating.Completed) << firstTrue;
        EXPECT_EQ(*predicate.Calls, firstTrue);
        EXPECT_EQ(rating.Bits, -12345);
        ASSERT_GE(rating.Issues.size(), suggestions.size());
        EXPECT_EQ(std::vector<std::string>(rating.Issues.begin(), rating.Issues.begin() + 3),
                  suggestions);
        EXPECT_TRUE(std::all_of(rating.Issues.begin() + 3, rating.Issues.end(), isWord));
        // Fewer word warnings than in the full rating show that the step stopped partway.
        EXPECT_LT(static_cast<long>(rating.Issues.size()) - 3, wordCount) << firstTrue;
    }
}

TEST(AnalysePassword, AsksInsideEveryPassOfALongText)
{
    // One symbol over and over is no word and no run: only the passes themselves can ask, the
    // word walk and both run finders, each every few thousand positions.
    const std::string password(200000, '!');
    const TAbortAfter never{std::numeric_limits<int>::max()};
    ASSERT_TRUE(Rate(password, never).Completed);
    // Each of the three passes asks once per kAbortInterval positions at least, which gives this
    // lower bound for the total.
    const int passAskings = static_cast<int>(password.size() / TRunFinder::kAbortInterval);
    EXPECT_GE(*never.Calls, 3 * passAskings);

    // The last asking but one lies inside the alphabetic pass: the rating gives up there.
    const TAbortAfter late{*never.Calls - 1};
    const TRating rating = Rate(password, late);
    EXPECT_FALSE(rating.Completed);
    EXPECT_EQ(*late.Calls, *never.Calls - 1);
    EXPECT_EQ(rating.Bits, -12345);
}

TEST(AnalysePassword, AbortFromStartKeepsSuggestionsAndExtendedWarning)
{
    // The leading \x01 counts as an extended character; that warning and the suggestions come
    // before the first asking, so they stay even when the very first asking aborts.
    const TRating rating = Rate("\x01qwerty", [] { return true; });
    EXPECT_FALSE(rating.Completed);
    EXPECT_EQ(rating.Bits, -12345);
    EXPECT_EQ(rating.Issues, (std::vector<std::string>{S(kLength), S(kUpper), S(kNumbers),
                                                       S(kSpecial), kExtended}));
}

TEST(AnalysePassword, FailingPredicateCountsAsGoOn)
{
    // A throwing predicate is taken as false: the rating completes with the same 11 bits as an
    // undisturbed rating of "qwerty".
    const TRating rating =
        Rate("qwerty", []() -> bool { throw std::runtime_error("predicate failed"); });
    EXPECT_TRUE(rating.Completed);
    EXPECT_EQ(rating.Bits, 11);
}

TEST(AnalysePassword, IndexAndLinearScanRateAlikeWithAndWithoutIssueList)
{
    const TWordIndex& words = SharedWordIndex();
    const TWordFinder linear = [&words](std::string_view text) {
        return LinearFindDictionaryWord(text, words);
    };
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pickWord(0, words.Count() - 1);
    std::uniform_int_distribution<int> pickByte(32, 126);
    // Even rounds join two index words with one printable byte between them, so words are surely
    // found; odd rounds use 12 random printable bytes.
    for (int round = 0; round < 16; ++round) {
        std::string password;
        if (round % 2 == 0) {
            password = std::string(words.GetWord(pickWord(random))) +
                       static_cast<char>(pickByte(random)) +
                       std::string(words.GetWord(pickWord(random)));
        } else {
            for (int length = 0; length < 12; ++length) {
                password += static_cast<char>(pickByte(random));
            }
        }
        TIssueList indexIssues;
        TIssueList linearIssues;
        std::int32_t bits[3] = {};
        std::int32_t quality[3] = {};
        ASSERT_TRUE(AnalysePassword(password, &words, bits[0], quality[0], &indexIssues, {}));
        ASSERT_TRUE(AnalysePassword(password, linear, bits[1], quality[1], &linearIssues, {}));
        // A third rating without an issue list must not change bits or quality.
        ASSERT_TRUE(AnalysePassword(password, &words, bits[2], quality[2], nullptr, {}));
        EXPECT_EQ(bits[0], bits[1]) << password;
        EXPECT_EQ(bits[0], bits[2]) << password;
        EXPECT_EQ(quality[0], quality[1]) << password;
        EXPECT_EQ(quality[0], quality[2]) << password;
        ASSERT_EQ(indexIssues.Count(), linearIssues.Count()) << password;
        for (int index = 0; index < indexIssues.Count(); ++index) {
            EXPECT_EQ(dynamic_cast<TIssue*>(indexIssues.GetItem(index))->Text,
                      dynamic_cast<TIssue*>(linearIssues.GetItem(index))->Text);
        }
    }
}

// Texts thick with runs that overlap and touch: pieces of either reference, forwards or
// backwards, glued with letters, digits, blanks and other bytes.
std::string MakeRunnyText(std::mt19937& random, std::size_t length)
{
    const std::string_view references[] = {kKeyboardRows, kAlphabet};
    const std::string fillers = "aqz09 A!\xE9";
    std::string text;
    while (text.size() < length) {
        const std::string_view reference = references[random() % 2];
        const std::size_t start = random() % reference.size();
        std::string piece(reference.substr(start, 1 + random() % 12));
        if (random() % 2 == 0) {
            piece.assign(piece.rbegin(), piece.rend());
        }
        text += piece;
        for (int filler = static_cast<int>(random() % 3); filler > 0; --filler) {
            text += fillers[random() % fillers.size()];
        }
    }
    text.resize(length);
    return text;
}

// As the rating does: keyboard runs first, alphabetic runs in what they leave.
void ExpectRunsFoundAsRescanningFinds(const std::string& text)
{
    // Each search gets its own copy of the text; after each reference the two copies must match,
    // so the alphabetic pass runs on whatever the keyboard pass left in both.
    std::string rescanned = text;
    std::string found = text;
    for (const TRunReference* reference : {&kKeyboardReference, &kAlphabetReference}) {
        const std::vector<TFoundRun> expected = RescanFindRuns(rescanned, reference->GetText());
        std::vector<TFoundRun> runs;
        TRunFinder finder(found, *reference);
        // Collecting stops at the first length of 1 or less, which is kept as the last entry, or
        // once one entry more than expected has been taken, so a finder that never ends still
        // fails the comparison.
        do {
            runs.emplace_back();
            runs.back().Length = finder.FindNext(runs.back().Run);
        } while (runs.back().Length > 1 && runs.size() <= expected.size());
        ASSERT_EQ(runs, expected) << "text: " << text;
        ASSERT_EQ(found, rescanned) << "text: " << text;
    }
}

TEST(TRunFinder, FindsWhatRescanningFindsOnSeededTexts)
{
    std::mt19937 random(20261212);
    std::uniform_int_distribution<int> pickLetter('a', 'z');
    for (int round = 0; round < 120; ++round) {
        // The first 40 rounds cover lengths 0 to 39, the empty text included; later rounds go up
        // to 3999 characters, and every third round is plain random letters.
        const std::size_t length = round < 40 ? static_cast<std::size_t>(round) : random() % 4000;
        std::string text;
        if (round % 3 == 2) {
            for (std::size_t position = 0; position < length; ++position) {
                text += static_cast<char>(pickLetter(random));
            }
        } else {
            text = MakeRunnyText(random, length);
        }
        ExpectRunsFoundAsRescanningFinds(text);
    }
}

TEST(TRunFinder, FindsWhatRescanningFindsInRepeatedPieces)
{
    // Long texts where runs of one length touch or nest: taking one leaves the position after
    // it a run as long as those still to come, and shortens the ones before it.
    for (const std::string_view piece : {"ab", "aba", "qwertyuiop", "poiuytrewq", "qwerty1",
                                         "abcdefghijklmnopqrstuvwxyz0123456789", "zyxw", "lkjh"}) {
        std::string text;
        while (text.size() < 1000) {
            text += piece;
        }
        ExpectRunsFoundAsRescanningFinds(text);
    }
}

// What a sink hears as a rating goes is what an issue list keeps: every finding, in order, of
// the kind kept, its parts joined into the text kept.
TEST(AnalysePassword, SinkHearsTheFindingsAListKeeps)
{
    class TRecordingSink final : public TFindingSink
    {
    public:
        void Add(std::int32_t kind, std::initializer_list<std::string_view> parts) override
        {
            // A finding's parts are joined in order into one text, with the same prefixes Rate
            // uses, so the two records can be compared directly.
            std::string text = kind == kIssueSuggestion ? "S: " : "W: ";
            for (const std::string_view part : parts) {
                text += part;
            }
            Heard.push_back(text);
        }
        std::vector<std::string> Heard;
    };
    std::mt19937 random(17);
    std::vector<std::string> passwords = {"", "qwerty", "xQ7!xQ7!", "a\xE9 a", "correcthorse"};
    for (const std::size_t length : {12, 127, 128, 129, 5000}) {
        passwords.push_back(MakeRunnyText(random, length));
    }
    for (const std::string& password : passwords) {
        const TRating listed = Rate(password);
        TRecordingSink sink;
        std::int32_t bits = 0;
        std::int32_t quality = 0;
        // This overload reports findings to the sink as the rating goes, instead of into a list.
        ASSERT_TRUE(AnalysePassword(password, &SharedWordIndex(), bits, quality, sink, {}));
        EXPECT_EQ(bits, listed.Bits) << password;
        EXPECT_EQ(quality, listed.Quality) << password;
        EXPECT_EQ(sink.Heard, listed.Issues) << password;
    }
}

TEST(GetVerdict, StepsOfTenBitsWithNobodyBelowZero)
{
    // Verdicts change every 10 bits: 9 is still "nobody" and 10 is the next step; every negative
    // value down to the int32 minimum is "nobody", and everything from 110 up to the int32 maximum
    // gets the top verdict.
    const struct
    {
        std::int32_t bits;
        const char* verdict;
    } cases[] = {
        {std::numeric_limits<std::int32_t>::min(), "nobody"},
        {-100, "nobody"},
        {-10, "nobody"},
        {-9, "nobody"},
        {0, "nobody"},
        {9, "nobody"},
        {10, "younger brother or sister"},
        {29, "most people"},
        {45, "patient script kiddies"},
        {99, "today's world"},
        {109, "tomorrow's world"},
        {110, "mortal civilizations"},
        {std::numeric_limits<std::int32_t>::max(), "mortal civilizations"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetVerdict(c.bits), c.verdict) << c.bits;
    }
}

}  // namespace
}  // namespace kestrix
