#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kestrix {

// Work on items that come one after another, done on several threads and finished in the
// order the items came: the calling thread takes each item from take and finishes it with
// finish, while up to threads threads run work on the items taken. With one thread everything
// runs on the calling thread, item by item.
template <typename TItem>
struct TOrderedWork
{
    // Fills the item, which may be one finished before: its buffers are kept for reuse, and
    // Take sets every field afresh. False when there is none left.
    std::function<bool(TItem&)> Take;
    // Runs on a worker thread; the item is the worker's alone meanwhile.
    std::function<void(TItem&)> Work;
    // Back on the calling thread, in the order taken; false stops: nothing more is taken and
    // the items under way are dropped once their work is done.
    std::function<bool(TItem&)> Finish;
};

namespace OrderedWork {

template <typename TItem>
struct TSlot
{
    TItem Item;
    bool Started = false;
    bool Done = false;
    std::exception_ptr Failure;
};

}  // namespace OrderedWork

// Runs work; an exception from any of its calls ends the run and is rethrown here once every
// worker has stopped. threads of 0 counts as 1.
template <typename TItem>
void RunInOrder(const TOrderedWork<TItem>& work, unsigned threads)
{
    if (threads <= 1) {
        TItem item;
        while (true) {
            if (!work.Take(item)) {
                return;
            }
            work.Work(item);
            if (!work.Finish(item)) {
                return;
            }
        }
    }

    using TSlot = OrderedWork::TSlot<TItem>;
    std::mutex mutex;
    std::condition_variable changed;
    // Taken items in order; workers start the oldest not started. Two for each thread keep
    // every worker busy while the calling thread finishes and takes.
    std::deque<std::unique_ptr<TSlot>> slots;
    // Finished slots, taken again before new ones are made.
    std::vector<std::unique_ptr<TSlot>> spare;
    const std::size_t inFlight = std::size_t{2} * threads;
    bool stopping = false;

    const auto serve = [&] {
        std::unique_lock<std::mutex> lock(mutex);
        while (true) {
            TSlot* next = nullptr;
            changed.wait(lock, [&] {
                if (stopping) {
                    return true;
                }
                for (const auto& slot : slots) {
                    if (!slot->Started) {
                        next = slot.get();
                        return true;
                    }
                }
                return false;
            });
            if (next == nullptr) {
                return;
            }
            next->Started = true;
            lock.unlock();
            try {
                work.Work(next->Item);
            } catch (...) {
                next->Failure = std::current_exception();
            }
            lock.lock();
            next->Done = true;
            changed.notify_all();
        }
    };

    std::vector<std::thread> workers;
    std::exception_ptr failure;
    const auto stop = [&] {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        changed.notify_all();
        for (std::thread& worker : workers) {
            worker.join();
        }
    };
    try {
        workers.reserve(threads);
        for (unsigned index = 0; index < threads; ++index) {
            workers.emplace_back(serve);
        }
        bool more = true;
        while (more || !slots.empty()) {
            if (more && slots.size() < inFlight) {
                std::unique_ptr<TSlot> slot;
                if (spare.empty()) {
                    slot = std::make_unique<TSlot>();
                } else {
                    slot = std::move(spare.back());
                    spare.pop_back();
                    slot->Started = false;
                    slot->Done = false;
                }
                more = work.Take(slot->Item);
                if (more) {
                    {
                        const std::lock_guard<std::mutex> lock(mutex);
                        slots.push_back(std::move(slot));
                    }
                    changed.notify_all();
                }
                continue;
            }
            std::unique_ptr<TSlot> first;
            {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [&] { return slots.front()->Done; });
                first = std::move(slots.front());
                slots.pop_front();
            }
            if (first->Failure) {
                std::rethrow_exception(first->Failure);
            }
            if (!work.Finish(first->Item)) {
                break;
            }
            spare.push_back(std::move(first));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    stop();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

}  // namespace kestrix
