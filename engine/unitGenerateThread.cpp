#include "engine/unitGenerateThread.h"

#include <chrono>

#include "engine/unitCharSets.h"
#include "engine/unitLeakedPasswords.h"
#include "engine/unitPasswordAnalyser.h"
#include "engine/unitPasswordComposer.h"
#include "engine/unitWordIndex.h"
#include "support/unitSecureWipe.h"

namespace kestrix {

TGenerateThread::TGenerateThread(THandOff* handOff, TRandomSource& extraRandom)
    : TThread(handOff), ExtraRandom(extraRandom), HasHandOff(handOff != nullptr)
{
    Group.reserve(HasHandOff ? kMaxGroup : 1);
    TThread::Start();
}

TGenerateThread::~TGenerateThread()
{
    Terminate();
    WaitFor();
    ForgetGroup();
}

void TGenerateThread::Start(std::int32_t length, std::int32_t count, std::string_view allowed,
                            bool readable) noexcept
{
    try {
        const TCriticalSectionGuard guard(Lock);
        AllowedChars = NormalizeChars(allowed);
        Readable = readable;
        PasswordLength = length;
        PasswordCount = count;
        Idle = false;
        ++RequestNumber;
    } catch (...) {
        // Running short of memory for the text leaves the request as far as it got.
    }
    Wake();
}

void TGenerateThread::Stop()
{
    const TCriticalSectionGuard guard(Lock);
    Idle = true;
}

bool TGenerateThread::IsIdle()
{
    if (Terminated()) {
        return true;
    }
    const TCriticalSectionGuard guard(Lock);
    return Idle;
}

bool TGenerateThread::IsBatchAborted(std::uint64_t requestNumber)
{
    if (Terminated()) {
        return true;
    }
    const TCriticalSectionGuard guard(Lock);
    return Idle || RequestNumber != requestNumber;
}

void TGenerateThread::Execute()
{
    try {
        WordList = &SharedWordIndex();
    } catch (...) {
        WordList = nullptr;  // ratings go on without dictionary findings
    }
    while (!Terminated()) {
        try {
            TRequest request;
            bool idle = true;
            {
                const TCriticalSectionGuard guard(Lock);
                idle = Idle;
                if (!idle) {
                    request = {Readable, PasswordLength, PasswordCount, AllowedChars,
                               RequestNumber};
                }
            }
            if (idle) {
                SleepFor(kIdleInterval);
                continue;
            }
            RunBatch(request);
        } catch (...) {
            // A failed iteration, copying the request included, leaves the request pending to
            // be tried again; the pause keeps a batch that fails every time from taking a
            // whole processor.
            ForgetGroup();
            SleepFor(kIdleInterval);
        }
    }
}

void TGenerateThread::RunBatch(const TRequest& request)
{
    const auto isAborted = [this, number = request.Number] { return IsBatchAborted(number); };
    Notify(OnStart);
    auto groupStarted = std::chrono::steady_clock::now();
    for (std::int32_t i = 0; i < request.PasswordCount; ++i) {
        std::string password = ComposePassword(request.PasswordLength, request.AllowedChars,
                                               request.Readable, isAborted, ExtraRandom);
        const TStringWipe wipePassword(password);  // the group keeps its own copy
        // A stopped composition may have returned a part; it is never rated nor delivered.
        if (isAborted()) {
            break;
        }
        std::int32_t bits = 0;
        std::int32_t quality = 0;
        if (OnPassword && AnalysePassword(password, WordList, bits, quality, nullptr, isAborted)) {
            if (Group.empty()) {
                groupStarted = std::chrono::steady_clock::now();
            }
            Group.emplace_back();
            TRatedPassword& rated = Group.back();
            AssignSecret(rated.Password, password);
            rated.Bits = bits;
            // Only the built-in list: it is in memory, so a batch never waits for the disk.
            rated.Quality = GetResultQuality(quality, CommonPasswords.FindBuiltIn(password));
        }
        if (Terminated()) {
            ForgetGroup();
            return;  // termination ends the thread without the finish notice
        }
        if (Group.size() == Group.capacity() ||
            (!Group.empty() && std::chrono::steady_clock::now() - groupStarted >= kGroupInterval)) {
            HandOver(request.Number, false);
        }
    }
    if (Terminated()) {
        ForgetGroup();
        return;
    }
    HandOver(request.Number, true);
}

void TGenerateThread::HandOver(std::uint64_t requestNumber, bool finishing)
{
    bool finished = false;
    try {
        RunNotice([this, requestNumber, finishing, &finished] {
            DeliverGroup(requestNumber);
            if (finishing) {
                FinishBatch(requestNumber);
                finished = true;
            }
        });
    } catch (...) {
        // The call could not be handed over: the group is lost, the batch goes on.
    }
    ForgetGroup();
    if (finishing && !finished && !Terminated()) {
        FinishBatch(requestNumber);
    }
}

void TGenerateThread::DeliverGroup(std::uint64_t requestNumber)
{
    for (const TRatedPassword& rated : Group) {
        // A receiver that stops the batch sees no password after that.
        if (IsBatchAborted(requestNumber)) {
            return;
        }
        try {
            OnPassword(*this, rated.Password, rated.Bits, rated.Quality);
        } catch (...) {
            // A failing receiver must not stop the batch.
        }
    }
}

void TGenerateThread::FinishBatch(std::uint64_t requestNumber)
{
    if (Terminated()) {
        return;
    }
    if (OnFinish) {
        try {
            OnFinish();
        } catch (...) {
            // A failing notice must not keep the worker from going idle.
        }
    }
    // Idle before the call returns: the window looks at it as soon as its loop is free, and
    // would otherwise keep "Generate" disabled until something else woke it. A newer request
    // that arrived while this batch wound down stays pending.
    const TCriticalSectionGuard guard(Lock);
    if (RequestNumber == requestNumber) {
        Idle = true;
    }
}

void TGenerateThread::ForgetGroup() noexcept
{
    for (TRatedPassword& rated : Group) {
        WipeString(rated.Password);
    }
    Group.clear();
}

void TGenerateThread::Notify(const TGenerateNotice& notice)
{
    if (!notice) {
        return;
    }
    try {
        RunNotice(notice);
    } catch (...) {
        // A failing notice must not stop the batch.
    }
}

void TGenerateThread::RunNotice(const std::function<void()>& call)
{
    if (HasHandOff) {
        Synchronize(call);
    } else {
        call();
    }
}

}  // namespace kestrix
