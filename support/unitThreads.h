#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace kestrix {

// Calls that worker threads hand to the user-interface thread: the thread that constructed
// the hand-off serves them, from its event loop through Drain and while it waits for a worker
// to end through ServeUntil.
class THandOff final
{
public:
    THandOff();
    ~THandOff();
    THandOff(const THandOff&) = delete;
    THandOff& operator=(const THandOff&) = delete;

    // Queues the call for the serving thread and blocks until it has run there; a failure of the
    // call is rethrown here, and so is a failed wake-up, with the call taken back unrun. On the
    // serving thread itself the call runs at once.
    void Synchronize(const std::function<void()>& call);

    // Serving thread: runs every queued call in arrival order; returns how many ran.
    int Drain();

    // Serving thread: runs queued calls as they come until done answers true. done is asked
    // again after every drain and whenever Notify is called.
    void ServeUntil(const std::function<bool()>& done);
    // The same, giving up after timeout; true when done answered true.
    bool ServeUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

    // Makes a waiting ServeUntil ask its condition again; any thread.
    void Notify();

    // Runs on the queuing thread each time a call is queued, outside every lock; the window
    // uses it to post an event that makes its event loop call Drain. May be empty.
    void SetWakeUp(std::function<void()> wakeUp);

    [[nodiscard]] bool IsServingThread() const;

private:
    struct TPendingCall
    {
        const std::function<void()>* Call = nullptr;
        std::exception_ptr Failure;
        bool Done = false;
    };

    // A plain mutex, not a section: the condition variable needs one.
    std::mutex Mutex;
    std::condition_variable Changed;
    std::deque<TPendingCall*> Queue;
    std::function<void()> WakeUp;
    const std::thread::id ServingThread;
};

// A background thread: Execute runs once on its own thread after Start. Derived classes must
// call Terminate and WaitFor in their own destructor, before their members go.
class TThread
{
public:
    // handOff: where Synchronize sends its calls; may be null for a thread that never makes one.
    explicit TThread(THandOff* handOff = nullptr);
    virtual ~TThread();
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    void Start();
    // Asks Execute to end at its next check; wakes a SleepFor in progress.
    void Terminate();
    [[nodiscard]] bool Terminated() const { return TerminateRequested.load(); }
    // Blocks until Execute has returned. On the hand-off's serving thread it keeps serving
    // the hand-off meanwhile, so a worker in the middle of a Synchronize can finish it.
    void WaitFor();
    [[nodiscard]] bool Finished() const { return HasFinished.load(); }
    // Ends a SleepFor in progress, or the next one, early.
    void Wake();

protected:
    // Runs on the thread; a failure escaping it is dropped and ends the thread.
    virtual void Execute() = 0;
    void Synchronize(const std::function<void()>& call);
    // Sleeps up to duration; returns early on Terminate or Wake. True when terminated.
    bool SleepFor(std::chrono::milliseconds duration);

private:
    void Run();

    THandOff* const HandOff;
    std::thread Thread;
    std::atomic<bool> TerminateRequested{false};
    std::atomic<bool> HasFinished{false};
    std::mutex SleepMutex;
    std::condition_variable SleepChanged;
    bool WakePending = false;
};

}  // namespace kestrix
