#include <gtest/gtest.h>

#include "model/unitIssue.h"
#include "model/unitPassword.h"

namespace kestrix {
namespace {

TEST(TPassword, NewRecordAndClearGiveDefaults)
{
    TPassword password;
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(password.Password, "");
        EXPECT_EQ(password.Bits, 0);
        EXPECT_EQ(password.Quality, 0);
        EXPECT_EQ(password.Reserved, 0);
        EXPECT_EQ(password.ID, -1);
        EXPECT_EQ(password.Name, "");
        EXPECT_EQ(password.Tag, 0u);
        EXPECT_EQ(password.Owner, nullptr);
        password.Password = "x";
        password.Bits = -2;
        password.Quality = 3;
        password.Reserved = 4;
        password.ID = 5;
        password.Name = "n";
        password.Tag = 6;
        password.Clear();
    }
}

TEST(TPassword, AssignCopiesAllFieldsFromAPassword)
{
    TPasswordList list;
    TPassword source;
    source.Owner = &list;
    source.ID = 1;
    source.Name = "n";
    source.Tag = 2;
    source.Password = "pw";
    source.Bits = -1;
    source.Quality = 40;
    source.Reserved = 7;

    TPassword copy;
    copy.Assign(&source);
    EXPECT_EQ(copy.Owner, &list);
    EXPECT_EQ(copy.ID, 1);
    EXPECT_EQ(copy.Name, "n");
    EXPECT_EQ(copy.Tag, 2u);
    EXPECT_EQ(copy.Password, "pw");
    EXPECT_EQ(copy.Bits, -1);
    EXPECT_EQ(copy.Quality, 40);
    EXPECT_EQ(copy.Reserved, 7);

    copy.Assign(nullptr);
    EXPECT_EQ(copy.Password, "pw");
    EXPECT_EQ(copy.ID, 1);
}

TEST(TPassword, AssignFromAnIssueCopiesBaseFieldsOnly)
{
    TIssueList list;
    TIssue issue;
    issue.Owner = &list;
    issue.ID = 8;
    issue.Name = "issue";
    issue.Tag = 9;
    issue.Kind = kIssueWarning;
    issue.Text = "text";

    TPassword password;
    password.Password = "keep";
    password.Bits = 1;
    password.Quality = 2;
    password.Reserved = 3;
    password.Assign(&issue);
    EXPECT_EQ(password.Owner, &list);
    EXPECT_EQ(password.ID, 8);
    EXPECT_EQ(password.Name, "issue");
    EXPECT_EQ(password.Tag, 9u);
    EXPECT_EQ(password.Password, "keep");
    EXPECT_EQ(password.Bits, 1);
    EXPECT_EQ(password.Quality, 2);
    EXPECT_EQ(password.Reserved, 3);
}

TEST(AddPassword, AddsFilledRecordAndToleratesRejection)
{
    AddPassword(nullptr, "ignored", 1, 2);

    TPasswordList list;
    AddPassword(&list, "abc", 12, 23);
    ASSERT_EQ(list.Count(), 1);
    const auto* added = dynamic_cast<const TPassword*>(list.GetItem(0));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->Password, "abc");
    EXPECT_EQ(added->Bits, 12);
    EXPECT_EQ(added->Quality, 23);
    EXPECT_EQ(added->ID, -1);

    list.Subscribe(&list, [](TNamedObject*, std::int32_t code) {
        return code == kEventAdded ? kAnswerReject : kAnswerGoOn;
    });
    AddPassword(&list, "def", 1, 1);  // rejected: freed, no failure
    EXPECT_EQ(list.Count(), 1);
}

}  // namespace
}  // namespace kestrix
