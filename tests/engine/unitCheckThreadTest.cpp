#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/unitBreachList.h"
#include "engine/unitCheckThread.h"
#include "engine/unitLeakedPasswords.h"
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
    std::optional<TLeak> Leak;
    std::string LookupError;
};

// A breach list that knows one password, fails for another, and holds up its first lookup
// until released when asked to.
class TScriptedBreachList final : public TBreachList
{
public:
    std::optional<TLeak> Find(const TSha1Digest& hash) const override
    {
        {
            std::unique_lock<std::mutex> lock(Mutex);
            ++Lookups;
            Changed.notify_all();
            Changed.wait_for(lock, kPatience, [this] { return !Holding; });
        }
        if (hash == LeakHash("Vx9-breached")) {
            return TLeak{TLeakSource::Corpus, 7, {}};
        }
        if (hash == LeakHash("Vx9-broken")) {
            throw TBreachListError("The breach list /tmp/list is not sorted.");
        }
        return std::nullopt;
    }
    bool WaitForLookups(int count) const
    {
        std::unique_lock<std::mutex> lock(Mutex);
        return Changed.wait_for(lock, kPatience, [&] { return Lookups >= count; });
    }
    void Hold(bool holding)
    {
        const std::lock_guard<std::mutex> guard(Mutex);
        Holding = holding;
        Changed.notify_all();
    }

private:
    mutable std::mutex Mutex;
    mutable std::condition_variable Changed;
    mutable int Lookups = 0;
    bool Holding = false;
};

// Runs the worker with a scripted rating and collects its reports on this (the user-interface)
// thread. The rating of a password starting with "slow" runs until it is told to give up; of
// "boom" it fails; of "held" it waits for HeldGate 1, then asks once whether to give up and,
// if so, waits for HeldGate 2 before it does; of any other it rates bits = length and adds
// one line.
class TCheckThreadTest : public ::testing::Test
{
protected:
    std::unique_ptr<TCheckThread> MakeWorker()
    {
        return std::make_unique<TCheckThread>(
            &HandOff,
            [this](TCheckThread& sender, const std::string& password, std::int32_t bits,
                   std::int32_t quality, TIssueList& issues) {
                Reports.push_back({password, bits, quality, Lines(issues), sender.GetLeak(),
                                   sender.GetLookupError()});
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
        if (password == "held") {
            const auto deadline = std::chrono::steady_clock::now() + kPatience;
            const auto waitForGate = [&](int gate) {
                while (HeldGate.load() < gate && std::chrono::steady_clock::now() < deadline) {
                    std::this_thread::sleep_for(1ms);
                }
            };
            waitForGate(1);
            if (isAborted()) {
                HeldGaveUp = true;
                HandOff.Notify();
                waitForGate(2);
                return false;
            }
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

    // The scripted breach list behind the built-in one; owned by the worker's lists.
    TScriptedBreachList& UseBreachList(TCheckThread& worker)
    {
        auto breaches = std::make_unique<TScriptedBreachList>();
        TScriptedBreachList& list = *breaches;
        worker.SetLeakedPasswords(std::make_shared<TLeakedPasswords>(true, std::move(breaches)));
        return list;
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
    std::atomic<int> HeldGate{0};
    std::atomic<bool> HeldGaveUp{false};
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
        reports.push_back({password, bits, quality, Lines(issues), {}, {}});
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

// A, then B, then A: what shows in the end is A's result, whether or not A's check had
// already given up for B when A was asked for again.
TEST_F(TCheckThreadTest, AskingAgainForTheCheckedPasswordEndsWithItsResult)
{
    auto worker = MakeWorker();
    worker->Request("held");
    ASSERT_TRUE(WaitForRatings(1));
    worker->Request("other");
    worker->Request("held");  // before the check looked: it goes on
    HeldGate = 1;
    ASSERT_TRUE(WaitForReports(1));
    EXPECT_FALSE(HeldGaveUp.load());
    EXPECT_EQ(RatedPasswords(), (std::vector<std::string>{"held"}));

    worker->Request("next");
    ASSERT_TRUE(WaitForReports(2));
    HeldGate = 0;
    worker->Request("held");
    ASSERT_TRUE(WaitForRatings(3));
    worker->Request("other");
    HeldGate = 1;
    ASSERT_TRUE(HandOff.ServeUntil([&] { return HeldGaveUp.load(); }, kPatience));
    worker->Request("held");  // after the check gave up: it is run again
    HeldGate = 2;
    ASSERT_TRUE(WaitForReports(3));
    EXPECT_FALSE(ReportsWithinIdlePasses(4));
    EXPECT_EQ(Reports[2].Password, "held");
    EXPECT_EQ(RatedPasswords(), (std::vector<std::string>{"held", "next", "held", "held"}));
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
        Reports.push_back({password, 0, 0, {}, {}, {}});
    });
    worker->Request("heard");
    ASSERT_TRUE(WaitForReports(1));
    EXPECT_EQ(Reports[0].Password, "heard");
}

TEST(TCheckThread, LeakedPasswordLeadsWithItsWarningAtQualityZero)
{
    THandOff handOff;
    std::vector<TReport> reports;
    TCheckThread worker(&handOff, [&](TCheckThread& sender, const std::string& password,
                                      std::int32_t bits, std::int32_t quality, TIssueList& issues) {
        reports.push_back({password, bits, quality, Lines(issues), sender.GetLeak(), {}});
    });
    worker.SetLeakedPasswords(std::make_shared<TLeakedPasswords>(true, nullptr));
    worker.Request("password");
    ASSERT_TRUE(handOff.ServeUntil([&] { return !reports.empty(); }, kPatience));

    std::int32_t bits = 0;
    std::int32_t quality = 0;
    TIssueList expected;
    AddIssue(&expected, kIssueWarning, "This is one of the most common leaked passwords.");
    ASSERT_TRUE(AnalysePassword("password", &SharedWordIndex(), bits, quality, &expected,
                                [] { return false; }));
    ASSERT_GT(quality, 0);
    EXPECT_EQ(reports[0].Bits, bits);  // the strength stays the analyser's
    EXPECT_EQ(reports[0].Quality, 0);
    EXPECT_EQ(reports[0].Issues, Lines(expected));
    ASSERT_TRUE(reports[0].Leak);
    EXPECT_EQ(reports[0].Leak->Source, TLeakSource::BuiltIn);
}

TEST_F(TCheckThreadTest, BreachListCountsAndItsFailureIsReportedWithTheResult)
{
    auto worker = MakeWorker();
    UseBreachList(*worker);
    worker->Request("Vx9-breached");
    ASSERT_TRUE(WaitForReports(1));
    EXPECT_EQ(Reports[0].Quality, 0);
    EXPECT_EQ(Reports[0].Issues,
              (TIssueLines{{kIssueWarning, "This password has appeared 7 times in data breaches."},
                           {kIssueWarning, "rated Vx9-breached"}}));
    EXPECT_EQ(Reports[0].LookupError, "");

    // The built-in list still answers; the failure travels with the result to be shown.
    worker->Request("Vx9-broken");
    ASSERT_TRUE(WaitForReports(2));
    EXPECT_EQ(Reports[1].LookupError, "The breach list /tmp/list is not sorted.");
    EXPECT_EQ(Reports[1].Leak, std::nullopt);
    EXPECT_EQ(Reports[1].Quality, 20);

    worker->Request("Vx9-unknown");
    ASSERT_TRUE(WaitForReports(3));
    EXPECT_EQ(Reports[2].LookupError, "");
    EXPECT_EQ(Reports[2].Leak, std::nullopt);
}

// The lookup may wait for the disk: a request that came meanwhile is not rated after it.
TEST_F(TCheckThreadTest, NewerRequestSupersedesLookupInProgress)
{
    auto worker = MakeWorker();
    TScriptedBreachList& breaches = UseBreachList(*worker);
    breaches.Hold(true);
    worker->Request("first");
    ASSERT_TRUE(breaches.WaitForLookups(1));
    worker->Request("second");
    breaches.Hold(false);
    ASSERT_TRUE(WaitForReports(1));
    EXPECT_EQ(Reports[0].Password, "second");
    EXPECT_EQ(RatedPasswords(), (std::vector<std::string>{"second"}));
}

TEST_F(TCheckThreadTest, OtherListsMakeTheLastPasswordWorthCheckingAgain)
{
    auto worker = MakeWorker();
    worker->Request("Vx9-breached");
    ASSERT_TRUE(WaitForReports(1));
    EXPECT_EQ(Reports[0].Leak, std::nullopt);

    UseBreachList(*worker);
    EXPECT_FALSE(ReportsWithinIdlePasses(2));  // nothing shows until the page asks again
    worker->Request("Vx9-breached");
    ASSERT_TRUE(WaitForReports(2));
    ASSERT_TRUE(Reports[1].Leak);
    EXPECT_EQ(Reports[1].Leak->Count, 7U);
    worker->Request("Vx9-breached");
    EXPECT_FALSE(ReportsWithinIdlePasses(3));
}

}  // namespace
}  // namespace kestrix
