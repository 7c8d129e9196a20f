/*
 * Tests TPassword records and TPasswordList directly and through streams and files: a record's
 * defaults and Clear, Assign from another password or from a base-class issue, AddPassword with a
 * subscriber that may reject, and saving then loading a list. Each test builds its own list.
 * Records reach lists through AddPassword and are read back with GetItem and dynamic_cast, so a
 * record of the wrong type shows as a null pointer. The file test writes under the system
 * temporary folder, in a name holding the process id, and removes that folder at the end.
 */
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/unitIssue.h"
#include "model/unitPassword.h"
#include "model/unitStreams.h"

namespace kestrix {
namespace {

TEST(TPassword, NewRecordAndClearGiveDefaults)
{
    TPassword password;
    // The first pass checks a newly constructed record. The second checks the same record after
    // every field was set to a non-default and Clear ran, so Clear must restore each default,
    // including ID -1 and a null Owner.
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

    // A null source leaves every field as it was rather than clearing it.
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
    // Assign takes a base-class pointer. From an issue only the shared fields Owner, ID, Name and
    // Tag are copied, and the password's own fields keep their values.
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
    // A null list must be tolerated: the call neither crashes nor throws.
    AddPassword(nullptr, "ignored", 1, 2);

    TPasswordList list;
    AddPassword(&list, "abc", 12, 23);
    ASSERT_EQ(list.Count(), 1);
    const auto* added = dynamic_cast<const TPassword*>(list.GetItem(0));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->Password, "abc");
    EXPECT_EQ(added->Bits, 12);
    EXPECT_EQ(added->Quality, 23);
    // AddPassword sets only the password, bits and quality, so the ID stays at the record default
    // of -1.
    EXPECT_EQ(added->ID, -1);

    // The subscriber answers reject only to the added event, so the next add is refused after the
    // record was built, and the count stays at 1.
    list.Subscribe(&list, [](TNamedObject*, std::int32_t code) {
        return code == kEventAdded ? kAnswerReject : kAnswerGoOn;
    });
    AddPassword(&list, "def", 1, 1);  // rejected: freed, no failure
    EXPECT_EQ(list.Count(), 1);
}

TEST(TPasswordList, StreamRoundTripKeepsEveryStoredField)
{
    TPasswordList list;
    AddPassword(&list, "Tr0ub4dor&3", 28, 53);
    // A second record with an empty password and Bits -1 checks that empty strings and negative
    // numbers survive the round trip.
    AddPassword(&list, "", -1, 0);
    auto* first = dynamic_cast<TPassword*>(list.GetItem(0));
    first->Reserved = -7;
    first->ID = 5;
    first->Name = "n";
    // The record's size is checked as a fixed sum after Reserved, ID and Name were changed; the
    // round trip below shows that all three are stored.
    EXPECT_EQ(first->GetStreamSize(), 9 + 6 + (11 + 5) + 27);

    TMemoryStream stream;
    list.SaveToStream(stream);
    // The list's forecast of its stream size must equal the bytes SaveToStream actually wrote.
    EXPECT_EQ(stream.GetSize(), list.GetStreamSize());
    // Loading reads from the current position, so the stream is rewound first.
    stream.Seek(0, kSeekFromBeginning);

    TPasswordList loaded;
    // LoadFromStream returns the number of records it read, here both of them.
    EXPECT_EQ(loaded.LoadFromStream(&stream, -1), 2);
    ASSERT_EQ(loaded.Count(), 2);
    const auto* copy = dynamic_cast<const TPassword*>(loaded.GetItem(0));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Password, "Tr0ub4dor&3");
    EXPECT_EQ(copy->Bits, 28);
    EXPECT_EQ(copy->Quality, 53);
    EXPECT_EQ(copy->Reserved, -7);
    EXPECT_EQ(copy->ID, 5);
    EXPECT_EQ(copy->Name, "n");
    EXPECT_EQ(dynamic_cast<const TPassword*>(loaded.GetItem(1))->Bits, -1);
}

TEST(TPasswordList, LoadingIssuesAsPasswordsFails)
{
    TIssueList issues;
    AddIssue(&issues, kIssueWarning, "w");
    TMemoryStream stream;
    issues.SaveToStream(stream);
    stream.Seek(0, kSeekFromBeginning);
    TPasswordList passwords;
    // An issue list's stream is not a password stream, so the load throws and adds no record.
    EXPECT_THROW(passwords.LoadFromStream(&stream, -1), std::runtime_error);
    EXPECT_EQ(passwords.Count(), 0);
}

TEST(TPasswordList, FileLoadAppendsWithoutLoadNotices)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("kestrix-passwords-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string name = (folder / "passwords.dat").string();

    TPasswordList saved(true);  // guarded: the password list's own load must ignore that
    AddPassword(&saved, "p1", 10, 19);
    AddPassword(&saved, "p2", 20, 38);
    saved.SaveToFile(name);
    // The save may leave a .bkp file beside the target. It is removed so that the later load of
    // that name finds no file.
    std::filesystem::remove(name + ".bkp");

    std::vector<std::int32_t> codes;
    TPasswordList list(true);
    // A record already in the list shows that LoadFromFile appends rather than replaces: p1 and p2
    // end up at indices 1 and 2.
    AddPassword(&list, "p0", 1, 1);
    list.Subscribe(&codes, [&codes](TNamedObject*, std::int32_t code) {
        codes.push_back(code);
        return kAnswerGoOn;
    });
    list.LoadFromFile(name);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(dynamic_cast<const TPassword*>(list.GetItem(2))->Password, "p2");
    // The subscriber gets only one adding and one added notice per loaded record; no notice marks
    // the start or end of the load.
    EXPECT_EQ(codes,
              (std::vector<std::int32_t>{kEventAdding, kEventAdded, kEventAdding, kEventAdded}));
    // A missing file throws TFileOpenError.
    EXPECT_THROW(list.LoadFromFile(name + ".bkp"), TFileOpenError);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace kestrix
