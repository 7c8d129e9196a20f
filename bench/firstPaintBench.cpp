// From a program's start to its window's first paint, as an X client watching the screen sees
// it: the main window (kestrix) against the least a Qt Widgets program does for a window of
// the same size (minimalWindow). Each iteration starts the program, polls the new top-level
// window until pixels of it are drawn, then kills the program: the time reported is its
// processor time (user and system, all threads) up to that moment; WallMs is the wall time.
// Run on an X server with a black root and no window manager, e.g.
//   Xvfb :9 -br -screen 0 1280x1024x24 &
//   DISPLAY=:9 firstPaintBench --kestrix build/app/kestrix --minimal build/bench/minimalWindow
//       --benchmark_repetitions=21 --benchmark_enable_random_interleaving=true
// and compare the medians. --before PATH adds an earlier build of kestrix, measured in turns.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

extern char** environ;

namespace {

constexpr std::chrono::seconds kGiveUp(20);
constexpr int kMinimalSide = 100;  // smaller top-level windows are the toolkit's helpers

std::string KestrixPath;
std::string MinimalPath;
std::string BeforePath;
Display* Server = nullptr;

int IgnoreErrors(Display*, XErrorEvent*)
{
    return 0;  // a window may go between listing it and looking at it
}

std::set<Window> TopLevelWindows()
{
    std::set<Window> windows;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(Server, DefaultRootWindow(Server), &root, &parent, &children, &count) != 0) {
        windows.insert(children, children + count);
        XFree(children);
    }
    return windows;
}

// True when a viewable new window shows anything but the black of the root behind it.
bool NewWindowPainted(const std::set<Window>& before, int& width, int& height)
{
    for (const Window window : TopLevelWindows()) {
        XWindowAttributes attributes{};
        if (before.count(window) != 0 || XGetWindowAttributes(Server, window, &attributes) == 0 ||
            attributes.map_state != IsViewable || attributes.width < kMinimalSide ||
            attributes.height < kMinimalSide) {
            continue;
        }
        XImage* image = XGetImage(Server, window, 0, 0, static_cast<unsigned>(attributes.width),
                                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
        if (image == nullptr) {
            continue;
        }
        bool painted = false;
        for (int y = 0; y < attributes.height && !painted; y += 7) {
            for (int x = 0; x < attributes.width && !painted; x += 7) {
                painted = XGetPixel(image, x, y) != 0;
            }
        }
        XDestroyImage(image);
        if (painted) {
            width = attributes.width;
            height = attributes.height;
            return true;
        }
    }
    return false;
}

// Starts the program, waits for its first paint and kills it; answers its processor time in
// seconds, or a negative figure when it never painted.
double RunToFirstPaint(std::vector<std::string> words, double& wallSeconds, int& width, int& height)
{
    XSync(Server, False);
    const std::set<Window> before = TopLevelWindows();
    std::vector<char*> arguments;
    for (std::string& word : words) {
        arguments.push_back(word.data());
    }
    arguments.push_back(nullptr);
    const auto started = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, arguments[0], nullptr, nullptr, arguments.data(), environ) != 0) {
        return -1;
    }
    bool painted = false;
    while (!painted && std::chrono::steady_clock::now() - started < kGiveUp) {
        painted = NewWindowPainted(before, width, height);
        if (!painted) {
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }
    wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    kill(child, SIGKILL);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    XSync(Server, False);
    if (!painted) {
        return -1;
    }
    const auto seconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

int KestrixWidth = 0;
int KestrixHeight = 0;

void Run(benchmark::State& state, bool kestrix, const std::string& program = KestrixPath)
{
    if (Server == nullptr || KestrixPath.empty() || MinimalPath.empty()) {
        state.SkipWithError("needs an X server, --kestrix and --minimal");
        return;
    }
    double wall = 0;
    for (auto _ : state) {
        std::vector<std::string> words;
        if (kestrix) {
            words = {program};
        } else {
            // The same size as the main window, once it has been seen.
            words = {MinimalPath};
            if (KestrixWidth > 0) {
                words.push_back(std::to_string(KestrixWidth));
                words.push_back(std::to_string(KestrixHeight));
            }
        }
        double wallSeconds = 0;
        int width = 0;
        int height = 0;
        const double processor = RunToFirstPaint(words, wallSeconds, width, height);
        if (processor < 0) {
            state.SkipWithError("no window was painted");
            break;
        }
        if (kestrix && program == KestrixPath) {
            KestrixWidth = width;
            KestrixHeight = height;
        }
        state.SetIterationTime(processor);
        wall += wallSeconds;
    }
    state.counters["WallMs"] =
        benchmark::Counter(wall * 1e3 / static_cast<double>(state.iterations()));
}

void Kestrix(benchmark::State& state)
{
    Run(state, true);
}
void MinimalWindow(benchmark::State& state)
{
    Run(state, false);
}
void KestrixBefore(benchmark::State& state)
{
    if (BeforePath.empty()) {
        state.SkipWithError("no --before");
        return;
    }
    Run(state, true, BeforePath);
}
BENCHMARK(Kestrix)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(MinimalWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(KestrixBefore)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    std::vector<char*> rest;
    for (int at = 0; at < argc; ++at) {
        if (std::strcmp(argv[at], "--kestrix") == 0 && at + 1 < argc) {
            KestrixPath = argv[++at];
        } else if (std::strcmp(argv[at], "--minimal") == 0 && at + 1 < argc) {
            MinimalPath = argv[++at];
        } else if (std::strcmp(argv[at], "--before") == 0 && at + 1 < argc) {
            BeforePath = argv[++at];
        } else {
            rest.push_back(argv[at]);
        }
    }
    Server = XOpenDisplay(nullptr);
    if (Server != nullptr) {
        XSetErrorHandler(IgnoreErrors);
    }
    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    // The main window is measured once first, for the size the minimal window takes.
    if (Server != nullptr && !KestrixPath.empty()) {
        double wall = 0;
        RunToFirstPaint({KestrixPath}, wall, KestrixWidth, KestrixHeight);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (Server != nullptr) {
        XCloseDisplay(Server);
    }
    return 0;
}
