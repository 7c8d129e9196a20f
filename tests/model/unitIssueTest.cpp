/*
 * Tests the issue records kept in a TIssueList: their defaults, copying and stream form, and the
 * AddIssue and CopyCheckIssues helpers. AddIssue creates a record only for a non-empty text and a
 * non-null list, and adds it through the list's usual Adding and Added notices. Loading and
 * copying likewise build new TIssue records owned by the target list.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/unitIssue.h"
#include "model/unitStreams.h"

namespace kestrix {
namespace {

TEST(TIssue, NewRecordAndClearGiveDefaults)
{
    TIssue issue;
    // A new issue is a suggestion with empty text, ID -1 and no owner, and Clear restores these
    // values.
    EXPECT_EQ(issue.Kind, kIssueSuggestion);
    EXPECT_EQ(issue.Text, "");
    EXPECT_EQ(issue.ID, -1);
    EXPECT_EQ(issue.Owner, nullptr);
    issue.Kind = kIssueStrength;
    issue.Text = "t";
    issue.Name = std::string("n");  // from a literal, GCC 12 at -O3 warns of overlapping copies
    issue.Clear();
    EXPECT_EQ(issue.Kind, kIssueSuggestion);
    EXPECT_EQ(issue.Text, "");
    EXPECT_EQ(issue.Name, "");
}

// Assign from a plain TNamedObject takes only the base fields, here the ID, and leaves Kind and
// Text as they were.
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
    // A null list is ignored and does not crash.
    AddIssue(nullptr, kIssueWarning, "ignored");

    std::vector<std::int32_t> codes;
    TIssueList list;
    list.Subscribe(&codes, [&codes](TNamedObject*, std::int32_t code) {
        codes.push_back(code);
        return kAnswerGoOn;
    });
    // An empty text creates no record, so subscribers hear nothing at all.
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

// When the Adding notice is rejected, the list stays empty and AddIssue reports nothing to its
// caller.
TEST(AddIssue, RejectedRecordIsFreedQuietly)
{
    TIssueList list;
    list.Subscribe(&list, [](TNamedObject*, std::int32_t code) {
        return code == kEventAdding ? kAnswerReject : kAnswerGoOn;
    });
    AddIssue(&list, kIssueSuggestion, "advice");
    EXPECT_EQ(list.Count(), 0);
}

std::vector<std::uint8_t> Contents(TMemoryStream& stream)
{
    return {stream.GetMemory(), stream.GetMemory() + stream.GetSize()};
}

TEST(TIssue, StreamFormIsTheDocumentedThirtyBytes)
{
    TIssue issue;
    issue.Kind = kIssueVerdict;
    issue.Text = "ab";
    TMemoryStream stream;
    issue.SaveToStream(stream);
    // The ID takes 9 bytes, the empty Name 5, Kind 9 and Text 5 + 2, which gives 30, the same
    // total GetStreamSize must report.
    const std::vector<std::uint8_t> expected = {
        0x01, 0x04, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF,  // ID -1
        0x05, 0x00, 0x00, 0x00, 0x00,                          // empty Name
        0x01, 0x04, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,  // Kind 2
        0x05, 0x02, 0x00, 0x00, 0x00, 0x61, 0x62};             // Text "ab"
    EXPECT_EQ(Contents(stream), expected);
    EXPECT_EQ(issue.GetStreamSize(), 30);

    stream.Seek(0, kSeekFromBeginning);
    TIssue loaded;
    loaded.LoadFromStream(stream);
    EXPECT_EQ(loaded.Kind, kIssueVerdict);
    EXPECT_EQ(loaded.Text, "ab");
    EXPECT_EQ(loaded.ID, -1);
}

TEST(TIssueList, LoadMakesIssuesWithAdditionNoticesOnly)
{
    TIssueList source;
    AddIssue(&source, kIssueWarning, "first");
    AddIssue(&source, kIssueSuggestion, "second");
    TMemoryStream stream;
    source.SaveToStream(stream);
    stream.Seek(0, kSeekFromBeginning);

    std::vector<std::int32_t> codes;
    // The list already holds one record, so the two loaded ones are appended behind it at
    // positions 1 and 2.
    TIssueList list;
    AddIssue(&list, kIssueStrength, "already here");
    list.Subscribe(&codes, [&codes](TNamedObject*, std::int32_t code) {
        codes.push_back(code);
        return kAnswerGoOn;
    });
    // The count -1 reads every record, and the result is the number read. Each loaded record
    // brings only Adding and Added notices, with no Clear.
    EXPECT_EQ(list.LoadFromStream(&stream, -1), 2);
    EXPECT_EQ(codes,
              (std::vector<std::int32_t>{kEventAdding, kEventAdded, kEventAdding, kEventAdded}));
    ASSERT_EQ(list.Count(), 3);
    const auto* second = dynamic_cast<const TIssue*>(list.GetItem(2));
    ASSERT_NE(second, nullptr);  // an issue, although ItemClass names the base record
    EXPECT_EQ(second->Kind, kIssueSuggestion);
    EXPECT_EQ(second->Text, "second");
}

TEST(CopyCheckIssues, AppendsCopiesAfterTheWindowLines)
{
    TIssueList worker;
    AddIssue(&worker, kIssueWarning, "Contains a dictionary word.");
    AddIssue(&worker, kIssueSuggestion, "Add digits.");
    int added = 0;  // outlives the list, which notifies its subscriber when it goes
    TIssueList window;
    AddIssue(&window, kIssueStrength, "Password strength: 20 bits.");
    AddIssue(&window, kIssueVerdict, "Should protect you against x.");
    window.Subscribe(&added, [&added](TNamedObject* record, std::int32_t code) {
        // Counts only Added notices for a real record, so the Clear sent when the window list is
        // destroyed adds nothing.
        added += code == kEventAdded && record != nullptr ? 1 : 0;
        return kAnswerGoOn;
    });

    CopyCheckIssues(worker, window);
    EXPECT_EQ(added, 2);
    ASSERT_EQ(window.Count(), 4);
    // Index 2 is the first copy, since the two window lines come first, and it is a new object
    // rather than the worker's record.
    const auto* copy = dynamic_cast<const TIssue*>(window.GetItem(2));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, worker.GetItem(0));
    EXPECT_EQ(copy->Text, "Contains a dictionary word.");
    EXPECT_EQ(copy->Owner, &window);
    EXPECT_EQ(dynamic_cast<const TIssue*>(window.GetItem(3))->Kind, kIssueSuggestion);

    worker.Clear();  // the window's copies do not depend on the worker's records
    EXPECT_EQ(dynamic_cast<const TIssue*>(window.GetItem(3))->Text, "Add digits.");
    // With an empty worker list, nothing is appended.
    CopyCheckIssues(worker, window);
    EXPECT_EQ(window.Count(), 4);
}

}  // namespace
}  // namespace kestrix
