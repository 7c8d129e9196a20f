#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/unitPasswordAnalyser.h"
#include "model/unitIssue.h"
#include "support/unitCriticalSections.h"
#include "support/unitThreads.h"

namespace kestrix {

class TCheckThread;
class TWordIndex;

// Receives a completed check on the user-interface thread while the worker waits. issues is
// the worker's own list, refilled at its next check: copy it (CopyCheckIssues) before
// returning. A failure raised here is dropped.
using TCheckResultEvent =
    std::function<void(TCheckThread& sender, const std::string& password, std::int32_t bits,
                       std::int32_t quality, TIssueList& issues)>;

// Rates a password the way AnalysePassword does; the worker's words are bound in already.
using TCheckAnalyser =
    std::function<bool(std::string_view password, std::int32_t& bits, std::int32_t& quality,
                       TIssueList* issues, const TAbortPredicate& isAborted)>;

// Rates the password typed on the check page on a thread of its own. Only the latest request
// is ever reported: a newer one makes the check in progress give up.
class TCheckThread final : public TThread
{
public:
    // Idle time between two looks at the request; Request cuts it short.
    static constexpr std::chrono::milliseconds kIdleInterval{50};

    // Starts the thread at once. handOff carries results to the user-interface thread.
    // analyser: the rating to run; empty for AnalysePassword over SharedWordIndex().
    explicit TCheckThread(THandOff* handOff, TCheckResultEvent onResult = {},
                          TCheckAnalyser analyser = {});
    // Ends the thread, serving its pending report if called on the user-interface thread.
    ~TCheckThread() override;

    // User-interface thread: asks for password to be checked; asking again for the password
    // of the last check does nothing.
    void Request(std::string_view password) noexcept;
    // The abort predicate of a check: termination, or a request other than the one checked.
    [[nodiscard]] bool IsStale();

    // User-interface thread; takes effect from the next report.
    void SetOnResult(TCheckResultEvent onResult);

protected:
    void Execute() override;
    // Worker thread: hands the completed check to OnResult and waits until it has run.
    void Report();

private:
    void CheckPass();
    void Deliver();

    std::string CheckedPassword;    // worker thread only
    std::string RequestedPassword;  // guarded by Lock
    std::int32_t Bits = 0;          // of the last completed check
    std::int32_t Quality = 0;
    const TWordIndex* Words = nullptr;  // shared, not owned; null when it cannot be had
    std::unique_ptr<TIssueList> Issues;
    TCriticalSection Lock;
    TCheckResultEvent OnResult;  // guarded by Lock: assigned on one thread, looked at on both
    TCheckAnalyser Analyser;
};

}  // namespace kestrix
