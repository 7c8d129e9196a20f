#include <vector>

#include <gtest/gtest.h>

#include "model/unitIssue.h"

namespace kestrix {
namespace {

TEST(TIssue, NewRecordAndClearGiveDefaults)
{
    TIssue issue;
    EXPECT_EQ(issue.Kind, kIssueSuggestion);
    EXPECT_EQ(issue.Text, "");
    EXPECT_EQ(issue.ID, -1);
    EXPECT_EQ(issue.Owner, nullptr);
    issue.Kind = kIssueStrength;
    issue.Text = "t";
    issue.Name = "n";
    issue.Clear();
    EXPECT_EQ(issue.Kind, kIssueSuggestion);
    EXPECT_EQ(issue.Text, "");
    EXPECT_EQ(issue.Name, "");
}

TEST(TIssue, AssignCopiesOwnFieldsFromIssuesOnly)
{
    TIssue source;
    source.ID = 3;
    source.Kind = kIssueVerdict;
    source.Text = "Should protect you against x.";
    TIssue copy;
    copy.Assign(&source);
    EXPECT_EQ(copy.ID, 3);
    EXPECT_EQ(copy.Kind, kIssueVerdict);
    EXPECT_EQ(copy.Text, source.Text);

    TNamedObject base;
    base.ID = 4;
    copy.Assign(&base);
    EXPECT_EQ(copy.ID, 4);
    EXPECT_EQ(copy.Kind, kIssueVerdict);
    EXPECT_EQ(copy.Text, source.Text);
}

TEST(AddIssue, AddsNonEmptyTextsOnly)
{
    AddIssue(nullptr, kIssueWarning, "ignored");

    std::vector<std::int32_t> codes;
    TIssueList list;
    list.Subscribe(&codes, [&codes](TNamedObject*, std::int32_t code) {
        codes.push_back(code);
        return kAnswerGoOn;
    });
    AddIssue(&list, kIssueWarning, "");
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(codes.empty());

    AddIssue(&list, kIssueStrength, "Password strength: 12 bits.");
    ASSERT_EQ(list.Count(), 1);
    const auto* issue = dynamic_cast<const TIssue*>(list.GetItem(0));
    ASSERT_NE(issue, nullptr);
    EXPECT_EQ(issue->Kind, kIssueStrength);
    EXPECT_EQ(issue->Text, "Password strength: 12 bits.");
    EXPECT_EQ(issue->Owner, &list);
    EXPECT_EQ(codes, (std::vector<std::int32_t>{kEventAdding, kEventAdded}));
}

TEST(AddIssue, RejectedRecordIsFreedQuietly)
{
    TIssueList list;
    list.Subscribe(&list, [](TNamedObject*, std::int32_t code) {
        return code == kEventAdding ? kAnswerReject : kAnswerGoOn;
    });
    AddIssue(&list, kIssueSuggestion, "advice");
    EXPECT_EQ(list.Count(), 0);
}

}  // namespace
}  // namespace kestrix
