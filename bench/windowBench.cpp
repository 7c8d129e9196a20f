// The main window under the loads the user waits for, next to whole kestrix-cli processes:
//   - Generate: from the click on "Generate" until "Generate" is enabled again and the last of
//     1000 rows is listed, selected, in view and painted (lengths 16 and 100);
//   - Check: a result of 16,388 findings (the 32,767 characters "abab...") from its arrival
//     until the last row is shown and painted, and from the click on "Check" likewise;
//   - kestrix-cli generate --length L --number 1000, a whole process from its start to its exit.
// Every window benchmark also reports the longest time the user-interface thread stayed away
// from its event loop (MaxGapMs), read from a 1 ms timer's ticks. Run with
//   QT_QPA_PLATFORM=offscreen windowBench --cli build/cli/kestrix-cli
//       --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
// or under an X server; the figures to compare are the medians.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <QAction>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include "app/unitIssueView.h"
#include "app/unitMain.h"
#include "app/unitPasswordView.h"
#include "app/unitSpinField.h"
#include "engine/unitEntropy.h"
#include "model/unitIssue.h"
#include "support/unitCounter.h"
#include "support/unitPointerSource.h"

extern char** environ;

namespace {

using namespace kestrix;

constexpr int kBatch = 1000;
constexpr int kPastedLength = 32767;  // the most a single-line edit takes
constexpr std::chrono::seconds kGiveUp(60);

std::string CliPath;
TfrmMain* Window = nullptr;

// Runs the event loop until done answers true, ticking every millisecond; answers the longest
// time between two ticks, that is how long the thread was kept from its loop, in milliseconds.
double RunUntil(const std::function<bool()>& done)
{
    QEventLoop loop;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QElapsedTimer clock;
    clock.start();
    std::int64_t last = clock.nsecsElapsed();
    std::int64_t longest = 0;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const std::int64_t now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
        if (done() || std::chrono::nanoseconds(now) > kGiveUp) {
            loop.quit();
        }
    });
    ticker.start();
    loop.exec();
    return static_cast<double>(longest) / 1e6;
}

// Paints what is still waiting to be painted, as the next turn of the loop would.
void PaintNow()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

// Counts the "Added" notices of a list since its last "Clear", beside the window's own view.
class TAddedCounter final
{
public:
    TAddedCounter(const TAddedCounter&) = delete;
    TAddedCounter& operator=(const TAddedCounter&) = delete;
    explicit TAddedCounter(TNamedObjectList& list)
    {
        list.Subscribe(this, [this](TNamedObject* /*record*/, std::int32_t code) {
            if (code == kEventClear) {
                Added = 0;
            } else if (code == kEventAdded) {
                ++Added;
            }
            return kAnswerGoOn;
        });
    }

    int Added = 0;
};

// Subscribed for the life of the window's lists.
TAddedCounter* PasswordsAdded = nullptr;
TAddedCounter* IssuesAdded = nullptr;

void WindowGenerate(benchmark::State& state)
{
    TfrmMain& window = *Window;
    window.PageControl->setCurrentWidget(window.tsGeneratePasswords);
    window.sePasswordLength->setValue(static_cast<int>(state.range(0)));
    window.sePasswordsCount->setValue(kBatch);
    TAddedCounter& counter = *PasswordsAdded;
    TPasswordView& view = *window.vtPasswords;
    double longestGap = 0;
    for (auto _ : state) {
        window.btnGenerate->click();
        longestGap = std::max(longestGap, RunUntil([&] {
                                  return counter.Added == kBatch && !window.IsGenerating() &&
                                         window.actGenerate->isEnabled() && view.Settled();
                              }));
        PaintNow();
    }
    if (counter.Added != kBatch || view.Model().rowCount() != kBatch ||
        view.currentIndex().row() != kBatch - 1) {
        state.SkipWithError("the batch was not listed in full");
    }
    state.counters["MaxGapMs"] = longestGap;
}
BENCHMARK(WindowGenerate)->Arg(16)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

// The worker's issue list as the check of the pasted text leaves it.
std::unique_ptr<TIssueList> PastedFindings()
{
    auto issues = std::make_unique<TIssueList>();
    AddIssue(issues.get(), kIssueSuggestion,
             "Use upper case characters to increase the password strength.");
    AddIssue(issues.get(), kIssueSuggestion, "Use numbers to increase the password strength.");
    AddIssue(issues.get(), kIssueSuggestion,
             "Use special characters to increase the password strength.");
    for (int run = 0; run < kPastedLength / 2; ++run) {
        AddIssue(issues.get(), kIssueWarning,
                 "Password contains 2 alphabetic characters in sequence (\"ab\")");
    }
    AddIssue(issues.get(), kIssueWarning, "Password contains 2 repeating characters (\"ab\")");
    return issues;
}

// From the worker's hand-over of the result until the last finding is shown and painted.
void WindowCheckResult(benchmark::State& state)
{
    TfrmMain& window = *Window;
    window.PageControl->setCurrentWidget(window.tsCheckPassword);
    const std::unique_ptr<TIssueList> findings = PastedFindings();
    const int rows = findings->Count() + 2;
    TIssueView& view = *window.vtIssues;
    double longestGap = 0;
    window.Issues().Clear();  // what an earlier case left may look like the result
    for (auto _ : state) {
        // Delivered the way the worker delivers it: one call onto this thread, from another.
        std::atomic<bool> delivered{false};
        std::thread worker([&] {
            window.HandOff().Synchronize([&] {
                window.ShowCheckResult(-12, 0, *findings);
                delivered = true;
            });
        });
        longestGap =
            std::max(longestGap, RunUntil([&] {
                         return delivered && window.Issues().Count() == rows && view.Settled();
                     }));
        PaintNow();
        worker.join();
        state.PauseTiming();
        if (view.Model().rowCount() != rows || view.currentIndex().row() != rows - 1) {
            state.SkipWithError("the result was not listed in full");
            break;
        }
        window.Issues().Clear();
        RunUntil([] { return true; });
        state.ResumeTiming();
    }
    state.counters["Rows"] = rows;
    state.counters["MaxGapMs"] = longestGap;
}
BENCHMARK(WindowCheckResult)->Unit(benchmark::kMillisecond)->UseRealTime();

// From the click on "Check" with the pasted text until its findings are shown: the worker's
// analysis included.
void WindowCheckPasted(benchmark::State& state)
{
    TfrmMain& window = *Window;
    window.PageControl->setCurrentWidget(window.tsCheckPassword);
    QString pasted;
    for (int at = 0; at < kPastedLength; ++at) {
        pasted += at % 2 == 0 ? QLatin1Char('a') : QLatin1Char('b');
    }
    TAddedCounter& counter = *IssuesAdded;
    TIssueView& view = *window.vtIssues;
    double longestGap = 0;
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The worker reports only a password that differs from its last one.
        window.editPassword->setText(QStringLiteral("x"));
        window.btnCheckPassword->click();
        RunUntil([&] { return counter.Added > 0 && counter.Added < 100 && view.Settled(); });
        window.editPassword->setText(pasted);
        state.ResumeTiming();
        window.btnCheckPassword->click();
        longestGap = std::max(longestGap, RunUntil([&] {
                                  return counter.Added > 1000 && view.Settled() &&
                                         view.RowCount() == window.Issues().Count();
                              }));
        PaintNow();
        rows = view.RowCount();
    }
    state.counters["Rows"] = rows;
    state.counters["MaxGapMs"] = longestGap;
}
BENCHMARK(WindowCheckPasted)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A whole kestrix-cli process making the same batch, its output thrown away.
void CliGenerate(benchmark::State& state)
{
    if (CliPath.empty()) {
        state.SkipWithError("no --cli given");
        return;
    }
    const std::string length = std::to_string(state.range(0));
    const std::string number = std::to_string(kBatch);
    std::vector<std::string> words = {CliPath, "generate", "--length", length, "--number", number};
    std::vector<char*> arguments;
    for (std::string& word : words) {
        arguments.push_back(word.data());
    }
    arguments.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        pid_t child = 0;
        if (posix_spawn(&child, CliPath.c_str(), &actions, nullptr, arguments.data(), environ) !=
            0) {
            state.SkipWithError("kestrix-cli did not start");
            break;
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("kestrix-cli failed");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
}
BENCHMARK(CliGenerate)->Arg(16)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    // --cli PATH: the kestrix-cli to time beside the window; taken out before the benchmark
    // library reads the rest.
    std::vector<char*> rest;
    for (int at = 0; at < argc; ++at) {
        if (std::strcmp(argv[at], "--cli") == 0 && at + 1 < argc) {
            CliPath = argv[++at];
        } else {
            rest.push_back(argv[at]);
        }
    }
    int restCount = static_cast<int>(rest.size());
    TApplication application(restCount, rest.data());
    QApplication::setApplicationName(QStringLiteral("Kestrix"));
    QStandardPaths::setTestModeEnabled(true);
    TNoPointerSource pointer;
    TMonotonicCounter counter;
    TEntropyCollector collector(pointer, counter, false);
    QTemporaryDir folder;
    // Declared before the window: its lists tell them of their last "Clear" as they go.
    std::optional<TAddedCounter> passwordsAdded;
    std::optional<TAddedCounter> issuesAdded;
    TMainWindowHooks hooks;
    hooks.ConfigFile = folder.filePath(QStringLiteral("config.dat")).toStdString();
    hooks.ShowMessage = [](const QString&, const QString&) {};
    TfrmMain window(hooks);
    window.show();
    RunUntil([&window] { return window.isVisible(); });
    Window = &window;
    PasswordsAdded = &passwordsAdded.emplace(window.Passwords());
    IssuesAdded = &issuesAdded.emplace(window.Issues());

    benchmark::Initialize(&restCount, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Window = nullptr;
    return 0;
}
