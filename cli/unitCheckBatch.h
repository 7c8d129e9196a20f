#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/unitCheckCommand.h"
#include "cli/unitMessages.h"
#include "support/unitSecureWipe.h"

namespace kestrix {

class TLeakedPasswords;
class TWordIndex;
struct TRatingBuffers;

// Entries rated together, and what rating them printed.
struct TCheckBatch
{
    // A message for standard error, due once Output up to At has been written.
    struct TNote
    {
        std::size_t At = 0;
        std::string Message;
    };

    TCheckBatch();
    ~TCheckBatch();
    TCheckBatch(const TCheckBatch&) = delete;
    TCheckBatch& operator=(const TCheckBatch&) = delete;

    // Empties the batch for the next entries, wiped; every buffer keeps its memory, so that a
    // long run grows none afresh for every batch.
    void Reset();

    [[nodiscard]] std::size_t Count() const { return Ends.size(); }
    // The index-th entry (from 0), as given.
    [[nodiscard]] std::string_view Entry(std::size_t index) const
    {
        const std::size_t begin = index == 0 ? 0 : Ends[index - 1];
        return std::string_view(Text).substr(begin, Ends[index] - begin);
    }
    // Makes what was appended to Text since the last entry the next entry.
    void EndEntry() { Ends.push_back(Text.size()); }
    // Drops the last entry, its bytes moved to entry.
    void TakeLastEntry(TSecretString& entry);

    TSecretString Text;             // the entries as given, back to back
    std::vector<std::size_t> Ends;  // where each entry ends in Text
    // Whether the entries are so long that their findings could fill memory: rated then by
    // the thread that writes, streaming its findings straight out.
    bool Streamed = false;
    std::int64_t FirstPosition = 1;  // of the first entry, from 1

    TSecretString Output;
    std::vector<TNote> Notes;
    int Status = 0;
    // Why the breach list could not answer: Output then ends with the last entry it could.
    std::optional<std::string> Failure;

    // What rating the entries takes besides, kept for the next batch's entries.
    std::unique_ptr<TRatingBuffers> Buffers;
};

// Rates batches of entries for one run of the check command; shared by every thread of the run.
class TBatchChecker final
{
public:
    // place names an entry's position in messages: "Line" or "Password"; showsPassword says
    // whether JSON objects carry the password itself.
    TBatchChecker(const TCheckOptions& options, const TLeakedPasswords& leaks,
                  std::string_view place, bool showsPassword);

    // Rates the batch's entries, filling the rest of it. A refused entry leaves its mark on the
    // status and the rest goes on. Given a stream, the output goes there as it grows, all but
    // what follows the last note or the last findings.
    void Check(TCheckBatch& batch, std::ostream* stream = nullptr) const;

private:
    const TCheckOptions& Options;
    const TLeakedPasswords& Leaks;
    const TRatingWords Language;
    const std::string_view Place;
    const bool ShowsPassword;
    const TWordIndex& Words;
};

}  // namespace kestrix
