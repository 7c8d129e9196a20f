#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrix {

class TNamedObjectList;
class TMemoryStream;
class TStream;

// Event codes a list sends to its subscribers; 0, 5, 6 and 8 are named but never sent.
inline constexpr std::int32_t kEventNone = 0;
inline constexpr std::int32_t kEventAdding = 1;
inline constexpr std::int32_t kEventAdded = 2;
inline constexpr std::int32_t kEventRemoving = 3;
inline constexpr std::int32_t kEventRemoved = 4;
inline constexpr std::int32_t kEventChanging = 5;
inline constexpr std::int32_t kEventChanged = 6;
inline constexpr std::int32_t kEventClear = 7;
inline constexpr std::int32_t kEventRefresh = 8;
inline constexpr std::int32_t kEventBeginUpdate = 9;
inline constexpr std::int32_t kEventEndUpdate = 10;
inline constexpr std::int32_t kEventBeginLoad = 11;
inline constexpr std::int32_t kEventEndLoad = 12;
inline constexpr std::int32_t kEventBeginSave = 13;
inline constexpr std::int32_t kEventEndSave = 14;

// Answers of a subscriber; any other value counts as kAnswerGoOn.
inline constexpr std::uint8_t kAnswerGoOn = 0;
inline constexpr std::uint8_t kAnswerHandled = 1;  // no later subscriber is asked
inline constexpr std::uint8_t kAnswerReject = 2;   // the record leaves the list at once

// The base record. Records are identities held by one list at a time; Assign copies fields.
class TNamedObject
{
public:
    TNamedObject() = default;
    virtual ~TNamedObject() = default;
    TNamedObject(const TNamedObject&) = delete;
    TNamedObject& operator=(const TNamedObject&) = delete;

    TNamedObjectList* Owner = nullptr;  // the list holding the record; not owning
    std::int32_t ID = -1;
    std::string Name;        // single-byte (Windows-1252) text
    std::uintptr_t Tag = 0;  // the view's row handle; never stored

    // Resets the fields to their defaults; Owner is kept.
    virtual void Clear();
    // Copies Owner, ID, Name and Tag (derived classes add their own fields); null: nothing.
    virtual void Assign(const TNamedObject* source);

    // The stored form: integer ID, string Name, then the derived classes' fields.
    [[nodiscard]] virtual std::int64_t GetStreamSize() const;
    virtual void SaveToStream(TStream& stream) const;
    // Assigns each field as soon as it is read, so a failure leaves the earlier ones set.
    virtual void LoadFromStream(TStream& stream);
    // The stored form alone in a file, which is replaced; failures propagate.
    virtual void SaveToFile(const std::string& fileName) const;
    virtual void LoadFromFile(const std::string& fileName);
};

// Makes an empty record of class T; the record classes a list reads are given this way.
using TRecordClass = std::unique_ptr<TNamedObject> (*)();
template <class T>
std::unique_ptr<TNamedObject> MakeRecord()
{
    return std::make_unique<T>();
}

// Answer byte of a subscriber: 0 go on, 1 handled, 2 reject.
using TNotifyCallback = std::function<std::uint8_t(TNamedObject* record, std::int32_t code)>;

struct TSubscriber
{
    TNotifyCallback Callback;
    const void* Target = nullptr;  // identifies the subscription; not owned
};

// An ordered list that owns its records and tells its subscribers of every change, on the
// thread that makes the change. Takes no locks: one thread at a time.
//
// Rejected records: a subscriber that answers kAnswerReject to a notice about a record in the
// list takes the record out of the list. It is not freed: the list parks it apart from its
// items, and whoever wants it takes it with TakeRejected, which hands over ownership.
//  - "Adding" rejected: the record never enters; Add returns false, the caller keeps it.
//  - "Added" rejected: Add takes it back from the park; Add returns false, the caller keeps it
//    with Owner null (unless a subscriber already took it, then the caller's pointer is empty).
//  - "Removed" rejected in Delete: the record stays parked with Owner still naming the list; the
//    rejecting subscriber takes it with TakeRejected during its callback (or later).
// Parked records nobody takes are freed with the list, so none is leaked or freed twice.
class TNamedObjectList
{
public:
    // guarded: file saves also write N".crc" and N".bkp", and file loads prefer them.
    explicit TNamedObjectList(bool guarded = false) : Guarded(guarded) {}
    virtual ~TNamedObjectList();
    TNamedObjectList(const TNamedObjectList&) = delete;
    TNamedObjectList& operator=(const TNamedObjectList&) = delete;

    [[nodiscard]] int Count() const;
    // nullptr out of range.
    [[nodiscard]] virtual TNamedObject* GetItem(int index) const;
    // First record in list order with this ID, or nullptr.
    [[nodiscard]] virtual TNamedObject* FindByID(std::int32_t id) const;
    // First record whose Name matches byte for byte, or nullptr.
    [[nodiscard]] virtual TNamedObject* FindByName(std::string_view name) const;
    // "None" ... "Refresh" for codes 0 to 8, "Unknown" for every other code.
    [[nodiscard]] virtual std::string_view EventName(std::int32_t code) const;

    // true: the list owns the record now (record is left empty);
    // false: a subscriber rejected it and it is still the caller's (record unchanged), or
    // record was empty.
    // A failure to append (out of memory) propagates with the record still the caller's.
    bool Add(std::unique_ptr<TNamedObject>& record);
    // Out of range: nothing. Sends "Removing" and "Removed"; frees the record unless rejected.
    void Delete(int index);
    // Frees every record without per-record notices, then sends "Clear" (also when empty).
    void Clear();
    // Only the outermost bracket is notified; EndUpdate without a bracket does nothing.
    void BeginUpdate();
    void EndUpdate();
    [[nodiscard]] std::int32_t GetUpdateCount() const { return UpdateCount; }
    // Asks every subscriber in order; failures of a callback are dropped. Returns the answer.
    std::uint8_t Notify(TNamedObject* record, std::int32_t code);
    // One subscription per target; a null target or empty callback is ignored.
    void Subscribe(const void* target, TNotifyCallback callback);
    void ClearSubscribers();

    // Hands over a record a subscriber rejected out of the list; nullptr if it is not parked.
    [[nodiscard]] std::unique_ptr<TNamedObject> TakeRejected(const TNamedObject* record);

    // The sum of the records' sizes: a stored list is its records back to back.
    [[nodiscard]] virtual std::int64_t GetStreamSize() const;
    // Outermost call: sends "begin save", opens the update bracket and sets Saving; refused
    // (nothing written) while loading. Inside a file save it just writes the records.
    virtual void SaveToStream(TStream& stream);
    // Appends records of ItemClass read up to the end of the stream, or at most count of them
    // when count is positive (0 reads none); returns how many were handed to Add. Outermost
    // call: "begin load", update bracket and Loading; refused (0) while saving. A record that
    // fails to load is freed and the failure propagates; the records before it stay.
    virtual int LoadFromStream(TStream* stream, int count);
    // Writes the records to the file N. Guarded: then the CRC-32 of those bytes as unsigned
    // decimal text to N".crc", then the same bytes to N".bkp", always in that order, so an
    // interrupted save leaves an older checksum and backup that still agree. Each file is
    // replaced only once its new bytes are complete, and only if it is a regular file (see
    // SaveBytesToFile). Does nothing while the list is saving or loading; failures propagate.
    virtual void SaveToFile(const std::string& fileName);
    // Replaces the records by the file's. Unguarded: failures propagate, records read before
    // them stay. Guarded, in order of preference: the backup when its checksum matches, the
    // data file when it loads completely, the backup unverified, an empty list; never fails.
    // Only the records kept are added (a file that fails part way has its records removed
    // again, last first), and a backup is held in memory only when it is loaded.
    // Anything but a regular file (a FIFO, a device) counts as missing and is never opened.
    // Does nothing while the list is saving or loading.
    virtual void LoadFromFile(const std::string& fileName);
    [[nodiscard]] bool IsSaving() const { return Saving; }
    [[nodiscard]] bool IsLoading() const { return Loading; }

    // The record class the base list makes when it loads.
    TRecordClass ItemClass = &MakeRecord<TNamedObject>;
    // Whether the base list's file save and load use the checksum and backup files.
    bool Guarded = false;

protected:
    // The plain read loop, without flags or notices; the typed lists load with it directly.
    int ReadRecords(TStream* stream, int count, TRecordClass recordClass);

private:
    void LoadGuarded(const std::string& fileName);
    // Loads the records of the file, which must have the checksum expected when one is given;
    // false, and no records left, when it cannot be read or does not load to its end.
    bool LoadWhole(TMemoryStream& memory, const std::string& fileName,
                   std::optional<std::uint32_t> expected);
    // Moves the record out of Items into the park; false when it is not in Items.
    bool Reject(const TNamedObject* record);
    std::unique_ptr<TNamedObject> Detach(const TNamedObject* record);

    // A whole-list save or load for the life of the object: its flag, its begin and end
    // notices and the update bracket, closed on every path.
    class TWholeListScope;

    // In blocks: a list of millions of findings grows without moving them all at once.
    std::deque<std::unique_ptr<TNamedObject>> Items;
    std::vector<TSubscriber> Subscribers;
    std::vector<std::unique_ptr<TNamedObject>> Rejected;
    std::int32_t UpdateCount = 0;
    bool Saving = false;
    bool Loading = false;
};

}  // namespace kestrix
