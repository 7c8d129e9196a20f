#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/unitCheckThread.h"
#include "engine/unitPasswordAnalyser.h"
#include "engine/unitWordIndex.h"
#include "model/unitIssue.h"

namespace kestrix {
namespace {

using namespace std::chrono_literals;

constexpr auto kPatience = 10s;  // only ever reached when the worker is broken

using TIssueLines = std::vector<std::pair<std::int32_t, std::string>>;

TIssueLines Lines(const TIssueList& issues)
{
    TIssueLines lines;
    for (int i = 0; i < issues.Count(); ++i) {
        const auto* issue = dynamic_cast<const TIssue*>(issues.GetItem(i));
        lines.emplace_back(issue->Kind, issue->Text);
    }
    return lines;
}

struct TReport
{
    std::string Password;
    std::int32_t Bits = 0;
    std::int32_t Quality = 0;
    TIssueLines Issues;
};

// Runs the worker with a scripted rating and collects its reports on this (the user-interface)
// thread. The rating of a password starting with "slow" runs until it is told to give up; of
// "boom" it fails; of any other it rates bits = length and adds one line.
class TCheckThreadTest : public ::testing::Test
{
protected:
    std::unique_ptr<TCheckThread> MakeWorker()
    {
        return std::make_unique<TCheckThread>(
            &HandOff,
            [this](TCheckThread&, const std::string& password, std::int32_t bits,
                   std::int32_t quality, TIssueList& issues) {
                Reports.push_back({password, bits, quality, Lines(issues)});
                if (FailingHandler) {
                    throw std::runtime_error("handler failed");
                }
            },
            [this](std::string_view password, std::int32_t& bits, std::int32_t& quality,
                   TIssueList* issues, const TAbortPredicate& isAborted) {
                return Rate(std::string(password), bits, quality, issues, isAborted);
            });
    }

    bool Rate(const std::string& password, std::int32_t& bits, std::int32_t& quality,
              TIssueList* issues, const TAbortPredicate& isAborted)
    {
        {
            const std::lock_guard<std::mutex> guard(Mutex);
            Rated.push_back(password);
        }
        RatingsStarted.fetch_add(1);
        HandOff.Notify();
        if (password == "boom") {
            throw std::runtime_error("rating failed");
        }
        if (password.rfind("slow", 0) == 0) {
            const auto deadline = std::chrono::steady_clock::now() + kPatience;
            while (!isAborted()) {
                if (std::chrono::steady_clock::now() > deadline) {
                    return true;  // never told to give up: reported, so the test fails
                }
                std::this_thread::sleep_for(1ms);  // a long dictionary scan, checking as it goes
            }
            SlowRatingsAborted.fetch_add(1);
            HandOff.Notify();
            return false;
        }
        bits = static_cast<std::int32_t>(password.size());
        quality = bits * 2;
        AddIssue(issues, kIssueWarning, "rated " + password);
        return true;
    }

    bool WaitForReports(std::size_t count)
    {
        return HandOff.ServeUntil([&] { return Reports.size() >= count; }, kPatience);
    }
    bool WaitForRatings(int count)
    {
        return HandOff.ServeUntil([&] { return RatingsStarted.load() >= count; }, kPatience);
    }
    // Lets the worker make several idle passes; a report in that time is a fault.
    bool ReportsWithinIdlePasses(std::size_t count)
    {
        return HandOff.ServeUntil([&] { return Reports.size() >= count; },
                                  TCheckThread::kIdleInterval * 6);
    }
    std::vector<std::string> RatedPasswords()
    {
        const std::lock_guard<std::mutex> guard(Mutex);
        return Rated;
    }

    THandOff HandOff;
    std::vector<TReport> Reports;
    bool FailingHandler = false;
    std::mutex Mutex;
    std::vector<std::string> Rated;  // guarded by Mutex
    std::atomic<int> RatingsStarted{0};
    std::atomic<int> SlowRatingsAborted{0};
};

TEST(TCheckThread, ReportsEachCheckWithOnlyItsOwnIssues)
{
    THandOff handOff;
    std::vector<TReport> reports;
    TIssueList windowIssues;  // the window's list already holds its strength and verdict lines
    AddIssue(&windowIssues, kIssueStrength, "strength");
    AddIssue(&windowIssues, kIssueVerdict, "verdict");
    TIssueLines expectedWindow = Lines(windowIssues);

    TCheckThread worker(&handOff, [&](TCheckThread& sender, const std::string& password,
                                      std::int32_t bits, std::int32_t quality, TIssueList& issues) {
        EXPECT_EQ(&sender, &worker);
        reports.push_back({password, bits, quality, Lines(issues)});
        CopyCheckIssues(issues, windowIssues);
    });
    for (const std::string password : {"password1", "Xk7#qPz!2w", "aaaa"}) {
        worker.Request(password);
        ASSERT_TRUE(handOff.ServeUntil([&] { return !reports.empty(); }, kPatience)) << password;

        std::int32_t bits = 0;
        std::int32_t quality = 0;
        TIssueList expected;
        ASSERT_TRUE(AnalysePassword(password, &SharedWordIndex(), bits, quality, &expected,
                                    [] { return false; }));
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].Password, password);
        EXPECT_EQ(reports[0].Bits, bits) << password;
        EXPECT_EQ(reports[0].Quality, quality) << password;
        EXPECT_EQ(reports[0].Issues, Lines(expected)) << password;
        for (const auto& line : Lines(expected)) {
            expectedWindow.push_back(line);
        }
        reports.clear();
    }
    EXPECT_EQ(Lines(windowIssues), expectedWindow);  // copies appended in the worker's order
}

TEST_F(TCheckThreadTest, RepeatedOrEmptyRequestIsNotChecked)
{
    auto worker = MakeWorker();
    worker->Request("");  // a fresh worker has checked the empty text already
    EXPECT_FALSE(ReportsWithinIdlePasses(1));

    worker->Request("abc");
    ASSERT_TRUE(WaitForReports(1));
    worker->Request("abc");  // even when the page has cleared its result meanwhile
    EXPECT_FALSE(ReportsWithinIdlePasses(2));

    worker->Request("xy");
    ASSERT_TRUE(WaitForReports(2));
    EXPECT_EQ(RatedPasswords(), (std::vector<std::string>{"abc", "xy"}));
    EXPECT_EQ(Reports[0].Password, "abc");
    EXPECT_EQ(Reports[0].Bits, 3);
    EXPECT_EQ(Reports[0].Quality, 6);
    EXPECT_EQ(Reports[1].Issues, (TIssueLines{{kIssueWarning, "rated xy"}}));
}

TEST_F(TCheckThreadTest, NewerRequestSupersedesCheckInProgress)
{
    auto worker = MakeWorker();
    worker->Request("slow first");
    ASSERT_TRUE(WaitForRatings(1));
    EXPECT_FALSE(worker->IsStale());
    worker->Request("second");
    EXPECT_TRUE(worker->IsStale());

    ASSERT_TRUE(WaitForReports(1));
    EXPECT_EQ(SlowRatingsAborted.load(), 1);
    ASSERT_EQ(Reports.size(), 1u);
    EXPECT_EQ(Reports[0].Password, "second");
    EXPECT_EQ(Reports[0].Issues, (TIssueLines{{kIssueWarning, "rated second"}}));
    EXPECT_EQ(RatedPasswords(), (std::vector<std::string>{"slow first", "second"}));
}

TEST_F(TCheckThreadTest, FailuresDoNotStopTheWorker)
{
    auto worker = MakeWorker();
    worker->Request("boom");
    ASSERT_TRUE(WaitForRatings(1));

    FailingHandler = true;
    worker->Request("first");
    ASSERT_TRUE(WaitForReports(1));

    FailingHandler = false;
    worker->Request("second");
    ASSERT_TRUE(WaitForReports(2));
    EXPECT_EQ(Reports[0].Password, "first");
    EXPECT_EQ(Reports[1].Password, "second");
}

TEST_F(TCheckThreadTest, TerminationEndsLongCheckWithoutReport)
{
    auto worker = MakeWorker();
    worker->Request("slow check");
    ASSERT_TRUE(WaitForRatings(1));
    worker.reset();  // terminates and waits, serving the hand-off meanwhile
    EXPECT_EQ(SlowRatingsAborted.load(), 1);
    HandOff.Drain();
    EXPECT_TRUE(Reports.empty());
}

TEST_F(TCheckThreadTest, ReportWaitsForAssignedHandlerOnly)
{
    auto worker = std::make_unique<TCheckThread>(
        &HandOff, TCheckResultEvent{},
        [this](std::string_view password, std::int32_t& bits, std::int32_t& quality,
               TIssueList* issues, const TAbortPredicate& isAborted) {
            return Rate(std::string(password), bits, quality, issues, isAborted);
        });
    worker->Request("unheard");  // no handler: nothing is handed over, nothing waits
    ASSERT_TRUE(WaitForRatings(1));
    worker->Request("slow gate");  // once this one runs, the pass of "unheard" has ended
    ASSERT_TRUE(WaitForRatings(2));
    worker->SetOnResult([this](TCheckThread&, const std::string& password, std::int32_t,
                               std::int32_t, TIssueList&) {
        Reports.push_back({password, 0, 0, {}});
    });
    worker->Request("heard");
    ASSERT_TRUE(WaitForReports(1));
    EXPECT_EQ(Reports[0].Password, "heard");
}

}  // namespace
}  // namespace kestrix
