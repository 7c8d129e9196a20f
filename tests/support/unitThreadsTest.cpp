/*
 * Checks the worker-thread support: THandOff lets a worker ask the serving thread to run a call
 * for it, and TThread runs Execute on its own thread with terminate, wake and sleep controls.
 * TBodyThread turns each test's lambda into an Execute body. WaitUntil lets the test thread poll
 * for a worker's progress without hanging forever.
 */
#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/unitThreads.h"

namespace kestrix {
namespace {

using namespace std::chrono_literals;

// Polls the condition every millisecond and returns false once ten seconds pass, so a broken
// worker fails the test instead of hanging it.
bool WaitUntil(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Runs a given body on its thread.
class TBodyThread final : public TThread
{
public:
    TBodyThread(THandOff* handOff, std::function<void(TBodyThread&)> body)
        : TThread(handOff), Body(std::move(body))
    {
    }
    // Stops and joins the thread before Body and the test's locals it captures are destroyed, even
    // when an assertion ends the test early.
    ~TBodyThread() override
    {
        Terminate();
        WaitFor();
    }

    using TThread::SleepFor;
    using TThread::Synchronize;

protected:
    void Execute() override { Body(*this); }

private:
    std::function<void(TBodyThread&)> Body;
};

TEST(THandOff, SynchronizeRunsOnServingThreadAndWaits)
{
    THandOff handOff;
    const std::thread::id servingThread = std::this_thread::get_id();
    std::atomic<int> wakeUps{0};
    handOff.SetWakeUp([&] { ++wakeUps; });
    std::thread::id ranOn;
    std::atomic<bool> returned{false};
    TBodyThread worker(&handOff, [&](TBodyThread& self) {
        self.Synchronize([&] { ranOn = std::this_thread::get_id(); });
        returned = true;
    });
    // The wake-up lambda is how the test learns that a call is queued, since the worker signals
    // the hand-off instead of running the call itself.
    worker.Start();
    // The worker stays blocked until the call has been served.
    ASSERT_TRUE(WaitUntil([&] { return wakeUps.load() == 1; }));
    EXPECT_FALSE(returned.load());
    // Drain runs the queued call here on the test thread and returns how many calls it served,
    // which frees the worker to return.
    EXPECT_EQ(handOff.Drain(), 1);
    worker.WaitFor();
    EXPECT_TRUE(returned.load());
    EXPECT_EQ(ranOn, servingThread);
}

TEST(THandOff, FailureOfCallReachesWorker)
{
    THandOff handOff;
    std::string caught;
    // No wake-up is set here; the exception thrown inside the call surfaces from the worker's own
    // Synchronize.
    TBodyThread worker(&handOff, [&](TBodyThread& self) {
        try {
            self.Synchronize([] { throw std::runtime_error("callback failed"); });
        } catch (const std::runtime_error& failure) {
            caught = failure.what();
        }
    });
    worker.Start();
    worker.WaitFor();
    EXPECT_EQ(caught, "callback failed");
}

// A wake-up that cannot be posted fails the call, and the call must not stay queued behind the
// worker's back: served later, it would run from a frame that no longer exists.
TEST(THandOff, FailedWakeUpLeavesNothingQueued)
{
    THandOff handOff;
    handOff.SetWakeUp([] { throw std::runtime_error("cannot post"); });
    std::string caught;
    bool ran = false;
    std::atomic<bool> returned{false};
    TBodyThread worker(&handOff, [&](TBodyThread& self) {
        try {
            self.Synchronize([&] { ran = true; });
        } catch (const std::runtime_error& failure) {
            caught = failure.what();
        }
        returned = true;
    });
    worker.Start();
    ASSERT_TRUE(WaitUntil([&] { return returned.load(); }));
    // Drain finds no call to serve, so the call was taken back out of the queue when the wake-up
    // failed.
    EXPECT_EQ(handOff.Drain(), 0);
    worker.WaitFor();
    EXPECT_EQ(caught, "cannot post");
    EXPECT_FALSE(ran);
}

TEST(THandOff, SynchronizeOnServingThreadRunsAtOnce)
{
    THandOff handOff;
    bool ran = false;
    // The test thread is the serving thread, so the call runs inline and leaves nothing for Drain.
    handOff.Synchronize([&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_EQ(handOff.Drain(), 0);
}

// A worker that hands calls over without pause must never hold up the shutdown, whichever
// moment the terminate request lands in.
TEST(TThread, ShutdownDuringHandOverNeverDeadlocks)
{
    // Even rounds serve one call before terminating and odd rounds serve none, so both a running
    // worker and one blocked waiting in Synchronize must let WaitFor return.
    for (int round = 0; round < 300; ++round) {
        THandOff handOff;
        std::atomic<int> served{0};
        // Declared after handOff, the worker is destroyed first, so its destructor never outlives
        // the hand-off it uses.
        TBodyThread worker(&handOff, [&](TBodyThread& self) {
            while (!self.Terminated()) {
                self.Synchronize([&] { ++served; });
            }
        });
        worker.Start();
        if (round % 2 == 0) {
            handOff.Drain();
        }
        worker.Terminate();
        worker.WaitFor();
        EXPECT_TRUE(worker.Finished());
    }
}

TEST(TThread, TerminateEndsLongSleep)
{
    std::atomic<bool> terminatedSeen{false};
    TBodyThread worker(
        nullptr, [&](TBodyThread& self) { terminatedSeen = self.SleepFor(std::chrono::hours(1)); });
    worker.Start();
    worker.Terminate();
    worker.WaitFor();
    EXPECT_TRUE(terminatedSeen.load());
}

TEST(TThread, WakeEndsSleepWithoutTerminating)
{
    std::atomic<int> sleeps{0};
    // Starts true so the final check passes only if SleepFor really returned false for a wake-up.
    std::atomic<bool> terminatedSeen{true};
    TBodyThread worker(nullptr, [&](TBodyThread& self) {
        terminatedSeen = self.SleepFor(std::chrono::hours(1));
        ++sleeps;
    });
    worker.Start();
    worker.Wake();  // may land before the sleep begins: it must still end it
    worker.WaitFor();
    EXPECT_EQ(sleeps.load(), 1);
    EXPECT_FALSE(terminatedSeen.load());
}

TEST(TThread, FailureInExecuteEndsThreadQuietly)
{
    TBodyThread worker(nullptr, [](TBodyThread&) { throw std::runtime_error("pass failed"); });
    worker.Start();
    worker.WaitFor();
    // The exception stays inside the thread, and WaitFor still returns with the thread marked
    // finished.
    EXPECT_TRUE(worker.Finished());
}

}  // namespace
}  // namespace kestrix
