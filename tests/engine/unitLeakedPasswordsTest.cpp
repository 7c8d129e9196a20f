/*
 * Tests leaked-password lookup, which joins an optional breach list to a built-in list, and how a
 * found leak becomes a description, a verdict, a quality and a warning. A fake breach list answers
 * from a map keyed by password hash and records every hash it is asked, so a test can check that
 * lookups go by hash and how many there were. The first constructor argument switches the built-in
 * list on or off; the breach list is given as an owned object or as null.
 */
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/unitBreachList.h"
#include "engine/unitLeakedPasswords.h"
#include "model/unitIssue.h"

namespace kestrix {
namespace {

// A breach list that knows the hashes it is given and records what it is asked.
class TFakeBreachList final : public TBreachList
{
public:
    // The asked vector is held by reference, so each test declares it before the lookup that owns
    // this fake and lets it outlive that lookup.
    TFakeBreachList(std::map<TSha1Digest, TLeak> known, std::vector<TSha1Digest>& asked,
                    bool broken = false)
        : Known(std::move(known)), Asked(asked), Broken(broken)
    {
    }

    // The hash is recorded before the broken check, so a broken list still shows that it was
    // asked.
    std::optional<TLeak> Find(const TSha1Digest& hash) const override
    {
        Asked.push_back(hash);
        if (Broken) {
            throw TBreachListError("The breach list /tmp/list is truncated.");
        }
        const auto found = Known.find(hash);
        return found == Known.end() ? std::nullopt : std::optional<TLeak>(found->second);
    }

private:
    std::map<TSha1Digest, TLeak> Known;
    std::vector<TSha1Digest>& Asked;
    bool Broken;
};

TLeak CorpusLeak(std::uint64_t count)
{
    // A corpus leak carries a count and an empty third field, which DescribeLeak words as a count
    // of breaches.
    return {TLeakSource::Corpus, count, {}};
}

TEST(TLeakedPasswords, BreachListAnswerWinsAndBuiltInListFillsIn)
{
    std::vector<TSha1Digest> asked;
    const TLeakedPasswords leaks(
        true, std::make_unique<TFakeBreachList>(
                  std::map<TSha1Digest, TLeak>{{LeakHash("password"), CorpusLeak(9545824)},
                                               {LeakHash("Xk7#qPz!2w"), CorpusLeak(2)}},
                  asked));
    EXPECT_TRUE(leaks.Enabled());

    // "password" is known to both lists here; the Corpus source and the count of 9545824 show that
    // the breach list's answer is taken over the built-in one.
    const std::optional<TLeak> both = leaks.Find("password");
    ASSERT_TRUE(both);
    EXPECT_EQ(both->Source, TLeakSource::Corpus);
    EXPECT_EQ(both->Count, 9545824U);
    // The list is asked by the hash of the password, never by the password itself.
    ASSERT_EQ(asked.size(), 1U);
    EXPECT_EQ(asked[0], LeakHash("password"));

    EXPECT_EQ(leaks.Find("Xk7#qPz!2w")->Count, 2U);  // known to the breach list alone

    // Unknown to the fake, so this answer comes from the built-in list, which gives no count.
    const std::optional<TLeak> builtIn = leaks.Find("iloveyou");
    ASSERT_TRUE(builtIn);
    EXPECT_EQ(builtIn->Source, TLeakSource::BuiltIn);
    EXPECT_EQ(builtIn->Count, std::nullopt);

    EXPECT_EQ(leaks.Find("Xk7#qPz!2wUnknown"), std::nullopt);
}

TEST(TLeakedPasswords, SwitchedOffListsAreNotAsked)
{
    const TLeakedPasswords none;
    EXPECT_FALSE(none.Enabled());
    EXPECT_EQ(none.Find("password"), std::nullopt);
    EXPECT_EQ(none.FindBuiltIn("password"), std::nullopt);

    std::vector<TSha1Digest> asked;
    // With the built-in list off, the breach list is still asked once; its empty map makes the
    // answer empty.
    const TLeakedPasswords breachesOnly(
        false, std::make_unique<TFakeBreachList>(std::map<TSha1Digest, TLeak>{}, asked));
    EXPECT_EQ(breachesOnly.Find("password"), std::nullopt);
    EXPECT_EQ(asked.size(), 1U);

    const TLeakedPasswords builtInOnly(true, nullptr);
    EXPECT_TRUE(builtInOnly.Enabled());
    EXPECT_TRUE(builtInOnly.Find("password"));
    // The empty password is not found even with the built-in list on.
    EXPECT_EQ(builtInOnly.Find(""), std::nullopt);
}

TEST(TLeakedPasswords, BrokenBreachListIsReportedNotTakenForUnknown)
{
    std::vector<TSha1Digest> asked;
    const TLeakedPasswords leaks(
        true, std::make_unique<TFakeBreachList>(std::map<TSha1Digest, TLeak>{}, asked, true));
    // A breach list that throws makes Find throw as well, rather than answer as if the password
    // were unknown; the cast drops the unused result.
    EXPECT_THROW(static_cast<void>(leaks.Find("Xk7#qPz!2w")), TBreachListError);
    // What is left to ask still answers.
    EXPECT_TRUE(leaks.FindBuiltIn("password"));
}

TEST(DescribeLeak, NamesWhereThePasswordWasFound)
{
    // The third field decides the built-in wording: empty gives the generic text, and a word gives
    // the disguise text quoting it; counts of 1 and 2 check the singular and plural forms.
    const struct
    {
        TLeak leak;
        const char* text;
    } cases[] = {
        {{TLeakSource::BuiltIn, std::nullopt, ""},
         "This is one of the most common leaked passwords."},
        {{TLeakSource::BuiltIn, std::nullopt, "password"},
         "This is a common leaked password in disguise (\"password\")."},
        {CorpusLeak(1), "This password has appeared 1 time in data breaches."},
        {CorpusLeak(2), "This password has appeared 2 times in data breaches."},
        {CorpusLeak(9545824), "This password has appeared 9545824 times in data breaches."},
        {{TLeakSource::Filter, std::nullopt, ""}, "This password appears in the breach list."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DescribeLeak(c.leak), c.text);
    }
}

TEST(GetResultVerdict, LeakedPasswordProtectsAgainstNobodyWhateverItsStrength)
{
    const std::optional<TLeak> leak = CorpusLeak(3);
    EXPECT_EQ(GetResultVerdict(81, leak), "nobody: this password is known to attackers");
    EXPECT_EQ(GetResultVerdict(81, std::nullopt), "most governments");
    // A leak forces the quality to 0 and the verdict to nobody, even at 81 bits, which otherwise
    // rate "most governments".
    EXPECT_EQ(GetResultQuality(100, leak), 0);
    EXPECT_EQ(GetResultQuality(100, std::nullopt), 100);

    TIssueList issues;
    AddLeakWarning(*leak, &issues);
    // A null list is accepted and adds nothing, so the one list ends with exactly one warning.
    AddLeakWarning(*leak, nullptr);
    ASSERT_EQ(issues.Count(), 1);
    const auto& issue = static_cast<const TIssue&>(*issues.GetItem(0));
    EXPECT_EQ(issue.Kind, kIssueWarning);
    EXPECT_EQ(issue.Text, "This password has appeared 3 times in data breaches.");
}

}  // namespace
}  // namespace kestrix
