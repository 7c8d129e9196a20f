#include "model/unitNamedObject.h"

#include <algorithm>
#include <array>
#include <utility>

#include "model/unitDataStreaming.h"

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

namespace {

// Runs a closing step on every way out of a scope, failures included.
template <class TAction>
class TScopeExit
{
public:
    explicit TScopeExit(TAction action) : Action(std::move(action)) {}
    ~TScopeExit() { Action(); }
    TScopeExit(const TScopeExit&) = delete;
    TScopeExit& operator=(const TScopeExit&) = delete;

private:
    TAction Action;
};

}  // namespace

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
    // Reserve before anything moves, so that running out of memory leaves the record with
    // the caller and the list as it was.
    if (Items.size() == Items.capacity()) {
        Items.reserve(std::max<std::size_t>(8, Items.size() * 2));
    }
    raw->Owner = this;
    Items.push_back(std::move(record));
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
    Saving = true;
    Notify(nullptr, kEventBeginSave);
    BeginUpdate();
    const TScopeExit finish([this] {
        EndUpdate();
        Saving = false;
        Notify(nullptr, kEventEndSave);
    });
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
    Loading = true;
    Notify(nullptr, kEventBeginLoad);
    BeginUpdate();
    const TScopeExit finish([this] {
        EndUpdate();
        Loading = false;
        Notify(nullptr, kEventEndLoad);
    });
    return ReadRecords(stream, count, ItemClass);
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
