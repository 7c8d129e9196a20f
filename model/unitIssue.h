#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/unitNamedObject.h"

namespace kestrix {

inline constexpr std::int32_t kIssueSuggestion = 0;
inline constexpr std::int32_t kIssueWarning = 1;
inline constexpr std::int32_t kIssueVerdict = 2;
inline constexpr std::int32_t kIssueStrength = 3;

// One line of a check result.
class TIssue : public TNamedObject
{
public:
    std::int32_t Kind = kIssueSuggestion;
    std::string Text;  // single-byte (Windows-1252) text shown to the user

    // Findings quote parts of the password: the text does not outlive the record in memory.
    ~TIssue() override;

    void Clear() override;
    // The own fields are copied only from a TIssue (or a class derived from it).
    void Assign(const TNamedObject* source) override;

    [[nodiscard]] std::int64_t GetStreamSize() const override;
    void SaveToStream(TStream& stream) const override;
    void LoadFromStream(TStream& stream) override;
};

// Holds TIssue records only.
class TIssueList : public TNamedObjectList
{
public:
    using TNamedObjectList::TNamedObjectList;

    // Make TIssue records; no flags, no update bracket, no load notices: only Add's. Both
    // append (nothing is cleared) and ignore Guarded.
    int LoadFromStream(TStream* stream, int count) override;
    void LoadFromFile(const std::string& fileName) override;
};

// Nothing when text is empty or issues is null; a failure to make or add the record is dropped.
void AddIssue(TIssueList* issues, std::int32_t kind, std::string_view text);

// Appends copies of the check worker's issues to the window's list, through a memory stream,
// so that nothing of the worker's list is shared and the worker may refill it at once. Each
// copy reaches the window's subscribers as an ordinary addition. Failures propagate; the
// copies appended before a failure stay.
void CopyCheckIssues(TIssueList& workerIssues, TIssueList& windowIssues);

}  // namespace kestrix
