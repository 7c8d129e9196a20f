#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/unitLeak.h"
#include "engine/unitPasswordAnalyser.h"
#include "model/unitIssue.h"
#include "support/unitCriticalSections.h"
#include "support/unitThreads.h"

namespace kestrix {

class TCheckThread;
class TLeakedPasswords;
class TWordIndex;

// Receives a completed check on the user-interface thread while the worker waits. issues is
// the worker's own list, refilled at its next check: copy it (CopyCheckIssues) before
// returning; sender tells whether the password is leaked. A failure raised here is dropped.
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
    // The abort predicate of a check, asked while one runs: termination, or a request other
    // than the one checked. Cheap however long the password: texts are compared once a request.
    [[nodiscard]] bool IsStale();

    // User-interface thread; takes effect from the next report.
    void SetOnResult(TCheckResultEvent onResult);
    // User-interface thread: where later checks look passwords up (none: nowhere). The next
    // request is checked even when it repeats the last one, whose result may have changed.
    void SetLeakedPasswords(std::shared_ptr<const TLeakedPasswords> leaks);

    // Read inside OnResult only: where the checked password was found, if anywhere, and why
    // the breach list could not answer for it (empty when it could).
    [[nodiscard]] const std::optional<TLeak>& GetLeak() const { return Leak; }
    [[nodiscard]] const std::string& GetLookupError() const { return LookupError; }

protected:
    void Execute() override;
    // Worker thread: hands the completed check to OnResult and waits until it has run.
    void Report();

private:
    void CheckPass();
    // False when a newer request came meanwhile.
    bool LookUp(const TLeakedPasswords& leaks);
    void ForgetLeak();
    void Deliver();

    std::string CheckedPassword;    // written by the worker under Lock
    std::string RequestedPassword;  // guarded by Lock
    // One more with every request that asks for something new; written under Lock. The abort
    // predicate compares numbers, not texts, which may be megabytes long.
    std::atomic<std::uint64_t> RequestNumber{0};
    // The request CheckedPassword answers; written by the worker, and by IsStale under Lock.
    std::atomic<std::uint64_t> CheckedNumber{0};
    // Worker thread: the check of CheckedPassword ran to the end. A check that gave up is run
    // again when its password is asked for anew, even though it is the one last checked.
    bool CheckedToTheEnd = true;
    std::int32_t Bits = 0;  // of the last completed check
    std::int32_t Quality = 0;
    std::optional<TLeak> Leak;  // of the last completed check
    std::string LookupError;
    const TWordIndex* Words = nullptr;  // shared, not owned; null when it cannot be had
    std::unique_ptr<TIssueList> Issues;
    TCriticalSection Lock;
    TCheckResultEvent OnResult;  // guarded by Lock: assigned on one thread, looked at on both
    std::shared_ptr<const TLeakedPasswords> Leaks;  // guarded by Lock
    // Guarded by Lock: the lists changed, so the next request is checked in any case; it
    // then sets Recheck, which makes the worker check RequestedPassword even if just checked.
    bool RecheckNextRequest = false;
    bool Recheck = false;
    TCheckAnalyser Analyser;
};

}  // namespace kestrix
