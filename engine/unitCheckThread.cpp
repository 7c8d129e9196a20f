#include "engine/unitCheckThread.h"

#include <utility>

#include "engine/unitWordIndex.h"
#include "support/unitSecureWipe.h"

namespace kestrix {

TCheckThread::TCheckThread(THandOff* handOff, TCheckResultEvent onResult, TCheckAnalyser analyser)
    : TThread(handOff),
      Issues(std::make_unique<TIssueList>()),
      OnResult(std::move(onResult)),
      Analyser(std::move(analyser))
{
    if (!Analyser) {
        Analyser = [this](std::string_view password, std::int32_t& bits, std::int32_t& quality,
                          TIssueList* issues, const TAbortPredicate& isAborted) {
            return AnalysePassword(password, Words, bits, quality, issues, isAborted);
        };
    }
    Start();
}

TCheckThread::~TCheckThread()
{
    Terminate();
    WaitFor();
    // The worker has ended: its copies of the typed password go with it.
    WipeString(CheckedPassword);
    WipeString(RequestedPassword);
}

void TCheckThread::Request(std::string_view password) noexcept
{
    try {
        const TCriticalSectionGuard guard(Lock);
        AssignSecret(RequestedPassword, password);
    } catch (...) {
        return;  // the page keeps showing the last result; the next request tries again
    }
    Wake();
}

bool TCheckThread::IsStale()
{
    if (Terminated()) {
        return true;
    }
    const TCriticalSectionGuard guard(Lock);
    return RequestedPassword != CheckedPassword;
}

void TCheckThread::SetOnResult(TCheckResultEvent onResult)
{
    const TCriticalSectionGuard guard(Lock);
    OnResult = std::move(onResult);
}

void TCheckThread::Execute()
{
    try {
        Words = &SharedWordIndex();  // built once for the process, possibly here
    } catch (...) {
        Words = nullptr;  // checks still run, without dictionary findings
    }
    while (!Terminated()) {
        try {
            CheckPass();
        } catch (...) {
            // A broken check must not end the worker; the next request is checked as usual.
        }
    }
}

void TCheckThread::CheckPass()
{
    bool requested = false;
    {
        const TCriticalSectionGuard guard(Lock);
        if (RequestedPassword != CheckedPassword) {
            AssignSecret(CheckedPassword, RequestedPassword);
            requested = true;
        }
    }
    if (!requested) {
        SleepFor(kIdleInterval);
        return;
    }
    Issues->Clear();
    if (Analyser(CheckedPassword, Bits, Quality, Issues.get(), [this] { return IsStale(); })) {
        Report();
    }
}

void TCheckThread::Report()
{
    bool assigned = false;
    {
        const TCriticalSectionGuard guard(Lock);
        assigned = static_cast<bool>(OnResult);
    }
    if (assigned) {
        Synchronize([this] { Deliver(); });  // never under Lock: Request must not wait for it
    }
}

void TCheckThread::Deliver()
{
    TCheckResultEvent onResult;
    {
        const TCriticalSectionGuard guard(Lock);
        onResult = OnResult;
    }
    if (!onResult) {
        return;
    }
    try {
        onResult(*this, CheckedPassword, Bits, Quality, *Issues);
    } catch (...) {
        // The window's handler failing must not reach the worker.
    }
}

}  // namespace kestrix
