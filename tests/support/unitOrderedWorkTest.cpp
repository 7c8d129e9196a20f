/*
 * Tests RunInOrder, which runs items through three steps given as one braced list. A take step
 * fills an item and returns false when there are no more, a work step may run on several threads,
 * and a finish step returns false to stop the run. The tests check three things for one, two,
 * three and five threads. Finishes happen in the order the items were taken, even when work ends
 * out of order. A false finish stops the run, and so does a throwing work step, whose exception
 * reaches the caller.
 */
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "support/unitOrderedWork.h"

namespace kestrix {
namespace {

using namespace std::chrono_literals;

// The item carried through the steps: take sets Value and work sets Square.
struct TNumber
{
    int Value = 0;
    int Square = 0;
};

// The first item's work waits until the second's is done, so the two finish out of order;
// they are still finished in the order taken, and so is every other.
TEST(RunInOrder, FinishesInTheOrderTakenWhateverOrderTheWorkEnds)
{
    for (const unsigned threads : {1U, 2U, 5U}) {
        std::mutex mutex;
        std::condition_variable changed;
        bool secondDone = false;
        int next = 0;
        std::vector<int> finished;
        RunInOrder<TNumber>(
            {[&](TNumber& item) {
                 item.Value = next++;
                 // Take returns false for value 1000, so items 0 to 999 are run.
                 return item.Value < 1000;
             },
             [&](TNumber& item) {
                 // Item 0 waits for item 1 only when there is more than one thread; with a single
                 // thread, item 1's work would have to wait for this one.
                 if (threads > 1 && item.Value == 0) {
                     std::unique_lock<std::mutex> lock(mutex);
                     // The 30-second timeout turns a hang into a failed assertion.
                     ASSERT_TRUE(changed.wait_for(lock, 30s, [&] { return secondDone; }));
                 }
                 item.Square = item.Value * item.Value;
                 if (item.Value == 1) {
                     const std::lock_guard<std::mutex> lock(mutex);
                     secondDone = true;
                     changed.notify_all();
                 }
             },
             [&](TNumber& item) {
                 EXPECT_EQ(item.Square, item.Value * item.Value);
                 finished.push_back(item.Value);
                 return true;
             }},
            threads);
        ASSERT_EQ(finished.size(), 1000U) << threads;
        for (int index = 0; index < 1000; ++index) {
            ASSERT_EQ(finished[static_cast<std::size_t>(index)], index) << threads;
        }
    }
}

TEST(RunInOrder, StopsAtAFinishThatSaysSoOrAFailedWork)
{
    for (const unsigned threads : {1U, 3U}) {
        int next = 0;
        int finished = 0;
        const auto take = [&](TNumber& item) {
            item.Value = next++;
            return true;  // endless: only a stop ends the run
        };
        RunInOrder<TNumber>({take, [](TNumber&) {},
                             [&](TNumber& item) {
                                 ++finished;
                                 return item.Value < 10;
                             }},
                            threads);
        // Finish returns false at value 10 after counting it. So 11 items, 0 to 10, are finished
        // and no more, although take never runs dry.
        EXPECT_EQ(finished, 11) << threads;

        next = 0;
        finished = 0;
        EXPECT_THROW(RunInOrder<TNumber>({take,
                                          [](TNumber& item) {
                                              if (item.Value == 20) {
                                                  throw std::runtime_error("broken");
                                              }
                                          },
                                          [&](TNumber&) {
                                              ++finished;
                                              return true;
                                          }},
                                         threads),
                     std::runtime_error);
        // Work throws at item 20. Items 0 to 19 are finished, none after them, and the exception
        // reaches the caller.
        EXPECT_EQ(finished, 20) << threads;
    }
}

}  // namespace
}  // namespace kestrix
