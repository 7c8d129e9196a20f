#include "model/unitIssue.h"

#include <exception>
#include <memory>

namespace kestrix {

void TIssue::Clear()
{
    TNamedObject::Clear();
    Kind = kIssueSuggestion;
    Text.clear();
}

void TIssue::Assign(const TNamedObject* source)
{
    TNamedObject::Assign(source);
    if (const auto* issue = dynamic_cast<const TIssue*>(source)) {
        Kind = issue->Kind;
        Text = issue->Text;
    }
}

void AddIssue(TIssueList* issues, std::int32_t kind, std::string_view text)
{
    if (issues == nullptr || text.empty()) {
        return;
    }
    try {
        auto record = std::make_unique<TIssue>();
        record->Kind = kind;
        record->Text = text;
        std::unique_ptr<TNamedObject> item = std::move(record);
        issues->Add(item);  // a rejected record is freed by item
    } catch (const std::exception&) {
        // A missing finding is better than a check that stops half-way.
    }
}

}  // namespace kestrix
