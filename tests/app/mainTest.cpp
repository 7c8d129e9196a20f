#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

// Xlib's macros would rename identifiers of the test library.
#undef Bool
#undef None
#undef Status

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/virtualCompositor.h"
#include "tests/app/virtualDisplay.h"
#include "tests/app/windowProperties.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto kPatience = 60s;  // a loaded machine or a sanitizer build starts slowly
// A start whose display has gone ends well within this, or it hangs.
constexpr auto kEndPatience = 30s;

using TEnvironment = std::vector<std::pair<std::string, std::string>>;

std::string ReadText(const fs::path& file)
{
    std::ifstream stream(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// The first viewable window named name at or under window; 0 when there is none.
Window FindViewableWindowNamed(Display* display, Window window, const char* name)
{
    char* windowName = nullptr;
    Window found = 0;
    if (XFetchName(display, window, &windowName) != 0 && windowName != nullptr) {
        XWindowAttributes attributes{};
        if (std::string(windowName) == name &&
            XGetWindowAttributes(display, window, &attributes) != 0 &&
            attributes.map_state == IsViewable) {
            found = window;
        }
        XFree(windowName);
    }
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (found == 0 && XQueryTree(display, window, &root, &parent, &children, &count) != 0) {
        for (unsigned int index = 0; index < count && found == 0; ++index) {
            found = FindViewableWindowNamed(display, children[index], name);
        }
        XFree(children);
    }
    return found;
}

// Presses keys together and lets them go, as a person at the display's keyboard does, over
// the middle of the screen, where a compositor's window takes them.
void PressKeys(const std::string& displayName, std::initializer_list<KeySym> keys)
{
    Display* display = XOpenDisplay(displayName.c_str());
    ASSERT_NE(display, nullptr);
    XTestFakeMotionEvent(display, -1, DisplayWidth(display, DefaultScreen(display)) / 2,
                         DisplayHeight(display, DefaultScreen(display)) / 2, CurrentTime);
    for (const KeySym key : keys) {
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, key), True, CurrentTime);
    }
    for (auto key = std::rbegin(keys); key != std::rend(keys); ++key) {
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, *key), False, CurrentTime);
    }
    XSync(display, False);
    XCloseDisplay(display);
}

// The window states the toolkit has applied, in order, from its record of configure events.
std::vector<std::string> AppliedWindowStates(const std::string& output)
{
    static constexpr std::string_view kApplied = "Applied pending xdg_toplevel configure event:";
    std::vector<std::string> states;
    for (std::size_t at = output.find(kApplied); at != std::string::npos;
         at = output.find(kApplied, at + 1)) {
        const std::size_t end = output.find('\n', at);
        if (end == std::string::npos) {
            break;  // not yet written whole
        }
        states.push_back(output.substr(at + kApplied.size(), end - at - kApplied.size()));
    }
    return states;
}

// The real program, a copy of it in a folder of its own with a config.dat beside it, on a
// virtual display of its own.
class KestrixProgram : public testing::Test
{
protected:
    void SetUp() override
    {
        char folderName[] = "/tmp/kestrixXXXXXX";
        ASSERT_NE(::mkdtemp(folderName), nullptr);
        Folder = folderName;
        fs::copy_file(KESTRIX_APP, Folder / "kestrix");
        std::ofstream(Folder / "config.dat", std::ios::binary) << "Length=12\r\n";
    }

    void TearDown() override
    {
        if (Program > 0) {
            ::kill(Program, SIGKILL);
            ::waitpid(Program, nullptr, 0);
        }
        std::error_code ignored;
        fs::remove_all(Folder, ignored);
    }

    // In the launched child: becomes the program, its output recorded in output.txt.
    [[noreturn]] void ExecProgram() const
    {
        ::setenv("LSAN_OPTIONS", "suppressions=" KESTRIX_LSAN_SUPPRESSIONS, 1);
        const std::string output = (Folder / "output.txt").string();
        if (std::freopen(output.c_str(), "w", stdout) == nullptr ||
            std::freopen(output.c_str(), "a", stderr) == nullptr) {
            ::_exit(126);
        }
        const std::string program = (Folder / "kestrix").string();
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }

    // Starts the program on displayName (unset when empty) with environment added, and
    // returns at once.
    void Launch(const std::string& displayName, const TEnvironment& environment = {})
    {
        EndStatus.reset();
        Program = ::fork();
        if (Program == 0) {
            if (displayName.empty()) {
                ::unsetenv("DISPLAY");
            } else {
                ::setenv("DISPLAY", displayName.c_str(), 1);
            }
            ::setenv("QT_QPA_PLATFORM", "xcb", 1);
            ::setenv("XDG_CONFIG_HOME", (Folder / "home").c_str(), 1);
            for (const auto& [name, value] : environment) {
                ::setenv(name.c_str(), value.c_str(), 1);
            }
            ExecProgram();
        }
        ASSERT_GT(Program, 0);
    }

    // Starts the program and waits until its window is on the screen.
    void Start(const TVirtualDisplay& display, const TEnvironment& environment = {})
    {
        ASSERT_NO_FATAL_FAILURE(Launch(display.DisplayName(), environment));
        Display* watcher = XOpenDisplay(display.DisplayName().c_str());
        ASSERT_NE(watcher, nullptr);
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        bool shown = false;
        while (!shown && std::chrono::steady_clock::now() < deadline && !Ended()) {
            shown = FindViewableWindowNamed(watcher, DefaultRootWindow(watcher), "Kestrix") != 0;
            if (!shown) {
                std::this_thread::sleep_for(20ms);
            }
        }
        // Closed before the server goes, or its loss would end this test too.
        XCloseDisplay(watcher);
        ASSERT_TRUE(shown) << ReadText(Folder / "output.txt");
    }

    // Starts the program on the compositor and returns at once.
    void LaunchOnWayland(const TVirtualCompositor& compositor)
    {
        std::error_code ignored;
        fs::remove(Folder / "output.txt", ignored);  // not the last run's record
        EndStatus.reset();
        Program = ::fork();
        if (Program == 0) {
            compositor.Enter();
            ::setenv("XDG_CONFIG_HOME", (Folder / "home").c_str(), 1);
            // The toolkit's own record of each configured window state says it is shown.
            ::setenv("QT_LOGGING_RULES", "qt.qpa.wayland.debug=true", 1);
            ExecProgram();
        }
        ASSERT_GT(Program, 0);
    }

    // Starts the program on the compositor and waits until its window has been configured.
    void StartOnWayland(const TVirtualCompositor& compositor)
    {
        ASSERT_NO_FATAL_FAILURE(LaunchOnWayland(compositor));
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        bool shown = false;
        while (!shown && std::chrono::steady_clock::now() < deadline && !Ended()) {
            shown =
                ReadText(Folder / "output.txt").find("Applied pending xdg_toplevel configure") !=
                std::string::npos;
            if (!shown) {
                std::this_thread::sleep_for(20ms);
            }
        }
        ASSERT_TRUE(shown) << ReadText(Folder / "output.txt");
    }

    // Waits until the launched process runs the program itself rather than the test's copy.
    void WaitForProgramImage()
    {
        const fs::path image = "/proc/" + std::to_string(Program) + "/exe";
        const fs::path program = Folder / "kestrix";
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        std::error_code error;
        while (fs::read_symlink(image, error) != program && !Ended() &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
    }

    // The end of a start whose display could not be had: status 1 with a word about it,
    // within kEndPatience; a hang is ended and reported.
    void ExpectEndForLostDisplay()
    {
        const auto deadline = std::chrono::steady_clock::now() + kEndPatience;
        while (!Ended() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(10ms);
        }
        const std::string output = ReadText(Folder / "output.txt");
        ASSERT_TRUE(EndStatus.has_value()) << "still running\n" << output;
        Program = -1;
        ASSERT_TRUE(WIFEXITED(*EndStatus)) << "ended by signal " << WTERMSIG(*EndStatus) << "\n"
                                           << output;
        EXPECT_EQ(WEXITSTATUS(*EndStatus), 1) << output;
        // Whichever layer noticed first words it: the program, the toolkit or Xlib.
        EXPECT_TRUE(output.find("display") != std::string::npos ||
                    output.find("Wayland") != std::string::npos ||
                    output.find("X11") != std::string::npos ||
                    output.find("X server") != std::string::npos ||
                    output.find("X connection") != std::string::npos)
            << output;
    }

    [[nodiscard]] bool Ended()
    {
        if (!EndStatus && ::waitpid(Program, &EndStatus.emplace(), WNOHANG) != Program) {
            EndStatus.reset();
        }
        return EndStatus.has_value();
    }

    // The program's wait status once it has ended.
    [[nodiscard]] std::optional<int> WaitForEnd()
    {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (!Ended() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(10ms);
        }
        if (EndStatus) {
            Program = -1;
        }
        return EndStatus;
    }

    fs::path Folder;
    pid_t Program = -1;
    std::optional<int> EndStatus;
};

TEST_F(KestrixProgram, LosingTheDisplayEndsWithoutASignalAndKeepsTheSettings)
{
    // The faults were races between threads: a few rounds give each of them its chance.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TVirtualDisplay display;
        if (!display.Running()) {
            GTEST_SKIP() << "Xvfb could not be started";
        }
        std::ofstream(Folder / "config.dat", std::ios::binary | std::ios::trunc) << "Length=12\r\n";
        ASSERT_NO_FATAL_FAILURE(Start(display));
        display.Kill();
        const std::optional<int> status = WaitForEnd();
        ASSERT_TRUE(status.has_value()) << "still running";
        ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status) << "\n"
                                        << ReadText(Folder / "output.txt");
        EXPECT_EQ(ReadText(Folder / "config.dat").rfind("Length=12\r\nNumber=10\r\n", 0), 0u)
            << ReadText(Folder / "config.dat");
    }
}

TEST_F(KestrixProgram, ADisplayThatCannotBeReachedEndsTheStartWithStatusOne)
{
    std::string goneName;
    {
        TVirtualDisplay gone;
        if (!gone.Running()) {
            GTEST_SKIP() << "Xvfb could not be started";
        }
        goneName = gone.DisplayName();
    }
    const struct
    {
        std::string Display;
        const char* Message;
    } cases[] = {
        {goneName, "could not connect to display :"},
        {"", "DISPLAY is not set"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("DISPLAY=" + c.Display);
        ASSERT_NO_FATAL_FAILURE(Launch(c.Display));
        ASSERT_NO_FATAL_FAILURE(ExpectEndForLostDisplay());
        EXPECT_NE(ReadText(Folder / "output.txt").find(c.Message), std::string::npos)
            << ReadText(Folder / "output.txt");
    }
}

TEST_F(KestrixProgram, LosingTheDisplayWhileStartingEndsWithStatusOne)
{
    // Points of the start, counted from the program's own image running: before and while
    // the toolkit connects, sets up and builds the window. Each round's outcome is the same
    // wherever the loss falls, so the delays only spread the points; the last round waits
    // for the program's first window instead.
    std::vector<std::chrono::milliseconds> delays;
    for (int delay = 0; delay <= 150; delay += 10) {
        delays.emplace_back(delay);
    }
    constexpr std::chrono::milliseconds kFirstWindow{-1};
    delays.push_back(kFirstWindow);
    for (const std::chrono::milliseconds delay : delays) {
        SCOPED_TRACE("delay " + std::to_string(delay.count()) + " ms");
        TVirtualDisplay display;
        if (!display.Running()) {
            GTEST_SKIP() << "Xvfb could not be started";
        }
        ASSERT_NO_FATAL_FAILURE(Launch(display.DisplayName()));
        WaitForProgramImage();
        if (delay == kFirstWindow) {
            Display* watcher = XOpenDisplay(display.DisplayName().c_str());
            ASSERT_NE(watcher, nullptr);
            const auto deadline = std::chrono::steady_clock::now() + kPatience;
            bool created = false;
            while (!created && !Ended() && std::chrono::steady_clock::now() < deadline) {
                Window root = 0;
                Window parent = 0;
                Window* children = nullptr;
                unsigned int count = 0;
                if (XQueryTree(watcher, DefaultRootWindow(watcher), &root, &parent, &children,
                               &count) != 0) {
                    created = count > 0;
                    XFree(children);
                }
            }
            XCloseDisplay(watcher);
        } else {
            std::this_thread::sleep_for(delay);
        }
        display.Kill();
        ASSERT_NO_FATAL_FAILURE(ExpectEndForLostDisplay());
    }
}

TEST_F(KestrixProgram, ASessionBusThatNeverAnswersDoesNotHoldUpTheStart)
{
    TVirtualDisplay display;
    if (!display.Running()) {
        GTEST_SKIP() << "Xvfb could not be started";
    }
    // Listens, so connecting succeeds, but never accepts nor answers: a frozen bus.
    const int bus = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(bus, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string busPath = (Folder / "bus").string();
    ASSERT_LT(busPath.size(), sizeof address.sun_path);
    busPath.copy(address.sun_path, busPath.size());
    ASSERT_EQ(::bind(bus, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(bus, 16), 0);
    EXPECT_NO_FATAL_FAILURE(Start(display, {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + busPath},
                                            {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"}}));
    ::close(bus);
}

// On X the task bar and the menu tell the window by its class: the desktop entry names it.
TEST_F(KestrixProgram, TheWindowsClassIsTheOneItsDesktopEntryNames)
{
    TVirtualDisplay display;
    if (!display.Running()) {
        GTEST_SKIP() << "Xvfb could not be started";
    }
    ASSERT_NO_FATAL_FAILURE(Start(display));
    std::string startupClass;
    std::istringstream entry(ReadText(KESTRIX_DESKTOP_ENTRY));
    for (std::string line; std::getline(entry, line);) {
        if (line.rfind("StartupWMClass=", 0) == 0) {
            startupClass = line.substr(std::string_view("StartupWMClass=").size());
        }
    }
    Display* watcher = XOpenDisplay(display.DisplayName().c_str());
    ASSERT_NE(watcher, nullptr);
    const Window window = FindViewableWindowNamed(watcher, DefaultRootWindow(watcher), "Kestrix");
    std::string instance;
    XClassHint hint{};
    if (window != 0 && XGetClassHint(watcher, window, &hint) != 0) {
        instance = hint.res_name;
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    XCloseDisplay(watcher);
    EXPECT_FALSE(startupClass.empty());
    EXPECT_EQ(instance, startupClass);
}

TEST_F(KestrixProgram, HangupEndsLikeTerminateWithSettingsWrittenAndNoCoreFile)
{
    TVirtualDisplay display;
    if (!display.Running()) {
        GTEST_SKIP() << "Xvfb could not be started";
    }
    ASSERT_NO_FATAL_FAILURE(Start(display));
    std::istringstream limits(ReadText("/proc/" + std::to_string(Program) + "/limits"));
    std::string line;
    bool coreLimitSeen = false;
    while (std::getline(limits, line)) {
        if (line.rfind("Max core file size", 0) == 0) {
            coreLimitSeen = true;
            std::istringstream fields(line.substr(18));
            std::string soft;
            std::string hard;
            fields >> soft >> hard;
            EXPECT_EQ(soft, "0");
            EXPECT_EQ(hard, "0");
        }
    }
    EXPECT_TRUE(coreLimitSeen);

    ASSERT_EQ(::kill(Program, SIGHUP), 0);
    const std::optional<int> status = WaitForEnd();
    ASSERT_TRUE(status.has_value()) << "still running";
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    EXPECT_EQ(ReadText(Folder / "config.dat").rfind("Length=12\r\nNumber=10\r\n", 0), 0u)
        << ReadText(Folder / "config.dat");
}

TEST_F(KestrixProgram, LosingTheWaylandCompositorKeepsTheSettings)
{
    // The toolkit notices the loss on one thread or another: a few rounds give each its turn.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TVirtualCompositor compositor;
        if (!compositor.Running()) {
            GTEST_SKIP() << "weston could not be started";
        }
        std::ofstream(Folder / "config.dat", std::ios::binary | std::ios::trunc) << "Length=12\r\n";
        EndStatus.reset();
        ASSERT_NO_FATAL_FAILURE(StartOnWayland(compositor));
        compositor.Kill();
        const std::optional<int> status = WaitForEnd();
        ASSERT_TRUE(status.has_value()) << "still running";
        ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
        EXPECT_EQ(WEXITSTATUS(*status), 1);
        EXPECT_EQ(ReadText(Folder / "config.dat").rfind("Length=12\r\nNumber=10\r\n", 0), 0u)
            << ReadText(Folder / "config.dat");
    }
}

TEST_F(KestrixProgram, AWaylandCompositorThatCannotBeReachedEndsTheStartWithStatusOne)
{
    // The named socket is where a compositor would listen; none does.
    const fs::path runtime = Folder / "runtime";
    ASSERT_TRUE(fs::create_directory(runtime));
    fs::permissions(runtime, fs::perms::owner_all);
    ASSERT_NO_FATAL_FAILURE(Launch("", {{"QT_QPA_PLATFORM", "wayland"},
                                        {"XDG_RUNTIME_DIR", runtime.string()},
                                        {"WAYLAND_DISPLAY", "wayland-gone"}}));
    ASSERT_NO_FATAL_FAILURE(ExpectEndForLostDisplay());
}

TEST_F(KestrixProgram, LosingTheWaylandCompositorWhileStartingEndsWithStatusOne)
{
    // As on X: the delays only spread the points of the start where the loss falls.
    for (int delay = 0; delay <= 150; delay += 25) {
        SCOPED_TRACE("delay " + std::to_string(delay) + " ms");
        TVirtualCompositor compositor;
        if (!compositor.Running()) {
            GTEST_SKIP() << "weston could not be started";
        }
        ASSERT_NO_FATAL_FAILURE(LaunchOnWayland(compositor));
        WaitForProgramImage();
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        compositor.Kill();
        ASSERT_NO_FATAL_FAILURE(ExpectEndForLostDisplay());
    }
}

TEST_F(KestrixProgram, TheCompositorsOwnMaximiseAndFullScreenAreHandled)
{
    // The compositor's key bindings, pressed at its keyboard: a maximised state configured
    // before the program hears of it must be drawn at the compositor's size, or the
    // compositor ends the connection.
    TVirtualDisplay display;
    if (!display.Running()) {
        GTEST_SKIP() << "Xvfb could not be started";
    }
    TVirtualCompositor compositor(display.DisplayName());
    if (!compositor.Running()) {
        GTEST_SKIP() << "weston could not be started";
    }
    ASSERT_NO_FATAL_FAILURE(StartOnWayland(compositor));
    const auto waitForStates = [this](std::size_t from, auto accepts) {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (!Ended() && std::chrono::steady_clock::now() < deadline) {
            const std::vector<std::string> states =
                AppliedWindowStates(ReadText(Folder / "output.txt"));
            for (std::size_t index = from; index < states.size(); ++index) {
                if (accepts(states[index])) {
                    return index + 1;
                }
            }
            std::this_thread::sleep_for(20ms);
        }
        return std::size_t{0};
    };
    const auto isNormal = [](const std::string& state) {
        return state.find("Maximized") == std::string::npos &&
               state.find("FullScreen") == std::string::npos;
    };
    // Keys reach the window once the compositor has made it the active one.
    std::size_t seen = waitForStates(0, [](const std::string& state) {
        return state.find("WindowActive") != std::string::npos;
    });
    ASSERT_NE(seen, 0u) << ReadText(Folder / "output.txt");
    for (const KeySym key : {XK_m, XK_f}) {
        const char* large = key == XK_m ? "Maximized" : "FullScreen";
        SCOPED_TRACE(large);
        ASSERT_NO_FATAL_FAILURE(PressKeys(display.DisplayName(), {XK_Super_L, XK_Shift_L, key}));
        seen = waitForStates(seen, [large](const std::string& state) {
            return state.find(large) != std::string::npos;
        });
        ASSERT_NE(seen, 0u) << ReadText(Folder / "output.txt");
        seen = waitForStates(seen, isNormal);
        ASSERT_NE(seen, 0u) << ReadText(Folder / "output.txt");
    }
    ASSERT_FALSE(Ended()) << ReadText(Folder / "output.txt");
    ASSERT_EQ(::kill(Program, SIGHUP), 0);
    const std::optional<int> status = WaitForEnd();
    ASSERT_TRUE(status.has_value()) << "still running";
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
    EXPECT_EQ(WEXITSTATUS(*status), 0) << ReadText(Folder / "output.txt");
}

// The window's own tests of its states and dialogs, run on a compositor: a maximised state
// it acknowledged at the wrong size once made the compositor end the program.
TEST(Wayland, WindowStatesAndDialogsHoldOnACompositor)
{
    TVirtualCompositor compositor;
    if (!compositor.Running()) {
        GTEST_SKIP() << "weston could not be started";
    }
    const pid_t test = ::fork();
    if (test == 0) {
        compositor.Enter();
        ::setenv("LSAN_OPTIONS", "suppressions=" KESTRIX_LSAN_SUPPRESSIONS, 1);
        ::execl(KESTRIX_MAIN_WINDOW_TEST, KESTRIX_MAIN_WINDOW_TEST,
                "MaximiseAndFullScreenRequestsKeepTheFixedSize", "DialogsBelongToTheWindow",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(test, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(test, &status, 0), test);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The window's own test of its dialogs' hints, run on X under openbox, as people run it.
TEST(X11, DialogsAreTheWindowsDialogsUnderAWindowManager)
{
    TVirtualDisplay display;
    if (!display.Running()) {
        GTEST_SKIP() << "Xvfb could not be started";
    }
    const pid_t manager = ::fork();
    if (manager == 0) {
        ::setenv("DISPLAY", display.DisplayName().c_str(), 1);
        ::execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(manager, 0);
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    int managerStatus = 0;
    bool managerEnded = false;
    while (!WindowManagerRuns(display.DisplayName().c_str()) &&
           std::chrono::steady_clock::now() < deadline &&
           !(managerEnded = ::waitpid(manager, &managerStatus, WNOHANG) == manager)) {
        std::this_thread::sleep_for(20ms);
    }
    if (managerEnded && WIFEXITED(managerStatus) && WEXITSTATUS(managerStatus) == 127) {
        GTEST_SKIP() << "openbox is not installed";
    }
    ASSERT_FALSE(managerEnded) << "openbox ended";
    EXPECT_TRUE(WindowManagerRuns(display.DisplayName().c_str()));
    const pid_t test = ::fork();
    if (test == 0) {
        ::setenv("DISPLAY", display.DisplayName().c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::setenv("LSAN_OPTIONS", "suppressions=" KESTRIX_LSAN_SUPPRESSIONS, 1);
        ::execl(KESTRIX_MAIN_WINDOW_TEST, KESTRIX_MAIN_WINDOW_TEST, "DialogsBelongToTheWindow",
                "DialogsAreTheWindowsDialogsOnX", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(test, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(test, &status, 0), test);
    ::kill(manager, SIGTERM);
    ::waitpid(manager, nullptr, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
