#include "engine/unitGenerateThread.h"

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
    TThread::Start();
}

TGenerateThread::~TGenerateThread()
{
    Terminate();
    WaitFor();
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
            SleepFor(kIdleInterval);
        }
    }
}

void TGenerateThread::RunBatch(const TRequest& request)
{
    const auto isAborted = [this, number = request.Number] { return IsBatchAborted(number); };
    Notify(OnStart);
    for (std::int32_t i = 0; i < request.PasswordCount; ++i) {
        std::string password = ComposePassword(request.PasswordLength, request.AllowedChars,
                                               request.Readable, isAborted, ExtraRandom);
        const TStringWipe wipePassword(password);  // the receiver keeps its own copy
        // A stopped composition may have returned a part; it is never rated nor delivered.
        if (isAborted()) {
            break;
        }
        std::int32_t bits = 0;
        std::int32_t quality = 0;
        if (AnalysePassword(password, WordList, bits, quality, nullptr, isAborted)) {
            // Only the built-in list: it is in memory, so a batch never waits for the disk.
            DeliverPassword(password, bits,
                            GetResultQuality(quality, CommonPasswords.FindBuiltIn(password)));
        }
        if (Terminated()) {
            return;  // termination ends the thread without the finish notice
        }
    }
    if (Terminated()) {
        return;
    }
    Notify(OnFinish);
    const TCriticalSectionGuard guard(Lock);
    // A newer request arrived while this batch wound down: it stays pending.
    if (RequestNumber == request.Number) {
        Idle = true;
    }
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

void TGenerateThread::DeliverPassword(const std::string& password, std::int32_t bits,
                                      std::int32_t quality)
{
    if (!OnPassword) {
        return;
    }
    AssignSecret(Password, password);
    const TStringWipe wipePassword(Password);
    Bits = bits;
    Quality = quality;
    try {
        RunNotice([this] { OnPassword(*this, Password, Bits, Quality); });
    } catch (...) {
        // A failing receiver must not stop the batch.
    }
}

}  // namespace kestrix
