// Stored lists come from outside: any byte sequence must load as password, issue and plain
// records without a fault, failing only with the stream's own data error, and whatever loaded
// must store again as exactly the bytes it was read from (the stored form has one spelling).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "model/unitDataStreaming.h"
#include "model/unitIssue.h"
#include "model/unitNamedObject.h"
#include "model/unitPassword.h"
#include "model/unitStreams.h"

namespace {

using namespace kestrix;

void Expect(bool condition)
{
    if (!condition) {
        std::abort();  // the fuzzer and the replay both report an abort as a fault
    }
}

// Loads the whole input into a list and checks the records against the bytes they came from.
void LoadAndCompare(TNamedObjectList& list, const std::uint8_t* data, std::size_t size)
{
    TMemoryStream input;
    Expect(input.Write(data, static_cast<std::int32_t>(size)) == static_cast<std::int32_t>(size));
    input.Seek(0, kSeekFromBeginning);
    bool complete = true;
    int read = 0;
    try {
        read = list.LoadFromStream(&input, -1);
    } catch (const TStreamDataError&) {
        complete = false;  // damaged input: the records before the damage stay
    }
    Expect(!list.IsLoading() && list.GetUpdateCount() == 0);
    Expect(!complete || read == list.Count());

    TMemoryStream output;
    list.SaveToStream(output);
    const std::int64_t stored = output.GetSize();
    Expect(stored == list.GetStreamSize());
    Expect(complete ? stored == static_cast<std::int64_t>(size)
                    : stored < static_cast<std::int64_t>(size));
    Expect(stored == 0 ||
           std::memcmp(output.GetMemory(), data, static_cast<std::size_t>(stored)) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20)) {
        return 0;  // stored lists are small; larger inputs only slow the search down
    }
    TPasswordList passwords;
    LoadAndCompare(passwords, data, size);
    TIssueList issues;
    LoadAndCompare(issues, data, size);
    TNamedObjectList records;
    LoadAndCompare(records, data, size);

    // Appending to a list that holds records keeps them in front.
    TIssueList window;
    AddIssue(&window, kIssueStrength, "Password strength: 1 bits.");
    try {
        CopyCheckIssues(issues, window);
    } catch (const TStreamDataError&) {
        std::abort();  // a list that stored itself must read back
    }
    Expect(window.Count() == issues.Count() + 1);
    return 0;
}
