#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/unitLeakedPasswords.h"
#include "support/unitCriticalSections.h"
#include "support/unitRandom.h"
#include "support/unitThreads.h"

namespace kestrix {

class TGenerateThread;
class TWordIndex;

// A notice run on the user-interface thread while the worker waits; a failure is dropped.
using TGenerateNotice = std::function<void()>;
// Receives one rated password on the user-interface thread while the worker waits.
using TPasswordEvent = std::function<void(TGenerateThread& sender, const std::string& password,
                                          std::int32_t bits, std::int32_t quality)>;

// Turns a generation request into rated passwords on a thread of its own: a start notice, one
// OnPassword per password, a finish notice. Stop ends a batch between two characters; no
// password is delivered after it. Through a hand-off the passwords cross in groups, each group
// one call onto the user-interface thread, a frame's worth of work at most.
class TGenerateThread final : public TThread
{
public:
    // Idle time between two looks at the request; Start cuts it short.
    static constexpr std::chrono::milliseconds kIdleInterval{50};
    // Most time a rated password waits for its group to be handed over: one frame of a 60 Hz
    // display, so rows still appear as a long batch goes on.
    static constexpr std::chrono::milliseconds kGroupInterval{16};
    // Most passwords in a group: the largest batch the window asks for.
    static constexpr std::size_t kMaxGroup = 1000;

    // Starts the thread at once. handOff carries the notices to the user-interface thread; a
    // program without one passes none, and the notices then run on the worker's own thread,
    // still each before the worker goes on. extraRandom is mixed into every pass of the
    // composer and must outlive the thread.
    explicit TGenerateThread(THandOff* handOff, TRandomSource& extraRandom = SystemRandomSource());
    // Ends the thread without a finish notice, serving its pending notice if called on the
    // user-interface thread.
    ~TGenerateThread() override;

    // User-interface thread: requests count passwords of length characters (0 gives empty
    // ones) from allowed, which is normalised first. A batch still winding down from Stop, or
    // still running, gives way to this request.
    void Start(std::int32_t length, std::int32_t count, std::string_view allowed,
               bool readable) noexcept;
    // User-interface thread: ends the batch between two characters; its finish notice follows.
    void Stop();
    // True when no batch is requested, or termination has been requested.
    [[nodiscard]] bool IsIdle();

    // Set before the first Start; read by the worker.
    TGenerateNotice OnStart;
    TPasswordEvent OnPassword;
    TGenerateNotice OnFinish;

protected:
    void Execute() override;

private:
    struct TRequest
    {
        bool Readable = false;
        std::int32_t PasswordLength = 0;
        std::int32_t PasswordCount = 0;
        std::string AllowedChars;
        std::uint64_t Number = 0;
    };

    struct TRatedPassword
    {
        std::string Password;
        std::int32_t Bits = 0;
        std::int32_t Quality = 0;
    };

    void RunBatch(const TRequest& request);
    // Worker thread: hands the group over and waits until it has been delivered; finishing,
    // the finish notice follows in the same call and the worker is idle when it returns.
    void HandOver(std::uint64_t requestNumber, bool finishing);
    // Where the notices belong: delivers the group while the batch goes on.
    void DeliverGroup(std::uint64_t requestNumber);
    void FinishBatch(std::uint64_t requestNumber);
    void ForgetGroup() noexcept;
    void Notify(const TGenerateNotice& notice);
    // Runs call where the notices belong and waits for it; a failure is rethrown.
    void RunNotice(const std::function<void()>& call);
    // The abort predicate of a batch: termination, Stop, or a newer request.
    [[nodiscard]] bool IsBatchAborted(std::uint64_t requestNumber);

    // Rated passwords not yet handed over; written by the worker, read where the notices run
    // while it waits. Never grows past its first reservation, which would leave copies behind.
    std::vector<TRatedPassword> Group;

    // Guarded by Lock.
    bool Idle = true;
    bool Readable = false;
    std::int32_t PasswordLength = 0;
    std::int32_t PasswordCount = 0;
    std::string AllowedChars;
    std::uint64_t RequestNumber = 0;  // one more with every Start

    const TWordIndex* WordList = nullptr;  // shared and read-only; null when it cannot be had
    // A short password from a small set (a PIN) may well be one attackers try first.
    const TLeakedPasswords CommonPasswords{true, nullptr};
    TRandomSource& ExtraRandom;
    const bool HasHandOff;
    TCriticalSection Lock;
};

}  // namespace kestrix
