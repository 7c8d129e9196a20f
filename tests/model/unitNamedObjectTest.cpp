/*
 * Tests TNamedObject records and the TNamedObjectList that owns them. Every change to the list is
 * announced to subscribers, whose answers can let it go on, stop later subscribers or reject it,
 * and a rejected record is either handed back or parked until claimed with TakeRejected. Save and
 * load bracket their work with begin and end notices and refuse to nest inside each other. A
 * guarded list, made with true, also writes a checksum file and a backup file, and on load chooses
 * among the three files. Counted records and a recording subscriber let the tests see which
 * records were freed and which notices were sent, in order.
 */
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "model/unitCRC32.h"
#include "model/unitDataStreaming.h"
#include "model/unitNamedObject.h"
#include "model/unitStreams.h"
#include "tempFolder.h"

namespace kestrix {
namespace {

// Counts its own destruction, so that tests can tell "freed" from "left alone".
class TCountedRecord : public TNamedObject
{
public:
    // The counter is held by reference, so it must outlive the record; tests whose lists are
    // destroyed at scope end declare it first.
    explicit TCountedRecord(int& freed, std::int32_t id = -1) : Freed(freed) { ID = id; }
    ~TCountedRecord() override { ++Freed; }

private:
    int& Freed;
};

// One notice as a subscriber saw it; the defaulted comparison lets whole logs be compared with
// EXPECT_EQ.
struct TEvent
{
    TNamedObject* Record;
    std::int32_t Code;
    bool operator==(const TEvent&) const = default;
};

// A subscriber that logs every notice and answers through a replaceable rule.
struct TRecorder
{
    std::vector<TEvent> Events;
    // Left empty, every notice is answered with kAnswerGoOn.
    std::function<std::uint8_t(TNamedObject*, std::int32_t)> Answer;

    void SubscribeTo(TNamedObjectList& list)
    {
        // The recorder itself is the target, so it can be subscribed to a given list only once; a
        // second Subscribe with the same target is ignored.
        list.Subscribe(this, [this](TNamedObject* record, std::int32_t code) {
            Events.push_back({record, code});
            return Answer ? Answer(record, code) : kAnswerGoOn;
        });
    }
};

std::unique_ptr<TNamedObject> MakeRecord(int& freed, std::int32_t id = -1)
{
    // Returned as the base type, since Add takes a std::unique_ptr<TNamedObject> by reference.
    return std::make_unique<TCountedRecord>(freed, id);
}

// Adds records with the IDs given and returns their addresses.
std::vector<TNamedObject*> Fill(TNamedObjectList& list, int& freed, std::vector<std::int32_t> ids)
{
    std::vector<TNamedObject*> records;
    for (const std::int32_t id : ids) {
        std::unique_ptr<TNamedObject> record = MakeRecord(freed, id);
        // The address is taken before Add, because Add empties the pointer when it takes the
        // record.
        records.push_back(record.get());
        EXPECT_TRUE(list.Add(record));
    }
    return records;
}

TEST(TNamedObject, NewRecordHasDefaultsAndClearKeepsOwner)
{
    TNamedObjectList list;
    TNamedObject record;
    EXPECT_EQ(record.Owner, nullptr);
    EXPECT_EQ(record.ID, -1);
    EXPECT_EQ(record.Name, "");
    EXPECT_EQ(record.Tag, 0u);

    record.Owner = &list;
    record.ID = 5;
    record.Name = "n";
    record.Tag = 9;
    // Clear resets the ID to -1 and empties Name and Tag, but the Owner pointer survives.
    record.Clear();
    EXPECT_EQ(record.Owner, &list);
    EXPECT_EQ(record.ID, -1);
    EXPECT_EQ(record.Name, "");
    EXPECT_EQ(record.Tag, 0u);
}

TEST(TNamedObject, AssignCopiesOwnerTooAndIgnoresNull)
{
    int freed = 0;
    TNamedObjectList list;
    const auto records = Fill(list, freed, {7});
    records[0]->Name = "name";
    records[0]->Tag = 3;

    TNamedObject copy;
    // A null source leaves the record at its defaults.
    copy.Assign(nullptr);
    EXPECT_EQ(copy.ID, -1);
    copy.Assign(records[0]);
    EXPECT_EQ(copy.Owner, &list);  // names the list although the list does not hold it
    EXPECT_EQ(copy.ID, 7);
    EXPECT_EQ(copy.Name, "name");
    EXPECT_EQ(copy.Tag, 3u);
    EXPECT_EQ(list.Count(), 1);
}

TEST(TNamedObjectList, OutOfRangeIndexAnswersNoneAndDeletesNothing)
{
    int freed = 0;
    TRecorder recorder;
    TNamedObjectList list;
    Fill(list, freed, {1, 2});
    recorder.SubscribeTo(list);

    // -1 and Count(), here 2, are the first indices outside the list on either side.
    for (const int index : {-1, 2}) {
        EXPECT_EQ(list.GetItem(index), nullptr) << index;
        list.Delete(index);
    }
    EXPECT_EQ(list.Count(), 2);
    // Nothing out of range is announced, and no record is freed.
    EXPECT_TRUE(recorder.Events.empty());
    EXPECT_EQ(freed, 0);
}

TEST(TNamedObjectList, AddAndDeleteNotifyAndFree)
{
    TRecorder recorder;
    int freed = 0;
    TNamedObjectList list;
    recorder.SubscribeTo(list);
    std::unique_ptr<TNamedObject> record = MakeRecord(freed);
    TNamedObject* const raw = record.get();

    EXPECT_TRUE(list.Add(record));
    // A successful Add leaves the caller's pointer null and makes the list the record's owner.
    EXPECT_EQ(record, nullptr);
    EXPECT_EQ(raw->Owner, &list);
    EXPECT_EQ(list.GetItem(0), raw);

    // Delete frees the record after the Removing and Removed notices, both of which name it.
    list.Delete(0);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(freed, 1);
    const std::vector<TEvent> expected = {
        {raw, kEventAdding}, {raw, kEventAdded}, {raw, kEventRemoving}, {raw, kEventRemoved}};
    EXPECT_EQ(recorder.Events, expected);
}

TEST(TNamedObjectList, ClearFreesAllAndSendsOneNoticeEvenWhenEmpty)
{
    int freed = 0;
    TRecorder recorder;
    TNamedObjectList list;
    Fill(list, freed, {1, 2, 3});
    recorder.SubscribeTo(list);

    // Clear frees all three records but sends a single Clear notice with a null record, not a
    // Removing and Removed pair for each record.
    list.Clear();
    EXPECT_EQ(freed, 3);
    // A second Clear on the empty list still sends its notice.
    list.Clear();
    const std::vector<TEvent> expected = {{nullptr, kEventClear}, {nullptr, kEventClear}};
    EXPECT_EQ(recorder.Events, expected);
}

TEST(TNamedObjectList, DestructionSendsClearWhileSubscribed)
{
    TRecorder recorder;
    int freed = 0;
    {
        // The recorder is declared outside this block, so it still exists when the list's
        // destructor notifies it.
        TNamedObjectList list;
        Fill(list, freed, {1, 2});
        recorder.SubscribeTo(list);
    }
    EXPECT_EQ(freed, 2);
    const std::vector<TEvent> expected = {{nullptr, kEventClear}};
    EXPECT_EQ(recorder.Events, expected);
}

TEST(TNamedObjectList, UpdateBracketNotifiesOutermostTransitionsOnly)
{
    TRecorder recorder;
    TNamedObjectList list;
    recorder.SubscribeTo(list);

    list.EndUpdate();  // no bracket open: stays at 0, sends nothing
    EXPECT_EQ(list.GetUpdateCount(), 0);
    EXPECT_TRUE(recorder.Events.empty());

    // Only the step from 0 to 1 sends kEventBeginUpdate, and only the step from 1 back to 0 sends
    // kEventEndUpdate; the nested pair and the extra EndUpdate send nothing.
    list.BeginUpdate();
    list.BeginUpdate();
    EXPECT_EQ(list.GetUpdateCount(), 2);
    list.EndUpdate();
    list.EndUpdate();
    list.EndUpdate();
    EXPECT_EQ(list.GetUpdateCount(), 0);
    const std::vector<TEvent> expected = {{nullptr, kEventBeginUpdate}, {nullptr, kEventEndUpdate}};
    EXPECT_EQ(recorder.Events, expected);
}

TEST(TNamedObjectList, SubscribeKeepsFirstCallbackPerTarget)
{
    int first = 0;
    int second = 0;
    TNamedObjectList list;
    const int target = 0;
    list.Subscribe(&target, [&first](TNamedObject*, std::int32_t) {
        ++first;
        return kAnswerGoOn;
    });
    // This uses the same target as before, so this callback is dropped and the first one stays.
    list.Subscribe(&target, [&second](TNamedObject*, std::int32_t) {
        ++second;
        return kAnswerGoOn;
    });
    // A null target and, below, a null callback are both refused, so second is never counted.
    list.Subscribe(nullptr, [&second](TNamedObject*, std::int32_t) {
        ++second;
        return kAnswerGoOn;
    });
    list.Subscribe(&second, nullptr);

    // Clear sends one notice, so first counts 1.
    list.Clear();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);

    // After ClearSubscribers, the next Clear reaches no one.
    list.ClearSubscribers();
    list.Clear();
    EXPECT_EQ(first, 1);
}

TEST(TNamedObjectList, NotifyAnswersFollowTheSubscribers)
{
    // Going by the expected results, an answer of 1 is kAnswerHandled and stops the round, and 2
    // is kAnswerReject. The last answer given wins, other values count as 0, and a subscriber that
    // throws keeps the previous answer without stopping the rest.
    const struct
    {
        std::vector<int> answers;  // per subscriber; -1 throws
        std::uint8_t expected;
        int asked;
    } cases[] = {
        {{}, kAnswerGoOn, 0},
        {{0, 0}, kAnswerGoOn, 2},
        {{1, 2}, kAnswerHandled, 1},  // handled: later subscribers are not asked
        {{2, 0}, kAnswerGoOn, 2},     // the last answer counts
        {{0, 2}, kAnswerReject, 2},
        {{7, 0}, kAnswerGoOn, 2},  // unknown answers count as 0
        {{0, 9}, kAnswerGoOn, 2},
        {{2, -1}, kAnswerReject, 2},  // a failure keeps the previous answer
        {{-1, 0}, kAnswerGoOn, 2},    // and does not stop the others
    };
    for (const auto& c : cases) {
        // Each subscriber needs its own target address, since a repeated target would be ignored.
        std::vector<int> targets(c.answers.size());
        int asked = 0;
        TNamedObjectList list;
        for (std::size_t i = 0; i < c.answers.size(); ++i) {
            const int answer = c.answers[i];
            list.Subscribe(&targets[i], [answer, &asked](TNamedObject*, std::int32_t) {
                ++asked;
                if (answer < 0) {
                    throw std::runtime_error("subscriber failed");
                }
                return static_cast<std::uint8_t>(answer);
            });
        }
        // Notify returns the answer left once the round ends, and asked shows whether a
        // kAnswerHandled ended the round early.
        EXPECT_EQ(list.Notify(nullptr, kEventAdded), c.expected) << c.answers.size();
        EXPECT_EQ(asked, c.asked);
    }
}

TEST(TNamedObjectList, FailingOrHandlingSubscriberLeavesRecordAdded)
{
    for (const bool throws : {true, false}) {
        int first = 0;
        int second = 0;
        int freed = 0;
        TNamedObjectList list;
        // The first subscriber answers kAnswerHandled or throws on Added only; it sees both Adding
        // and Added, so first ends at 2.
        list.Subscribe(&first, [&first, throws](TNamedObject*, std::int32_t code) {
            ++first;
            if (code == kEventAdded && throws) {
                throw 42;  // not even a std::exception
            }
            return code == kEventAdded ? kAnswerHandled : kAnswerGoOn;
        });
        list.Subscribe(&second, [&second](TNamedObject*, std::int32_t) {
            ++second;
            return kAnswerGoOn;
        });
        std::unique_ptr<TNamedObject> record = MakeRecord(freed);
        // Neither a thrown value nor kAnswerHandled undoes the addition.
        EXPECT_TRUE(list.Add(record));
        EXPECT_EQ(list.Count(), 1);
        EXPECT_EQ(first, 2);
        EXPECT_EQ(second, throws ? 2 : 1);  // "handled" keeps later subscribers uninformed
    }
}

TEST(TNamedObjectList, RejectedAddingLeavesListUnchanged)
{
    int freed = 0;
    TRecorder recorder;
    TNamedObjectList list;
    Fill(list, freed, {1});
    recorder.Answer = [](TNamedObject*, std::int32_t code) {
        return code == kEventAdding ? kAnswerReject : kAnswerGoOn;
    };
    recorder.SubscribeTo(list);
    std::unique_ptr<TNamedObject> record = MakeRecord(freed, 2);
    TNamedObject* const raw = record.get();

    // Rejecting Adding stops Add before the list changes: Add returns false, the caller keeps the
    // record without an owner, and no Added notice follows.
    EXPECT_FALSE(list.Add(record));
    EXPECT_EQ(record.get(), raw);
    EXPECT_EQ(raw->Owner, nullptr);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(freed, 0);
    const std::vector<TEvent> expected = {{raw, kEventAdding}};
    EXPECT_EQ(recorder.Events, expected);
}

TEST(TNamedObjectList, RejectedAddedHandsRecordBackToCaller)
{
    // A reject followed by "handled" from a later subscriber must hand the record back too.
    for (const bool laterHandles : {false, true}) {
        int freed = 0;
        TRecorder rejecter;
        TRecorder later;
        TNamedObjectList list;
        const auto others = Fill(list, freed, {1, 2});
        // Rejects only at Added, after the record has already been put in the list.
        rejecter.Answer = [](TNamedObject*, std::int32_t code) {
            return code == kEventAdded ? kAnswerReject : kAnswerGoOn;
        };
        rejecter.SubscribeTo(list);
        later.Answer = [laterHandles](TNamedObject*, std::int32_t) {
            return laterHandles ? kAnswerHandled : kAnswerGoOn;
        };
        later.SubscribeTo(list);
        std::unique_ptr<TNamedObject> record = MakeRecord(freed, 3);
        TNamedObject* const raw = record.get();

        // The record is taken out again and handed back through the same pointer; the earlier
        // records keep their places and nothing is freed.
        EXPECT_FALSE(list.Add(record));
        EXPECT_EQ(record.get(), raw);
        EXPECT_EQ(raw->Owner, nullptr);
        ASSERT_EQ(list.Count(), 2);
        EXPECT_EQ(list.GetItem(0), others[0]);
        EXPECT_EQ(list.GetItem(1), others[1]);
        EXPECT_EQ(list.TakeRejected(raw), nullptr);  // nothing left parked
        EXPECT_EQ(freed, 0);
    }
}

TEST(TNamedObjectList, RejectedRemovingTakesOutExactlyThatRecord)
{
    int freed = 0;
    TRecorder recorder;
    TNamedObjectList list;
    const auto records = Fill(list, freed, {1, 2, 3});
    recorder.Answer = [](TNamedObject*, std::int32_t code) {
        return code == kEventRemoving ? kAnswerReject : kAnswerGoOn;
    };
    recorder.SubscribeTo(list);

    // A reject at Removing does not keep the record: the middle record is taken out, its
    // neighbours stay in order, and Removed is still sent.
    list.Delete(1);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetItem(0), records[0]);
    EXPECT_EQ(list.GetItem(1), records[2]);
    EXPECT_EQ(freed, 1);  // "Removed" was not rejected, so it is freed
    const std::vector<TEvent> expected = {{records[1], kEventRemoving},
                                          {records[1], kEventRemoved}};
    EXPECT_EQ(recorder.Events, expected);
}

TEST(TNamedObjectList, RejectedRemovedIsHandedToTheSubscriber)
{
    int freed = 0;
    std::unique_ptr<TNamedObject> kept;
    TNamedObjectList list;
    const auto records = Fill(list, freed, {1, 2, 3});
    list.Subscribe(&kept, [&kept, &list](TNamedObject* record, std::int32_t code) {
        if (code != kEventRemoved) {
            return kAnswerGoOn;
        }
        // A subscriber that rejects Removed may claim the record with TakeRejected during the
        // notice; it then owns the record, whose Owner still names the list.
        kept = list.TakeRejected(record);
        return kAnswerReject;
    });

    list.Delete(0);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(freed, 0);
    ASSERT_EQ(kept.get(), records[0]);
    EXPECT_EQ(kept->Owner, &list);
    kept.reset();
    EXPECT_EQ(freed, 1);
}

TEST(TNamedObjectList, UnclaimedRejectedRecordStaysParkedUntilTheListGoes)
{
    int freed = 0;
    TNamedObject* parked = nullptr;
    {
        TNamedObjectList list;
        parked = Fill(list, freed, {1, 2})[1];
        const int target = 0;
        list.Subscribe(&target, [](TNamedObject*, std::int32_t code) {
            return code == kEventRemoved ? kAnswerReject : kAnswerGoOn;
        });
        // Rejected at Removed and never claimed, the record stays parked outside the list's items
        // and is freed only when the list is destroyed.
        list.Delete(1);
        list.Clear();
        EXPECT_EQ(freed, 1);              // only the record still in the list
        EXPECT_EQ(parked->Owner, &list);  // not freed: still readable
        list.Delete(0);                   // nothing left to delete
    }
    EXPECT_EQ(freed, 2);
}

TEST(TNamedObjectList, SubscriberMayClearSubscriptionsWhileNotified)
{
    int later = 0;
    TNamedObjectList list;
    // This first subscriber empties the subscription list while Notify is walking through it.
    list.Subscribe(&list, [&list](TNamedObject*, std::int32_t) {
        list.ClearSubscribers();
        return kAnswerGoOn;
    });
    list.Subscribe(&later, [&later](TNamedObject*, std::int32_t) {
        ++later;
        return kAnswerGoOn;
    });
    EXPECT_EQ(list.Notify(nullptr, kEventClear), kAnswerGoOn);
    // The second subscriber is no longer asked.
    EXPECT_EQ(later, 0);
}

TEST(TNamedObjectList, FindsFirstMatchByIdAndExactName)
{
    int freed = 0;
    TNamedObjectList list;
    // Two records share ID 4, and the two names differ only in case.
    const auto records = Fill(list, freed, {4, 4, 5});
    records[1]->Name = "Alpha";
    records[2]->Name = "alpha";

    // FindByID returns the first of several equal IDs, and FindByName compares names exactly, so
    // case matters.
    EXPECT_EQ(list.FindByID(4), records[0]);
    EXPECT_EQ(list.FindByID(6), nullptr);
    EXPECT_EQ(list.FindByName("alpha"), records[2]);
    EXPECT_EQ(list.FindByName("Alpha"), records[1]);
    EXPECT_EQ(list.FindByName("ALPHA"), nullptr);
}

TEST(TNamedObjectList, EventNames)
{
    const TNamedObjectList list;
    const struct
    {
        std::int32_t code;
        const char* name;
    } cases[] = {{0, "None"},    {1, "Adding"},   {2, "Added"},    {3, "Removing"},
                 {4, "Removed"}, {5, "Changing"}, {6, "Changed"},  {7, "Clear"},
                 {8, "Refresh"}, {9, "Unknown"},  {14, "Unknown"}, {-1, "Unknown"}};
    // Only codes 0 to 8 have names; every other code, negative ones included, gives "Unknown".
    for (const auto& c : cases) {
        EXPECT_EQ(list.EventName(c.code), c.name) << c.code;
    }
}

// Keeps only the codes, for tests that care about the order of notices and not about the records.
std::vector<std::int32_t> Codes(const TRecorder& recorder)
{
    std::vector<std::int32_t> codes;
    for (const TEvent& event : recorder.Events) {
        codes.push_back(event.Code);
    }
    return codes;
}

// A stream of records with IDs 1 to count, named "r1", "r2", ...
void WriteRecords(TMemoryStream& stream, int count)
{
    // Each record takes 16 bytes while its ID has one digit: 9 for the ID and 5 + 2 for a name
    // such as "r3".
    for (int id = 1; id <= count; ++id) {
        TNamedObject record;
        record.ID = id;
        // Appended: a literal put before a string makes GCC 12 at -O3 warn of overlapping copies.
        record.Name = "r";
        record.Name += std::to_string(id);
        record.SaveToStream(stream);
    }
    // Rewound, so the stream can be loaded straight away.
    stream.Seek(0, kSeekFromBeginning);
}

TEST(TNamedObject, StreamFormHoldsIdAndNameOnly)
{
    TNamedObjectList list;
    TNamedObject record;
    record.ID = 258;
    record.Name = "ab";
    record.Tag = 77;
    record.Owner = &list;
    TMemoryStream stream;
    record.SaveToStream(stream);
    // The total is 9 bytes for the ID and 5 + 2 for "ab"; Tag and Owner are not written, so the
    // loaded copy has them at their defaults.
    EXPECT_EQ(record.GetStreamSize(), 16);
    ASSERT_EQ(stream.GetSize(), 16);
    // 258 is 0x102, so its little-endian bytes after tag 1 and size 4 are 2, 1, 0, 0.
    const std::vector<std::uint8_t> expected = {1, 4, 0, 0, 0, 2, 1, 0, 0, 5, 2, 0, 0, 0, 'a', 'b'};
    EXPECT_EQ(std::vector<std::uint8_t>(stream.GetMemory(), stream.GetMemory() + 16), expected);

    stream.Seek(0, kSeekFromBeginning);
    TNamedObject loaded;
    loaded.LoadFromStream(stream);
    EXPECT_EQ(loaded.ID, 258);
    EXPECT_EQ(loaded.Name, "ab");
    EXPECT_EQ(loaded.Tag, 0u);
    EXPECT_EQ(loaded.Owner, nullptr);
}

TEST(TNamedObject, FailedLoadKeepsTheFieldsReadBeforeIt)
{
    TMemoryStream stream;
    StreamWriteInteger(stream, 12);
    StreamWriteInteger(stream, 13);  // where the name should be
    stream.Seek(0, kSeekFromBeginning);
    TNamedObject record;
    record.Name = "old";
    // The ID is read and stored first; the name read then meets an integer tag and throws, so the
    // old name stays.
    EXPECT_THROW(record.LoadFromStream(stream), TStreamDataError);
    EXPECT_EQ(record.ID, 12);
    EXPECT_EQ(record.Name, "old");
}

TEST(TNamedObjectList, SaveWritesRecordsInsideCodes13And14)
{
    TRecorder recorder;
    int freed = 0;  // outlives the list, whose records count into it when it goes
    TNamedObjectList list;
    Fill(list, freed, {1, 2, 3});
    bool savingSeen = false;
    // Records whether IsSaving is already true when the inner update bracket opens.
    recorder.Answer = [&list, &savingSeen](TNamedObject*, std::int32_t code) {
        if (code == kEventBeginUpdate) {
            savingSeen = list.IsSaving();
        }
        return kAnswerGoOn;
    };
    recorder.SubscribeTo(list);

    TMemoryStream stream;
    list.SaveToStream(stream);
    EXPECT_EQ(stream.GetSize(), list.GetStreamSize());
    // 14 is 9 bytes for the ID plus 5 for the empty name.
    EXPECT_EQ(stream.GetSize(), 3 * 14);  // ID and an empty name each
    EXPECT_TRUE(savingSeen);
    EXPECT_FALSE(list.IsSaving());
    EXPECT_EQ(list.GetUpdateCount(), 0);
    // The save bracket sits outside the update bracket, and saving the records sends no notice per
    // record.
    EXPECT_EQ(Codes(recorder), (std::vector<std::int32_t>{kEventBeginSave, kEventBeginUpdate,
                                                          kEventEndUpdate, kEventEndSave}));

    TNamedObjectList empty;
    TMemoryStream nothing;
    // An empty list writes no bytes at all.
    empty.SaveToStream(nothing);
    EXPECT_EQ(nothing.GetSize(), 0);
    EXPECT_EQ(empty.GetStreamSize(), 0);
}

TEST(TNamedObjectList, LoadAppendsInsideCodes11And12)
{
    TRecorder recorder;
    int freed = 0;  // outlives the list, whose records count into it when it goes
    TNamedObjectList list;
    Fill(list, freed, {9});
    recorder.SubscribeTo(list);
    TMemoryStream stream;
    WriteRecords(stream, 2);

    // Loading appends after the existing record and returns the number read. Each loaded record
    // gets the list as owner and passes through Adding and Added inside the load and update
    // brackets.
    EXPECT_EQ(list.LoadFromStream(&stream, -1), 2);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetItem(0)->ID, 9);
    EXPECT_EQ(list.GetItem(2)->Name, "r2");
    EXPECT_EQ(list.GetItem(2)->Owner, &list);
    EXPECT_FALSE(list.IsLoading());
    EXPECT_EQ(Codes(recorder), (std::vector<std::int32_t>{
                                   kEventBeginLoad, kEventBeginUpdate, kEventAdding, kEventAdded,
                                   kEventAdding, kEventAdded, kEventEndUpdate, kEventEndLoad}));

    TMemoryStream empty;
    // An empty stream and a null stream both read 0 records and leave the list as it was.
    EXPECT_EQ(list.LoadFromStream(&empty, -1), 0);
    EXPECT_EQ(list.LoadFromStream(nullptr, -1), 0);
    EXPECT_EQ(list.Count(), 3);
}

TEST(TNamedObjectList, LoadCountLimitsTheRecordsRead)
{
    const struct
    {
        int count;
        int read;
    } cases[] = {{0, 0}, {2, 2}, {5, 5}, {9, 5}, {-1, 5}};
    // The count caps the records read; -1, and any count above the 5 available, reads them all.
    for (const auto& c : cases) {
        TNamedObjectList list;
        TMemoryStream stream;
        WriteRecords(stream, 5);
        EXPECT_EQ(list.LoadFromStream(&stream, c.count), c.read) << c.count;
        EXPECT_EQ(list.Count(), c.read);
        // With 16 bytes per record, reading 2 leaves the position at 32, the start of record 3.
        EXPECT_EQ(stream.GetPosition(), c.read * 16) << c.count;  // at the start of the next
    }
}

TEST(TNamedObjectList, RejectedRecordsStillCountAsRead)
{
    TRecorder recorder;
    recorder.Answer = [](TNamedObject* record, std::int32_t code) {
        // Rejects the record with ID 2 at Adding; it is still counted as read, so the load returns
        // 3 while the list holds 2.
        return code == kEventAdding && record->ID == 2 ? kAnswerReject : kAnswerGoOn;
    };
    TNamedObjectList list;
    recorder.SubscribeTo(list);
    TMemoryStream stream;
    WriteRecords(stream, 3);
    EXPECT_EQ(list.LoadFromStream(&stream, -1), 3);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetItem(1)->ID, 3);
}

TEST(TNamedObjectList, BrokenRecordEndsLoadButKeepsEarlierOnes)
{
    TRecorder recorder;
    TNamedObjectList list;
    recorder.SubscribeTo(list);
    TMemoryStream stream;
    WriteRecords(stream, 3);
    // 44 bytes keep the first two records whole, which is 32 bytes, plus 12 bytes of the third:
    // its 9-byte ID and 3 bytes of its name field.
    stream.SetSize(2 * 16 + 12);  // the third record ends inside its name

    try {
        list.LoadFromStream(&stream, -1);
        FAIL() << "no exception";
    } catch (const TStreamDataError& error) {
        EXPECT_STREQ(error.what(), "Error reading data from stream");
    }
    // The two complete records stay, and both brackets are closed before the exception leaves, so
    // EndUpdate and then EndLoad are the last notices.
    EXPECT_EQ(list.Count(), 2);
    EXPECT_FALSE(list.IsLoading());
    EXPECT_EQ(list.GetUpdateCount(), 0);
    const std::vector<std::int32_t> codes = Codes(recorder);
    ASSERT_GE(codes.size(), 2u);
    EXPECT_EQ(codes[codes.size() - 2], kEventEndUpdate);
    EXPECT_EQ(codes.back(), kEventEndLoad);
}

TEST(TNamedObjectList, SaveAndLoadRefuseEachOther)
{
    TRecorder recorder;
    int freed = 0;  // outlives the list, whose records count into it when it goes
    TNamedObjectList list;
    Fill(list, freed, {1});
    TMemoryStream source;
    WriteRecords(source, 2);
    TMemoryStream target;
    int nestedRead = -1;
    // Each nested call is made from inside the other operation's begin notice, while that outer
    // operation is busy.
    recorder.Answer = [&](TNamedObject*, std::int32_t code) {
        if (code == kEventBeginLoad) {
            list.SaveToStream(target);  // during a load: writes nothing
        } else if (code == kEventBeginSave) {
            nestedRead = list.LoadFromStream(&source, -1);  // during a save: reads nothing
        }
        return kAnswerGoOn;
    };
    recorder.SubscribeTo(list);

    TMemoryStream saved;
    list.SaveToStream(saved);
    // The nested load read nothing and left the source unread, while the outer save still wrote
    // its one record of 14 bytes.
    EXPECT_EQ(nestedRead, 0);
    EXPECT_EQ(source.GetPosition(), 0);
    EXPECT_EQ(saved.GetSize(), 14);

    EXPECT_EQ(list.LoadFromStream(&source, -1), 2);
    // The save nested in the load wrote nothing, while the load appended both records to the one
    // already there.
    EXPECT_EQ(target.GetSize(), 0);
    EXPECT_EQ(list.Count(), 3);
}

std::string ReadFile(const std::string& name)
{
    // A file that cannot be opened reads as an empty string.
    std::ifstream file(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& name, const std::string& bytes)
{
    // Truncates the file, so every write replaces its whole contents.
    std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
}

void AddNamed(TNamedObjectList& list, const std::vector<std::string>& names)
{
    for (const std::string& name : names) {
        // IDs stay at -1, so only the names tell the records apart.
        std::unique_ptr<TNamedObject> record = std::make_unique<TNamedObject>();
        record->Name = name;
        list.Add(record);
    }
}

std::vector<std::string> Names(const TNamedObjectList& list)
{
    std::vector<std::string> names;
    for (int i = 0; i < list.Count(); ++i) {
        names.push_back(list.GetItem(i)->Name);
    }
    return names;
}

// The stored form of a list of records with these names.
std::string StoredForm(const std::vector<std::string>& names)
{
    // Built with the same SaveToStream, so the expected file bytes follow whatever the stream form
    // is.
    TNamedObjectList list;
    AddNamed(list, names);
    TMemoryStream stream;
    list.SaveToStream(stream);
    return {stream.GetMemory(), stream.GetMemory() + stream.GetSize()};
}

TEST(TNamedObject, FileHoldsTheStoredFormAlone)
{
    const TTempFolder folder;
    TNamedObject record;
    record.ID = 4;
    record.Name = "file";
    record.SaveToFile(folder.File("record"));
    // 4 as an integer takes 9 bytes and "file" takes 5 + 4, so the file holds 18 bytes and nothing
    // else.
    EXPECT_EQ(ReadFile(folder.File("record")).size(), 9u + 9u);

    TNamedObject loaded;
    loaded.LoadFromFile(folder.File("record"));
    EXPECT_EQ(loaded.ID, 4);
    EXPECT_EQ(loaded.Name, "file");
    EXPECT_THROW(loaded.LoadFromFile(folder.File("missing")), TFileOpenError);
}

TEST(TNamedObjectList, GuardedSaveWritesDataChecksumAndBackup)
{
    const TTempFolder folder;
    const std::string name = folder.File("list.dat");
    // A list made with true is guarded: SaveToFile also writes name.crc, holding the CRC32 of the
    // data as decimal text, and name.bkp, holding a copy of the data.
    TNamedObjectList empty(true);
    empty.SaveToFile(name);
    EXPECT_EQ(ReadFile(name), "");
    EXPECT_EQ(ReadFile(name + ".bkp"), "");
    EXPECT_EQ(ReadFile(name + ".crc"), "0");

    TRecorder recorder;
    TNamedObjectList list(true);
    AddNamed(list, {"one", "two"});
    recorder.SubscribeTo(list);
    // The second save overwrites all three files, and its notices match those of SaveToStream.
    list.SaveToFile(name);  // replaces the older, empty set
    const std::string data = ReadFile(name);
    EXPECT_EQ(data, StoredForm({"one", "two"}));
    EXPECT_EQ(ReadFile(name + ".bkp"), data);
    EXPECT_EQ(ReadFile(name + ".crc"), std::to_string(CalcCRC32(data.data(), data.size())));
    EXPECT_EQ(Codes(recorder), (std::vector<std::int32_t>{kEventBeginSave, kEventBeginUpdate,
                                                          kEventEndUpdate, kEventEndSave}));
    EXPECT_FALSE(list.IsSaving());

    // A list made without the argument writes the data file only.
    TNamedObjectList plain;
    AddNamed(plain, {"x"});
    plain.SaveToFile(folder.File("plain.dat"));
    EXPECT_EQ(ReadFile(folder.File("plain.dat")), StoredForm({"x"}));
    EXPECT_FALSE(std::filesystem::exists(folder.File("plain.dat.crc")));
    EXPECT_FALSE(std::filesystem::exists(folder.File("plain.dat.bkp")));
}

TEST(TNamedObjectList, FilesSetsWriteAndReadNothingInPlaceOfAFifo)
{
    const TTempFolder folder;
    const std::string name = folder.File("list.dat");
    WriteFile(name + ".bkp", "old backup");
    // A named pipe stands where the checksum file goes, while the backup holds older text, and
    // SaveToFile must throw TFileOpenError on it.
    ASSERT_EQ(::mkfifo((name + ".crc").c_str(), 0600), 0);
    TNamedObjectList list(true);
    AddNamed(list, {"one"});
    EXPECT_THROW(list.SaveToFile(name), TFileOpenError);
    // Stopped at the checksum: the data file is new, the backup still the older one.
    EXPECT_EQ(ReadFile(name), StoredForm({"one"}));
    EXPECT_TRUE(std::filesystem::is_fifo(name + ".crc"));
    EXPECT_EQ(ReadFile(name + ".bkp"), "old backup");
    // The failed save still closes its bracket.
    EXPECT_FALSE(list.IsSaving());

    TNamedObjectList plain;
    // Loading the pipe as a data file also throws rather than waiting for a writer, and the load
    // bracket is closed.
    EXPECT_THROW(plain.LoadFromFile(name + ".crc"), TFileOpenError);
    EXPECT_FALSE(plain.IsLoading());
}

TEST(TNamedObjectList, GuardedLoadFollowsTheOrderOfPreference)
{
    const std::string saved = StoredForm({"b1", "b2"});
    const std::string other = StoredForm({"d1"});
    // Cut by one byte, so the last record's name is short and the load fails part way.
    const std::string damaged = saved.substr(0, saved.size() - 1);
    // The same checksum text that a guarded save writes for saved.
    const std::string good = std::to_string(CalcCRC32(saved.data(), saved.size()));
    constexpr const char* kMissing = "<missing>";
    constexpr const char* kFifo = "<fifo>";
    // A backup that matches the checksum wins; otherwise the data file loads; if that fails, the
    // backup loads even unverified; and if both fail, the list ends empty. The checksum counts
    // only as plain decimal digits of a 32-bit value, with no sign or line break, and an empty
    // text does not count. The "old" record never survives.
    const struct
    {
        const char* what;
        std::string data;
        std::string checksum;
        std::string backup;
        std::vector<std::string> expected;
    } cases[] = {
        {"all intact", saved, good, saved, {"b1", "b2"}},
        {"matching backup beats the data file", other, good, saved, {"b1", "b2"}},
        {"no checksum: the data file", other, kMissing, saved, {"d1"}},
        {"wrong checksum: the data file", other, "123", saved, {"d1"}},
        {"data damaged, backup matches", damaged, good, saved, {"b1", "b2"}},
        {"data damaged, backup unverified", damaged, "123", saved, {"b1", "b2"}},
        {"data damaged, no checksum", damaged, kMissing, saved, {"b1", "b2"}},
        {"no backup", other, good, kMissing, {"d1"}},
        {"backup damaged", other, good, damaged, {"d1"}},
        {"both damaged", damaged, good, damaged, {}},
        {"all missing", kMissing, kMissing, kMissing, {}},
        {"empty checksum text", other, "", saved, {"d1"}},
        {"signed checksum", other, "+" + good, saved, {"d1"}},
        {"checksum with a line break", other, good + "\n", saved, {"d1"}},
        {"checksum of 2^32", other, "4294967296", saved, {"d1"}},
        // A FIFO in place of a file counts as missing; opening it would wait for ever.
        {"FIFO for the data file", kFifo, "123", saved, {"b1", "b2"}},
        {"FIFO for the checksum", other, kFifo, saved, {"d1"}},
        {"FIFO for the backup", other, good, kFifo, {"d1"}},
    };
    for (const auto& c : cases) {
        const TTempFolder folder;
        const std::string name = folder.File("list.dat");
        // Writes each of the three files, making a named pipe for kFifo and creating nothing for
        // kMissing.
        for (const auto& [suffix, bytes] :
             {std::pair{"", c.data}, {".crc", c.checksum}, {".bkp", c.backup}}) {
            if (bytes == kFifo) {
                ASSERT_EQ(::mkfifo((name + suffix).c_str(), 0600), 0);
            } else if (bytes != kMissing) {
                WriteFile(name + suffix, bytes);
            }
        }
        TNamedObjectList list(true);
        AddNamed(list, {"old"});
        // A guarded load reports no failure, whatever the files hold.
        EXPECT_NO_THROW(list.LoadFromFile(name)) << c.what;
        EXPECT_EQ(Names(list), c.expected) << c.what;
        EXPECT_FALSE(list.IsLoading());
        EXPECT_EQ(list.GetUpdateCount(), 0);
    }
}

TEST(TNamedObjectList, ChecksumsOf2To31AndAboveAreMatched)
{
    const TTempFolder folder;
    const std::string name = folder.File("list.dat");
    TNamedObjectList list(true);
    AddNamed(list, {"b"});
    // Vary the name until the checksum needs the 32nd bit, which a signed reader would lose.
    for (int i = 0; i < 64; ++i) {
        std::string recordName = "b";  // built apart, for the same warning as in WriteRecords
        recordName += std::to_string(i);
        list.GetItem(0)->Name = std::move(recordName);
        list.SaveToFile(name);
        // stoull reads the text as unsigned, so values from 2^31 upward compare correctly here.
        if (std::stoull(ReadFile(name + ".crc")) >= (1ull << 31)) {
            break;
        }
    }
    ASSERT_GE(std::stoull(ReadFile(name + ".crc")), 1ull << 31);
    const std::string expected = list.GetItem(0)->Name;
    // Overwriting only the data file leaves the backup and checksum matching each other, so
    // loading the expected name proves that a checksum at or above 2^31 was matched.
    WriteFile(name, StoredForm({"d1"}));

    TNamedObjectList loaded(true);
    loaded.LoadFromFile(name);
    EXPECT_EQ(Names(loaded), std::vector<std::string>{expected});
}

TEST(TNamedObjectList, GuardedLoadAddsOnlyTheRecordsItKeeps)
{
    // Once every record of an untrusted backup was added and then removed again, one at a time
    // from the front: a large list without a checksum file took quadratic time.
    const std::string saved = StoredForm({"d1", "d2", "d3"});
    const struct
    {
        const char* what;
        std::string data;
        std::vector<std::string> expected;
        std::int32_t removed;
    } cases[] = {
        {"data file loads", saved, {"d1", "d2", "d3"}, 0},
        {"data file fails part way", saved.substr(0, saved.size() - 1), {"b1", "b2"}, 2},
    };
    // The backup holds b1 and b2 and no checksum file is written, so the backup serves only as a
    // fallback.
    for (const auto& c : cases) {
        const TTempFolder folder;
        const std::string name = folder.File("list.dat");
        WriteFile(name, c.data);
        WriteFile(name + ".bkp", StoredForm({"b1", "b2"}));
        TRecorder recorder;
        TNamedObjectList list(true);
        recorder.SubscribeTo(list);
        list.LoadFromFile(name);
        EXPECT_EQ(Names(list), c.expected) << c.what;
        const std::vector<std::int32_t> codes = Codes(recorder);
        EXPECT_EQ(codes.front(), kEventBeginLoad);
        // Added counts the kept records plus any added and later removed: 0 extra when the data
        // file loads, and 2 extra, the whole records of the damaged file taken out again, when it
        // fails.
        EXPECT_EQ(std::count(codes.begin(), codes.end(), kEventAdded),
                  c.removed + static_cast<std::int32_t>(c.expected.size()))
            << c.what;
        EXPECT_EQ(std::count(codes.begin(), codes.end(), kEventRemoved), c.removed) << c.what;
        // The old contents are cleared with exactly one Clear notice, even though the list starts
        // empty.
        EXPECT_EQ(std::count(codes.begin(), codes.end(), kEventClear), 1);
        EXPECT_EQ(codes.back(), kEventEndLoad);
    }
}

TEST(TNamedObjectList, UnguardedLoadReplacesAndReportsFailures)
{
    const TTempFolder folder;
    const std::string name = folder.File("list.dat");
    TNamedObjectList list;
    AddNamed(list, {"old"});
    // An unguarded load clears the list first, so a missing file leaves it empty as well as
    // throwing.
    EXPECT_THROW(list.LoadFromFile(name), TFileOpenError);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(list.IsLoading());

    const std::string saved = StoredForm({"a", "b", "c"});
    // Dropping 3 bytes cuts into the last record, whose name "c" takes only 6 bytes, so a and b
    // load and c fails.
    WriteFile(name, saved.substr(0, saved.size() - 3));
    AddNamed(list, {"old"});
    EXPECT_THROW(list.LoadFromFile(name), TStreamDataError);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(list.IsLoading());
    EXPECT_EQ(list.GetUpdateCount(), 0);

    WriteFile(name, saved);
    // The load replaces a and b instead of appending to them.
    list.LoadFromFile(name);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(TNamedObjectList, FileSaveAndLoadRefusedWhileBusy)
{
    const TTempFolder folder;
    const std::string name = folder.File("list.dat");
    WriteFile(name, StoredForm({"file"}));
    TRecorder recorder;
    TNamedObjectList list;
    AddNamed(list, {"kept"});
    // Each begin notice tries the other file operation, and both attempts must be refused.
    recorder.Answer = [&](TNamedObject*, std::int32_t code) {
        if (code == kEventBeginSave) {
            list.LoadFromFile(name);  // would clear the list
        } else if (code == kEventBeginLoad) {
            list.SaveToFile(folder.File("nested.dat"));
        }
        return kAnswerGoOn;
    };
    recorder.SubscribeTo(list);

    list.SaveToFile(folder.File("saved.dat"));
    // The nested load did not clear the list, so the saved file holds "kept".
    EXPECT_EQ(ReadFile(folder.File("saved.dat")), StoredForm({"kept"}));
    list.LoadFromFile(name);
    EXPECT_EQ(Names(list), std::vector<std::string>{"file"});
    // The nested save during the load created no file.
    EXPECT_FALSE(std::filesystem::exists(folder.File("nested.dat")));
}

}  // namespace
}  // namespace kestrix
