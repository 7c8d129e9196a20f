#include "model/unitNamedObject.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <exception>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "model/unitCRC32.h"
#include "model/unitDataStreaming.h"
#include "model/unitStreams.h"

namespace kestrix {

void TNamedObject::Clear()
{
    ID = -1;
    Name.clear();
    Tag = 0;
}

void TNamedObject::Assign(const TNamedObject* source)
{
    if (source == nullptr) {
        return;
    }
    Owner = source->Owner;
    ID = source->ID;
    Name = source->Name;
    Tag = source->Tag;
}

std::int64_t TNamedObject::GetStreamSize() const
{
    return kStreamIntegerSize + StreamStringSize(Name);
}

void TNamedObject::SaveToStream(TStream& stream) const
{
    StreamWriteInteger(stream, ID);
    StreamWriteString(stream, Name);
}

void TNamedObject::LoadFromStream(TStream& stream)
{
    ID = StreamReadInteger(stream);
    StreamReadString(stream, Name);
}

void TNamedObject::SaveToFile(const std::string& fileName) const
{
    // Whole in memory first, so that the file is replaced only by a complete record.
    TMemoryStream memory(static_cast<std::int32_t>(
        std::clamp<std::int64_t>(GetStreamSize(), 0, TMemoryStream::kMaxCapacity)));
    SaveToStream(memory);
    memory.SaveToFile(fileName);
}

void TNamedObject::LoadFromFile(const std::string& fileName)
{
    TFileStream file(fileName);
    LoadFromStream(file);
}

namespace {

constexpr const char* kChecksumSuffix = ".crc";
constexpr const char* kBackupSuffix = ".bkp";

// The expected checksum of a guarded list, or none when the file is missing, unreadable or
// holds anything but an unsigned decimal number below 2^32.
std::optional<std::uint32_t> ReadChecksum(const std::string& fileName)
{
    std::optional<TFileStream> file;
    try {
        file.emplace(fileName);
    } catch (const TFileOpenError&) {
        // One short grace period for a writer that holds it, then do without.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return std::nullopt;
    }
    // Ten digits at most; anything longer cannot be a valid checksum.
    std::array<char, 11> text = {};
    const std::int32_t length = file->Read(text.data(), static_cast<std::int32_t>(text.size()));
    if (length <= 0 || length > 10) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    const char* end = text.data() + length;
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

std::uint32_t Checksum(TMemoryStream& stream)
{
    return CalcCRC32(stream.GetMemory(), static_cast<std::size_t>(stream.GetSize()));
}

// The CRC-32 of a whole file, read a piece at a time, so that a backup that does not match is
// never held in memory; none when it cannot be read.
std::optional<std::uint32_t> FileChecksum(const std::string& fileName)
{
    try {
        TFileStream file(fileName);
        std::vector<char> buffer(65536);
        std::uint32_t crc = CalcCRC32(nullptr, 0);
        for (std::int32_t count = 0;
             (count = file.Read(buffer.data(), static_cast<std::int32_t>(buffer.size()))) > 0;) {
            crc = CalcCRC32(buffer.data(), static_cast<std::size_t>(count), crc);
        }
        return crc;
    } catch (const TStreamError&) {
        return std::nullopt;
    }
}

}  // namespace

class TNamedObjectList::TWholeListScope final
{
public:
    TWholeListScope(TNamedObjectList& list, bool& flag, std::int32_t beginCode,
                    std::int32_t endCode)
        : List(list), Flag(flag), EndCode(endCode)
    {
        Flag = true;
        List.Notify(nullptr, beginCode);
        List.BeginUpdate();
    }
    ~TWholeListScope()
    {
        List.EndUpdate();
        Flag = false;
        List.Notify(nullptr, EndCode);
    }
    TWholeListScope(const TWholeListScope&) = delete;
    TWholeListScope& operator=(const TWholeListScope&) = delete;

private:
    TNamedObjectList& List;
    bool& Flag;
    const std::int32_t EndCode;
};

TNamedObjectList::~TNamedObjectList()
{
    Clear();  // subscribers hear "Clear" while they are still registered
    ClearSubscribers();
}

int TNamedObjectList::Count() const
{
    return static_cast<int>(Items.size());
}

TNamedObject* TNamedObjectList::GetItem(int index) const
{
    if (index < 0 || index >= Count()) {
        return nullptr;
    }
    return Items[static_cast<std::size_t>(index)].get();
}

TNamedObject* TNamedObjectList::FindByID(std::int32_t id) const
{
    for (const auto& item : Items) {
        if (item->ID == id) {
            return item.get();
        }
    }
    return nullptr;
}

TNamedObject* TNamedObjectList::FindByName(std::string_view name) const
{
    for (const auto& item : Items) {
        if (item->Name == name) {
            return item.get();
        }
    }
    return nullptr;
}

std::string_view TNamedObjectList::EventName(std::int32_t code) const
{
    static constexpr std::array<std::string_view, 9> kNames = {
        "None", "Adding", "Added", "Removing", "Removed", "Changing", "Changed", "Clear", "Refresh",
    };
    if (code < 0 || code >= static_cast<std::int32_t>(kNames.size())) {
        return "Unknown";
    }
    return kNames[static_cast<std::size_t>(code)];
}

bool TNamedObjectList::Add(std::unique_ptr<TNamedObject>& record)
{
    if (!record) {
        return false;  // an empty slot in Items would break every reader of the list
    }
    TNamedObject* const raw = record.get();
    if (Notify(raw, kEventAdding) == kAnswerReject) {
        return false;
    }
    // A failed push_back changes nothing, so that running out of memory leaves the record
    // with the caller and the list as it was; set Owner only once it is in.
    Items.push_back(std::move(record));
    raw->Owner = this;
    Notify(raw, kEventAdded);
    // Checked whatever the final answer: a reject followed by a "handled" has still taken the
    // record out, and it must not stay parked while the caller believes the list holds it.
    if (std::unique_ptr<TNamedObject> back = TakeRejected(raw)) {
        back->Owner = nullptr;
        record = std::move(back);
        return false;
    }
    return std::any_of(Items.rbegin(), Items.rend(),
                       [raw](const auto& item) { return item.get() == raw; });
}

void TNamedObjectList::Delete(int index)
{
    TNamedObject* const raw = GetItem(index);
    if (raw == nullptr) {
        return;
    }
    Notify(raw, kEventRemoving);
    // By address, not index: the record may have been rejected out of Items meanwhile.
    std::unique_ptr<TNamedObject> held = Detach(raw);
    if (!held) {
        return;  // a subscriber has taken it over already
    }
    // Parked while "Removed" is sent, so that a rejecting subscriber can take it over.
    Rejected.push_back(std::move(held));
    if (Notify(raw, kEventRemoved) != kAnswerReject) {
        TakeRejected(raw).reset();
    }
}

void TNamedObjectList::Clear()
{
    while (!Items.empty()) {
        Items.pop_back();
    }
    Notify(nullptr, kEventClear);
}

void TNamedObjectList::BeginUpdate()
{
    ++UpdateCount;
    if (UpdateCount == 1) {
        Notify(nullptr, kEventBeginUpdate);
    }
}

void TNamedObjectList::EndUpdate()
{
    if (UpdateCount <= 0) {
        UpdateCount = 0;
        return;
    }
    --UpdateCount;
    if (UpdateCount == 0) {
        Notify(nullptr, kEventEndUpdate);
    }
}

std::uint8_t TNamedObjectList::Notify(TNamedObject* record, std::int32_t code)
{
    std::uint8_t answer = kAnswerGoOn;
    const std::size_t count = Subscribers.size();
    // Bounded by the live size too: a callback may clear the subscriptions.
    for (std::size_t i = 0; i < count && i < Subscribers.size(); ++i) {
        // A copy, so that the callback may subscribe or clear subscriptions while it runs.
        const TNotifyCallback callback = Subscribers[i].Callback;
        std::uint8_t result = kAnswerGoOn;
        try {
            result = callback(record, code);
        } catch (...) {
            continue;  // one broken subscriber must not keep the others uninformed
        }
        answer = (result == kAnswerHandled || result == kAnswerReject) ? result : kAnswerGoOn;
        if (answer == kAnswerHandled) {
            return answer;
        }
        if (answer == kAnswerReject && record != nullptr) {
            Reject(record);
        }
    }
    return answer;
}

void TNamedObjectList::Subscribe(const void* target, TNotifyCallback callback)
{
    if (target == nullptr || !callback) {
        return;
    }
    const bool known = std::any_of(Subscribers.begin(), Subscribers.end(),
                                   [target](const TSubscriber& s) { return s.Target == target; });
    if (!known) {
        Subscribers.push_back(TSubscriber{std::move(callback), target});
    }
}

void TNamedObjectList::ClearSubscribers()
{
    while (!Subscribers.empty()) {
        Subscribers.pop_back();
    }
}

std::unique_ptr<TNamedObject> TNamedObjectList::TakeRejected(const TNamedObject* record)
{
    const auto found = std::find_if(Rejected.begin(), Rejected.end(),
                                    [record](const auto& item) { return item.get() == record; });
    if (found == Rejected.end()) {
        return nullptr;
    }
    std::unique_ptr<TNamedObject> taken = std::move(*found);
    Rejected.erase(found);
    return taken;
}

std::int64_t TNamedObjectList::GetStreamSize() const
{
    std::int64_t size = 0;
    for (const auto& item : Items) {
        size += item->GetStreamSize();
    }
    return size;
}

void TNamedObjectList::SaveToStream(TStream& stream)
{
    const auto writeRecords = [this, &stream] {
        const std::size_t count = Items.size();
        for (std::size_t i = 0; i < count && i < Items.size(); ++i) {
            Items[i]->SaveToStream(stream);
        }
    };
    if (Saving) {
        writeRecords();
        return;
    }
    if (Loading) {
        return;
    }
    const TWholeListScope scope(*this, Saving, kEventBeginSave, kEventEndSave);
    writeRecords();
}

int TNamedObjectList::LoadFromStream(TStream* stream, int count)
{
    if (Loading) {
        return ReadRecords(stream, count, ItemClass);
    }
    if (Saving) {
        return 0;
    }
    const TWholeListScope scope(*this, Loading, kEventBeginLoad, kEventEndLoad);
    return ReadRecords(stream, count, ItemClass);
}

void TNamedObjectList::SaveToFile(const std::string& fileName)
{
    if (Saving || Loading) {
        return;
    }
    const TWholeListScope scope(*this, Saving, kEventBeginSave, kEventEndSave);
    std::int64_t written = 0;
    {
        // Whole in memory first, so that the file is replaced only by the complete list.
        TMemoryStream data(static_cast<std::int32_t>(std::clamp<std::int64_t>(
                               GetStreamSize(), 0, TMemoryStream::kMaxCapacity)),
                           0, 0);
        SaveToStream(data);  // with Saving set: the records alone
        data.SaveToFile(fileName);
        written = data.GetSize();
    }
    if (!Guarded) {
        return;
    }
    // Serialised a second time into memory, sized beforehand so that it never reallocates;
    // the checksum and the backup are both made from this copy.
    TMemoryStream copy(static_cast<std::int32_t>(
                           std::clamp<std::int64_t>(written, 0, TMemoryStream::kMaxCapacity)),
                       0, 0);
    SaveToStream(copy);
    SaveBytesToFile(fileName + kChecksumSuffix, std::to_string(Checksum(copy)));
    copy.SaveToFile(fileName + kBackupSuffix);
}

void TNamedObjectList::LoadFromFile(const std::string& fileName)
{
    if (Saving || Loading) {
        return;
    }
    const TWholeListScope scope(*this, Loading, kEventBeginLoad, kEventEndLoad);
    Clear();
    if (!Guarded) {
        TFileStream file(fileName);
        LoadFromStream(&file, -1);
        return;
    }
    try {
        LoadGuarded(fileName);
    } catch (const std::exception&) {
        // A guarded load answers with the best it found and never fails.
    }
}

void TNamedObjectList::LoadGuarded(const std::string& fileName)
{
    // Only a file whose records are kept is read whole and loaded, and a load that fails part
    // way takes its records out again from the last one: a list, a huge backup among them,
    // costs one pass however the files stand.
    const std::string backup = fileName + kBackupSuffix;
    const std::optional<std::uint32_t> expected = ReadChecksum(fileName + kChecksumSuffix);
    const bool backupMatches = expected && FileChecksum(backup) == expected;
    TMemoryStream memory(16384, 16384, 0);
    if (backupMatches && LoadWhole(memory, backup, expected)) {
        return;
    }
    if (LoadWhole(memory, fileName, std::nullopt) || backupMatches) {
        return;  // a matching backup that did not load would not load unverified either
    }
    (void)LoadWhole(memory, backup, std::nullopt);
}

bool TNamedObjectList::LoadWhole(TMemoryStream& memory, const std::string& fileName,
                                 std::optional<std::uint32_t> expected)
{
    try {
        memory.LoadFromFile(fileName);
        // Read twice: the backup may have been replaced since its checksum was taken.
        if (expected && Checksum(memory) != *expected) {
            return false;
        }
        memory.Seek(0, kSeekFromBeginning);
        LoadFromStream(&memory, -1);
        return true;
    } catch (const std::exception&) {
        for (int index = Count() - 1; index >= 0; --index) {
            Delete(index);
        }
        return false;
    }
}

int TNamedObjectList::ReadRecords(TStream* stream, int count, TRecordClass recordClass)
{
    int result = 0;
    if (count == 0 || stream == nullptr) {
        return result;
    }
    if (recordClass == nullptr) {
        recordClass = &MakeRecord<TNamedObject>;
    }
    while (stream->GetPosition() < stream->GetSize()) {
        std::unique_ptr<TNamedObject> record = recordClass();
        record->LoadFromStream(*stream);
        Add(record);  // a record the subscribers reject is freed here, but still counts
        ++result;
        if (count > 0 && result >= count) {
            break;
        }
    }
    return result;
}

bool TNamedObjectList::Reject(const TNamedObject* record)
{
    const auto found = std::find_if(Items.begin(), Items.end(),
                                    [record](const auto& item) { return item.get() == record; });
    if (found == Items.end()) {
        return false;
    }
    Rejected.reserve(Rejected.size() + 1);  // may throw; nothing has moved yet
    Rejected.push_back(std::move(*found));
    Items.erase(found);
    return true;
}

std::unique_ptr<TNamedObject> TNamedObjectList::Detach(const TNamedObject* record)
{
    const auto found = std::find_if(Items.begin(), Items.end(),
                                    [record](const auto& item) { return item.get() == record; });
    if (found == Items.end()) {
        return TakeRejected(record);
    }
    std::unique_ptr<TNamedObject> taken = std::move(*found);
    Items.erase(found);
    return taken;
}

}  // namespace kestrix
