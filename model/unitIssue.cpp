/*
 * Implements the check-result record and its list. A record stores its base named-object fields,
 * then its kind as a tagged integer, then its text as a tagged string, and wipes the text on
 * clearing and destruction. The list loads by handing ReadRecords a maker of TIssue records.
 * AddIssue builds one record at a time and drops any failure. CopyCheckIssues clones a whole list
 * by saving it into a memory stream and loading that back into another list.
 */
#include "model/unitIssue.h"

#include <algorithm>
#include <exception>
#include <memory>

#include "model/unitDataStreaming.h"
#include "model/unitStreams.h"
#include "support/unitSecureWipe.h"

namespace kestrix {

TIssue::~TIssue()
{
    WipeString(Text);
}

void TIssue::Clear()
{
    TNamedObject::Clear();
    Kind = kIssueSuggestion;
    WipeString(Text);
}

void TIssue::Assign(const TNamedObject* source)
{
    TNamedObject::Assign(source);
    if (const auto* issue = dynamic_cast<const TIssue*>(source)) {
        Kind = issue->Kind;
        AssignSecret(Text, issue->Text);
    }
}

std::int64_t TIssue::GetStreamSize() const
{
    // Must add up to what SaveToStream writes: beyond the base fields, a 7-character text gives 9
    // + 7 + 5 = 21 bytes.
    return TNamedObject::GetStreamSize() + kStreamIntegerSize + StreamStringSize(Text);
}

void TIssue::SaveToStream(TStream& stream) const
{
    TNamedObject::SaveToStream(stream);
    StreamWriteInteger(stream, Kind);
    StreamWriteString(stream, Text);
}

void TIssue::LoadFromStream(TStream& stream)
{
    TNamedObject::LoadFromStream(stream);
    // Read in the order SaveToStream writes, or the tag checks throw TStreamDataError.
    Kind = StreamReadInteger(stream);
    StreamReadString(stream, Text);
}

int TIssueList::LoadFromStream(TStream* stream, int count)
{
    return ReadRecords(stream, count, &MakeRecord<TIssue>);
}

void TIssueList::LoadFromFile(const std::string& fileName)
{
    TFileStream file(fileName);
    LoadFromStream(&file, -1);
}

void AddIssue(TIssueList* issues, std::int32_t kind, std::string_view text)
{
    if (issues == nullptr || text.empty()) {
        return;
    }
    try {
        auto record = std::make_unique<TIssue>();
        record->Kind = kind;
        AssignSecret(record->Text, text);
        std::unique_ptr<TNamedObject> item = std::move(record);
        issues->Add(item);  // a rejected record is freed by item
    } catch (const std::exception&) {
        // A missing finding is better than a check that stops half-way.
    }
}

void CopyCheckIssues(TIssueList& workerIssues, TIssueList& windowIssues)
{
    // Sized beforehand so that the save needs a single reservation.
    const std::int64_t size = workerIssues.GetStreamSize();
    TMemoryStream stream(
        static_cast<std::int32_t>(std::min<std::int64_t>(size, TMemoryStream::kMaxCapacity)), 0, 0);
    workerIssues.SaveToStream(stream);
    stream.Seek(0, kSeekFromBeginning);
    // Loading appends, so records already in the window's list stay in front of the copies.
    windowIssues.LoadFromStream(&stream, -1);
}

}  // namespace kestrix
