#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/unitCharSets.h"
#include "engine/unitEntropy.h"
#include "engine/unitGenerateThread.h"

namespace kestrix {
namespace {

using namespace std::chrono_literals;

// The worker sets Idle after its finish notice, without a call of its own to wait on.
bool WaitUntilIdle(TGenerateThread& worker)
{
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!worker.IsIdle()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// The worker with a collector behind it and a record of its notices, served on this thread.
class TGenerateThreadTest : public ::testing::Test
{
protected:
    TGenerateThreadTest() : Collector(NoPointer, Counter)
    {
        Worker = std::make_unique<TGenerateThread>(&HandOff);
        Worker->OnStart = [this] { Events.push_back("start"); };
        Worker->OnFinish = [this] {
            Events.push_back("finish");
            ++Finishes;
        };
        Worker->OnPassword = [this](TGenerateThread& sender, const std::string& password,
                                    std::int32_t bits, std::int32_t quality) {
            EXPECT_EQ(&sender, Worker.get());
            Events.push_back(password);
            Ratings.push_back({bits, quality});
            if (AfterPassword) {
                AfterPassword();
            }
        };
    }

    // Serves the worker's calls until it has finished that many batches.
    bool ServeUntilFinishes(int count)
    {
        return HandOff.ServeUntil([&] { return Finishes >= count; }, 30s);
    }

    TNoPointerSource NoPointer;
    TMonotonicCounter Counter;
    TEntropyCollector Collector;
    THandOff HandOff;
    std::unique_ptr<TGenerateThread> Worker;
    std::vector<std::string> Events;
    std::vector<std::pair<std::int32_t, std::int32_t>> Ratings;
    std::function<void()> AfterPassword;
    int Finishes = 0;
};

TEST_F(TGenerateThreadTest, CountsZeroAndOneGiveExactNotices)
{
    EXPECT_TRUE(Worker->IsIdle());
    Worker->Start(8, 0, "abc", false);
    EXPECT_FALSE(Worker->IsIdle());
    ASSERT_TRUE(ServeUntilFinishes(1));
    EXPECT_EQ(Events, (std::vector<std::string>{"start", "finish"}));

    Events.clear();
    Worker->Start(2, 1, "ab\r\nab", false);  // normalised to "ab"
    ASSERT_TRUE(ServeUntilFinishes(2));
    ASSERT_EQ(Events.size(), 3U);
    EXPECT_EQ(Events[0], "start");
    EXPECT_EQ(Events[1].size(), 2U);
    EXPECT_EQ(Events[1].find_first_not_of("ab"), std::string::npos) << Events[1];
    EXPECT_EQ(Events[2], "finish");
    EXPECT_TRUE(WaitUntilIdle(*Worker));
}

TEST_F(TGenerateThreadTest, PasswordsAreRatedAndFollowTheRequest)
{
    Worker->Start(16, 20, kDefaultAllowedChars, true);
    ASSERT_TRUE(ServeUntilFinishes(1));
    ASSERT_EQ(Events.size(), 22U);
    for (std::size_t i = 1; i <= 20; ++i) {
        EXPECT_EQ(Events[i].size(), 16U);
        EXPECT_GT(Ratings[i - 1].first, 0);
        EXPECT_GE(Ratings[i - 1].second, 0);
        EXPECT_LE(Ratings[i - 1].second, 100);
    }
}

// Passwords cross to this thread in groups, not one call each; once the finish notice has
// run here, the worker is idle, with nothing left for the window to wait on.
TEST_F(TGenerateThreadTest, BatchCrossesInGroupsAndIsIdleWhenFinished)
{
    std::atomic<int> calls{0};
    HandOff.SetWakeUp([&calls] { ++calls; });
    Worker->Start(8, 1000, kDefaultAllowedChars, false);
    ASSERT_TRUE(ServeUntilFinishes(1));
    EXPECT_TRUE(Worker->IsIdle());
    ASSERT_EQ(Events.size(), 1002U);
    EXPECT_EQ(Events.front(), "start");
    EXPECT_EQ(Events.back(), "finish");
    EXPECT_EQ(std::count_if(Events.begin() + 1, Events.end() - 1,
                            [](const std::string& password) { return password.size() == 8; }),
              1000);
    // A group waits a frame at most: only a password taking that long alone makes one a call.
    EXPECT_LT(calls.load(), 500);
    HandOff.SetWakeUp({});
}

TEST_F(TGenerateThreadTest, LengthZeroGivesEmptyPasswordsRatedZero)
{
    Worker->Start(0, 3, kDefaultAllowedChars, false);
    ASSERT_TRUE(ServeUntilFinishes(1));
    EXPECT_EQ(Events, (std::vector<std::string>{"start", "", "", "", "finish"}));
    for (const auto& rating : Ratings) {
        EXPECT_EQ(rating, std::make_pair(0, 0));
    }
}

// A short password from a small set can be one attackers try first: its row says so.
TEST_F(TGenerateThreadTest, CommonLeakedPasswordIsRatedZero)
{
    Worker->Start(6, 1, "1", false);
    ASSERT_TRUE(ServeUntilFinishes(1));
    ASSERT_EQ(Events, (std::vector<std::string>{"start", "111111", "finish"}));
    EXPECT_GT(Ratings[0].first, 0);
    EXPECT_EQ(Ratings[0].second, 0);
}

TEST_F(TGenerateThreadTest, StopMidBatchDeliversNothingMoreThenFinishes)
{
    AfterPassword = [this] {
        Worker->Stop();
        EXPECT_TRUE(Worker->IsIdle());
    };
    Worker->Start(8, 50, kDefaultAllowedChars, false);
    ASSERT_TRUE(ServeUntilFinishes(1));
    ASSERT_EQ(Events.size(), 3U);
    EXPECT_EQ(Events.front(), "start");
    EXPECT_EQ(Events.back(), "finish");
}

// A Start while the stopped batch still winds down belongs to a new batch, never to the old.
TEST_F(TGenerateThreadTest, StartAfterStopStartsTheNewBatch)
{
    AfterPassword = [this] {
        AfterPassword = nullptr;
        Worker->Stop();
        ASSERT_TRUE(Worker->IsIdle());
        Worker->Start(5, 2, "xyz", false);
    };
    Worker->Start(8, 50, "abcdefgh", false);
    ASSERT_TRUE(ServeUntilFinishes(2));
    ASSERT_EQ(Events.size(), 7U);
    EXPECT_EQ(Events[0], "start");
    EXPECT_EQ(Events[1].size(), 8U);
    EXPECT_EQ(Events[2], "finish");
    EXPECT_EQ(Events[3], "start");
    for (const std::size_t i : {4U, 5U}) {
        EXPECT_EQ(Events[i].size(), 5U);
        EXPECT_EQ(Events[i].find_first_not_of("xyz"), std::string::npos) << Events[i];
    }
    EXPECT_EQ(Events[6], "finish");
    EXPECT_TRUE(WaitUntilIdle(*Worker));
}

TEST_F(TGenerateThreadTest, FailingCallbacksDoNotStopTheBatch)
{
    Worker->OnStart = [] { throw std::runtime_error("start failed"); };
    AfterPassword = [] { throw std::runtime_error("receiver failed"); };
    Worker->Start(6, 3, "abcdefgh", false);
    ASSERT_TRUE(ServeUntilFinishes(1));
    EXPECT_EQ(Events.size(), 4U);  // three passwords and the finish
}

TEST_F(TGenerateThreadTest, TerminationWhileIdleEndsThread)
{
    Worker->Terminate();
    EXPECT_TRUE(Worker->IsIdle());
    Worker->WaitFor();
    EXPECT_TRUE(Worker->Finished());
    EXPECT_TRUE(Events.empty());
}

TEST_F(TGenerateThreadTest, TerminationMidBatchEndsWithoutFinish)
{
    AfterPassword = [this] { Worker->Terminate(); };
    Worker->Start(8, 50, kDefaultAllowedChars, false);
    // The worker's own end is served like any other wait on the user-interface thread.
    Worker->WaitFor();
    EXPECT_EQ(Events.size(), 2U);
    EXPECT_EQ(Events.front(), "start");
    EXPECT_EQ(Finishes, 0);
}

TEST_F(TGenerateThreadTest, DestroyingWhileAHandOverWaitsDoesNotBlock)
{
    for (int round = 0; round < 20; ++round) {
        auto worker = std::make_unique<TGenerateThread>(&HandOff);
        worker->OnPassword = [](TGenerateThread&, const std::string&, std::int32_t, std::int32_t) {
        };
        worker->Start(8, 1000, kDefaultAllowedChars, false);
        if (round % 2 == 0) {
            HandOff.Drain();
        }
        worker.reset();
    }
}

// Without a hand-off, as in kestrix-cli, the notices run on the worker's own thread, in the
// same order and each before the worker goes on.
TEST_F(TGenerateThreadTest, WithoutHandOffNoticesRunOnTheWorkerThread)
{
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> events;
    std::set<std::thread::id> threads;
    bool finished = false;
    TGenerateThread worker(nullptr);
    const auto record = [&](const std::string& event) {
        const std::lock_guard<std::mutex> guard(mutex);
        events.push_back(event);
        threads.insert(std::this_thread::get_id());
    };
    worker.OnStart = [&] { record("start"); };
    worker.OnPassword = [&](TGenerateThread& sender, const std::string& password, std::int32_t,
                            std::int32_t) {
        EXPECT_EQ(&sender, &worker);
        record(password);
    };
    worker.OnFinish = [&] {
        record("finish");
        const std::lock_guard<std::mutex> guard(mutex);
        finished = true;
        changed.notify_all();
    };
    worker.Start(6, 3, "abcdefgh", false);
    std::unique_lock<std::mutex> lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, 30s, [&finished] { return finished; }));
    ASSERT_EQ(events.size(), 5U);
    EXPECT_EQ(events.front(), "start");
    EXPECT_EQ(events[2].size(), 6U);
    EXPECT_EQ(events.back(), "finish");
    ASSERT_EQ(threads.size(), 1U);
    EXPECT_NE(*threads.begin(), std::this_thread::get_id());
}

class TSteppedPointer final : public TPointerSource
{
public:
    TPointerPosition GetPosition() override { return Position; }
    TPointerPosition Position;
};

// The worker over a pool written up to position 124 whose pointer then rests, as in a window
// the user has played with for a while: every pass hashes the same 124 pool bytes.
class TGenerateThreadFilledPoolTest : public ::testing::TestWithParam<bool>
{
protected:
    TGenerateThreadFilledPoolTest() : Collector(Pointer, Counter, false)
    {
        for (int sample = 0; sample < 31 * 8; ++sample) {
            Pointer.Position.X += 1;
            (void)Collector.Thread().SamplePass();
        }
    }

    // A batch through the worker; with the parameter false no system bytes are mixed in.
    std::vector<std::string> Generate(std::int32_t length, std::int32_t count,
                                      const std::string& allowed)
    {
        TNoRandomSource noRandom;
        THandOff handOff;
        TGenerateThread worker(
            &handOff, GetParam() ? static_cast<TRandomSource&>(SystemRandomSource()) : noRandom);
        std::vector<std::string> passwords;
        bool finished = false;
        worker.OnPassword = [&](TGenerateThread&, const std::string& password, std::int32_t,
                                std::int32_t) { passwords.push_back(password); };
        worker.OnFinish = [&finished] { finished = true; };
        worker.Start(length, count, allowed, false);
        EXPECT_TRUE(handOff.ServeUntil([&finished] { return finished; }, 60s));
        return passwords;
    }

    TSteppedPointer Pointer;
    TMonotonicCounter Counter;
    TEntropyCollector Collector;
};

// Pearson's statistic of counts against one expected count per cell.
double ChiSquare(const std::vector<double>& counts, double expected)
{
    double sum = 0;
    for (const double count : counts) {
        sum += (count - expected) * (count - expected) / expected;
    }
    return sum;
}

// For characters picked evenly, without repeats, into passwords of length characters from a
// set of size characters, every position holds each character with chance 1/size, and a
// password contains a given character with chance p = length/size. The containment counts of
// n passwords then have the covariance n * p * (size - length) / (size - 1) * (I - J/size),
// so scaled by that factor their statistic is chi-square with size - 1 degrees of freedom.
struct TEvenness
{
    std::vector<double> PositionStatistics;
    double ContainmentStatistic = 0;
    std::size_t Missing = 0;  // characters no password contains
};

TEvenness MeasureEvenness(const std::vector<std::string>& passwords, const std::string& allowed,
                          std::size_t length)
{
    const double size = static_cast<double>(allowed.size());
    const auto n = static_cast<double>(passwords.size());
    TEvenness result;
    for (std::size_t position = 0; position < length; ++position) {
        std::vector<double> counts(allowed.size(), 0);
        for (const std::string& password : passwords) {
            counts[allowed.find(password[position])] += 1;
        }
        result.PositionStatistics.push_back(ChiSquare(counts, n / size));
    }
    std::vector<double> contained(allowed.size(), 0);
    for (const std::string& password : passwords) {
        for (std::size_t i = 0; i < allowed.size(); ++i) {
            contained[i] += password.find(allowed[i]) != std::string::npos ? 1 : 0;
        }
    }
    const double share = static_cast<double>(length) / size;
    const double spread = (size - static_cast<double>(length)) / (size - 1);
    result.ContainmentStatistic = ChiSquare(contained, n * share) / spread;
    result.Missing = static_cast<std::size_t>(std::count(contained.begin(), contained.end(), 0));
    return result;
}

// Bounds that an even pick exceeds with a chance of about 1e-7 (9 degrees of freedom) and
// 1.5e-8 (199): the test never fails by chance, and a biased pick lands far beyond them.
constexpr double kChiSquareBound9 = 50;
constexpr double kChiSquareBound199 = 330;

TEST_P(TGenerateThreadFilledPoolTest, TenCharactersAreEvenAtEveryPosition)
{
    ASSERT_EQ(EntropyThread().GetPosition(), 124);
    const std::string digits = "0123456789";
    const std::vector<std::string> pins = Generate(4, 10000, digits);
    ASSERT_EQ(pins.size(), 10000U);
    const TEvenness evenness = MeasureEvenness(pins, digits, 4);
    for (std::size_t position = 0; position < 4; ++position) {
        EXPECT_LT(evenness.PositionStatistics[position], kChiSquareBound9) << position;
    }
    EXPECT_LT(evenness.ContainmentStatistic, kChiSquareBound9);
}

TEST_P(TGenerateThreadFilledPoolTest, TwoHundredCharactersAllAppearEvenly)
{
    std::string allowed;
    for (int code = 32; code < 232; ++code) {
        allowed += static_cast<char>(code);
    }
    // Characters 128 to 200 of the set are bytes 159 to 231.
    const std::vector<std::string> passwords = Generate(100, 200, allowed);
    ASSERT_EQ(passwords.size(), 200U);
    const TEvenness evenness = MeasureEvenness(passwords, allowed, 100);
    EXPECT_EQ(evenness.Missing, 0U);
    EXPECT_LT(evenness.ContainmentStatistic, kChiSquareBound199);
}

INSTANTIATE_TEST_SUITE_P(SystemBytesOrNone, TGenerateThreadFilledPoolTest, ::testing::Bool());

}  // namespace
}  // namespace kestrix
