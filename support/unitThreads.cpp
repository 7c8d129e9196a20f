#include "support/unitThreads.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <utility>

namespace kestrix {
namespace {

constexpr std::chrono::microseconds kSpinBeforeSleep{50};

}  // namespace

THandOff::THandOff() : ServingThread(std::this_thread::get_id()) {}

THandOff::~THandOff()
{
    // Owners end their workers first; a call still queued would otherwise block its worker
    // for ever.
    Drain();
}

bool THandOff::IsServingThread() const
{
    return std::this_thread::get_id() == ServingThread;
}

void THandOff::Synchronize(const std::function<void()>& call)
{
    if (IsServingThread()) {
        call();
        return;
    }
    TPendingCall pending;
    pending.Call = &call;
    std::function<void()> wakeUp;
    {
        const std::lock_guard<std::mutex> guard(Mutex);
        Queue.push_back(&pending);
        wakeUp = WakeUp;
    }
    Changed.notify_all();
    if (wakeUp) {
        try {
            wakeUp();
        } catch (...) {
            // The queue must never point into this frame once it is gone: take the call back
            // unless the serving thread has already taken it, and then wait for it as usual.
            const std::lock_guard<std::mutex> guard(Mutex);
            if (const auto queued = std::find(Queue.begin(), Queue.end(), &pending);
                queued != Queue.end()) {
                Queue.erase(queued);
                throw;
            }
        }
    }
    std::unique_lock<std::mutex> lock(Mutex);
    // The serving thread mostly answers within microseconds: looking again for a moment spares
    // this thread a sleep and the serving thread a wake-up per call, which in a batch of a
    // thousand short calls cost more than the calls themselves.
    const auto spinEnd = std::chrono::steady_clock::now() + kSpinBeforeSleep;
    while (!pending.Done && std::chrono::steady_clock::now() < spinEnd) {
        lock.unlock();
        std::this_thread::yield();
        lock.lock();
    }
    Changed.wait(lock, [&pending] { return pending.Done; });
    if (pending.Failure) {
        std::rethrow_exception(pending.Failure);
    }
}

int THandOff::Drain()
{
    int count = 0;
    for (;;) {
        TPendingCall* pending = nullptr;
        {
            const std::lock_guard<std::mutex> guard(Mutex);
            if (Queue.empty()) {
                return count;
            }
            pending = Queue.front();
            Queue.pop_front();
        }
        std::exception_ptr failure;
        try {
            (*pending->Call)();
        } catch (...) {
            failure = std::current_exception();
        }
        {
            const std::lock_guard<std::mutex> guard(Mutex);
            pending->Failure = std::move(failure);  // the worker alone owns it from here
            pending->Done = true;  // from here on the worker may return and free pending
        }
        Changed.notify_all();
        ++count;
    }
}

void THandOff::ServeUntil(const std::function<bool()>& done)
{
    for (;;) {
        Drain();
        std::unique_lock<std::mutex> lock(Mutex);
        Changed.wait(lock, [&] { return !Queue.empty() || done(); });
        if (Queue.empty()) {
            return;
        }
    }
}

bool THandOff::ServeUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        Drain();
        std::unique_lock<std::mutex> lock(Mutex);
        if (!Changed.wait_until(lock, deadline, [&] { return !Queue.empty() || done(); })) {
            return false;
        }
        if (Queue.empty()) {
            return true;
        }
    }
}

void THandOff::Notify()
{
    {
        // Taking the mutex orders this after a ServeUntil's look at its condition.
        const std::lock_guard<std::mutex> guard(Mutex);
    }
    Changed.notify_all();
}

void THandOff::SetWakeUp(std::function<void()> wakeUp)
{
    const std::lock_guard<std::mutex> guard(Mutex);
    WakeUp = std::move(wakeUp);
}

TThread::TThread(THandOff* handOff) : HandOff(handOff) {}

TThread::~TThread()
{
    if (Thread.joinable()) {
        Terminate();
        WaitFor();
    }
}

void TThread::Start()
{
    if (Thread.joinable() || HasFinished.load()) {
        throw std::runtime_error("Thread already started");
    }
    Thread = std::thread([this] { Run(); });
}

void TThread::Run()
{
    try {
        Execute();
    } catch (...) {
        // Nothing above the thread could hear of it; the thread just ends.
    }
    HasFinished.store(true);
    if (HandOff != nullptr) {
        HandOff->Notify();
    }
}

void TThread::Terminate()
{
    TerminateRequested.store(true);
    {
        const std::lock_guard<std::mutex> guard(SleepMutex);
    }
    SleepChanged.notify_all();
}

void TThread::Wake()
{
    {
        const std::lock_guard<std::mutex> guard(SleepMutex);
        WakePending = true;
    }
    SleepChanged.notify_all();
}

void TThread::WaitFor()
{
    if (!Thread.joinable()) {
        return;
    }
    if (HandOff != nullptr && HandOff->IsServingThread()) {
        HandOff->ServeUntil([this] { return HasFinished.load(); });
    }
    Thread.join();
}

void TThread::Synchronize(const std::function<void()>& call)
{
    if (HandOff == nullptr) {
        throw std::runtime_error("Thread has no hand-off to the user-interface thread");
    }
    HandOff->Synchronize(call);
}

bool TThread::SleepFor(std::chrono::milliseconds duration)
{
    std::unique_lock<std::mutex> lock(SleepMutex);
    SleepChanged.wait_for(lock, duration,
                          [this] { return WakePending || TerminateRequested.load(); });
    WakePending = false;
    return TerminateRequested.load();
}

}  // namespace kestrix
