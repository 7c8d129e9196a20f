#include "engine/unitCheckThread.h"

#include <utility>

#include "engine/unitBreachList.h"
#include "engine/unitLeakedPasswords.h"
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
    ForgetLeak();
}

void TCheckThread::Request(std::string_view password) noexcept
{
    try {
        const TCriticalSectionGuard guard(Lock);
        bool changed = password != RequestedPassword;
        if (changed) {
            AssignSecret(RequestedPassword, password);
        }
        if (RecheckNextRequest && !password.empty()) {
            Recheck = true;
            RecheckNextRequest = false;
            changed = true;
        }
        if (changed) {
            RequestNumber.fetch_add(1);
        }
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
    const std::uint64_t requested = RequestNumber.load();
    if (requested == CheckedNumber.load()) {
        return false;
    }
    // A request came since: the texts are compared once for it, not at every asking. Asking
    // again for the password being checked ("A, then B, then A") lets its check go on.
    const TCriticalSectionGuard guard(Lock);
    if (Recheck || RequestedPassword != CheckedPassword) {
        return true;
    }
    CheckedNumber.store(RequestNumber.load());
    return false;
}

void TCheckThread::SetOnResult(TCheckResultEvent onResult)
{
    const TCriticalSectionGuard guard(Lock);
    OnResult = std::move(onResult);
}

void TCheckThread::SetLeakedPasswords(std::shared_ptr<const TLeakedPasswords> leaks)
{
    const TCriticalSectionGuard guard(Lock);
    Leaks = std::move(leaks);
    RecheckNextRequest = true;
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
    // Held for the whole check, so that lists replaced meanwhile stay open until it ends.
    std::shared_ptr<const TLeakedPasswords> leaks;
    {
        const TCriticalSectionGuard guard(Lock);
        const std::uint64_t number = RequestNumber.load();
        if (number != CheckedNumber.load()) {
            CheckedNumber.store(number);
            if (Recheck || !CheckedToTheEnd || RequestedPassword != CheckedPassword) {
                AssignSecret(CheckedPassword, RequestedPassword);
                Recheck = false;
                requested = true;
                leaks = Leaks;
            }
        }
    }
    if (!requested) {
        SleepFor(kIdleInterval);
        return;
    }
    CheckedToTheEnd = false;
    Issues->Clear();
    ForgetLeak();
    if (leaks && !LookUp(*leaks)) {
        return;
    }
    if (Analyser(CheckedPassword, Bits, Quality, Issues.get(), [this] { return IsStale(); })) {
        CheckedToTheEnd = true;
        Quality = GetResultQuality(Quality, Leak);
        Report();
    }
}

bool TCheckThread::LookUp(const TLeakedPasswords& leaks)
{
    // A breach list may have to wait for the disk: a newer request is not kept waiting for a
    // lookup it no longer needs, nor for one it does not need yet.
    if (!leaks.Enabled()) {
        return true;
    }
    if (IsStale()) {
        return false;
    }
    try {
        Leak = leaks.Find(CheckedPassword);
    } catch (const TBreachListError& error) {
        LookupError = error.what();
        Leak = leaks.FindBuiltIn(CheckedPassword);
    }
    if (IsStale()) {
        return false;
    }
    if (Leak) {
        AddLeakWarning(*Leak, Issues.get());  // ahead of the analyser's findings
    }
    return true;
}

void TCheckThread::ForgetLeak()
{
    if (Leak) {
        WipeString(Leak->DisguisedEntry);  // most of the password itself
    }
    Leak.reset();
    LookupError.clear();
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
