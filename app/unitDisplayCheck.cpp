#include "app/unitDisplayCheck.h"

#include <X11/Xlib.h>
#include <netdb.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace kestrix {

namespace {

std::string_view Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::string_view(value) : std::string_view();
}

// Where the display server listens, worked out before the guard is armed: the handler may
// only make system calls. Reachable when any of the addresses answers.
struct TServerAddresses
{
    std::array<sockaddr_storage, 2> Addresses{};
    std::array<socklen_t, 2> Lengths{};
    std::size_t Count = 0;

    void AddLocal(const std::string& path, bool abstract)
    {
        sockaddr_un local{};
        if (Count == Addresses.size() || path.size() + 2 > sizeof local.sun_path) {
            return;
        }
        local.sun_family = AF_UNIX;
        // An abstract name starts with a zero byte and has no terminator.
        std::memcpy(local.sun_path + (abstract ? 1 : 0), path.c_str(), path.size());
        std::memcpy(&Addresses[Count], &local, sizeof local);
        Lengths[Count] = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
        ++Count;
    }
};

TServerAddresses Server;
constexpr char kLostDisplayMessage[] = "kestrix: lost the display while starting\n";

[[nodiscard]] bool ParseDisplay(std::string_view name, std::string& host, int& number)
{
    const std::size_t colon = name.rfind(':');
    if (colon == std::string_view::npos) {
        return false;
    }
    host = std::string(name.substr(0, colon));
    const std::string_view rest = name.substr(colon + 1);
    number = 0;
    std::size_t digits = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9' && number < 65000) {
        number = number * 10 + (rest[digits] - '0');
        ++digits;
    }
    return digits > 0;
}

void LocateXServer()
{
    std::string host;
    int number = 0;
    if (!ParseDisplay(Environment("DISPLAY"), host, number)) {
        return;
    }
    if (host.empty() || host == "unix" || host.starts_with("unix/")) {
        // A local server listens on an abstract name and on a path.
        const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
        Server.AddLocal(path, true);
        Server.AddLocal(path, false);
        return;
    }
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(6000 + number);
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0 || found == nullptr) {
        return;
    }
    if (found->ai_addrlen <= sizeof Server.Addresses[0]) {
        std::memcpy(&Server.Addresses[0], found->ai_addr, found->ai_addrlen);
        Server.Lengths[0] = found->ai_addrlen;
        Server.Count = 1;
    }
    freeaddrinfo(found);
}

void LocateCompositor()
{
    // Only where the toolkit will take a compositor: for another platform (offscreen, one
    // named on the command line) a fault is not the compositor's.
    const std::string_view platform = Environment("QT_QPA_PLATFORM");
    if (platform.empty() ? Environment("WAYLAND_DISPLAY").empty()
                         : !platform.starts_with("wayland")) {
        return;
    }
    std::string name(Environment("WAYLAND_DISPLAY"));
    if (name.empty()) {
        name = "wayland-0";
    }
    if (name.front() != '/') {
        const std::string_view folder = Environment("XDG_RUNTIME_DIR");
        if (folder.empty()) {
            return;
        }
        name = std::string(folder) + "/" + name;
    }
    Server.AddLocal(name, false);
}

[[nodiscard]] bool Answers(const sockaddr_storage& address, socklen_t length)
{
    const int probe = ::socket(address.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0) {
        return true;  // cannot tell: not evidence of a lost display
    }
    const bool answered =
        ::connect(probe, reinterpret_cast<const sockaddr*>(&address), length) == 0;
    ::close(probe);
    return answered;
}

void HandleSetUpFault(int /*signalNumber*/)
{
    const int savedErrno = errno;
    bool reachable = Server.Count == 0;  // nothing to ask: not evidence of a lost display
    for (std::size_t index = 0; index < Server.Count && !reachable; ++index) {
        reachable = Answers(Server.Addresses[index], Server.Lengths[index]);
    }
    if (!reachable) {
        [[maybe_unused]] const ssize_t written =
            ::write(STDERR_FILENO, kLostDisplayMessage, sizeof kLostDisplayMessage - 1);
        ::syscall(SYS_exit_group, 1);
    }
    // The server is there: the handler was reset on entry, so the fault, met again on the way
    // back, ends the process as it would have without this guard.
    errno = savedErrno;
}

}  // namespace

bool ToolkitWillUseX(int argc, const char* const* argv)
{
    for (int index = 1; index < argc; ++index) {
        std::string_view argument = argv[index];
        if (argument.starts_with("--")) {
            argument.remove_prefix(1);
        }
        if (argument.starts_with("-platform") || argument.starts_with("-display")) {
            return false;
        }
    }
    const std::string_view platform = Environment("QT_QPA_PLATFORM");
    if (!platform.empty()) {
        // Options follow a colon ("xcb:nograb"); a list ("wayland;xcb") tries in turn.
        return platform.substr(0, platform.find(':')) == "xcb";
    }
    return Environment("WAYLAND_DISPLAY").empty() && Environment("XDG_SESSION_TYPE") != "wayland";
}

std::string CheckXDisplay()
{
    const std::string_view name = Environment("DISPLAY");
    if (name.empty()) {
        return "could not connect to a display: DISPLAY is not set";
    }
    // Made before any thread uses Xlib: the collector's and the toolkit's connections share it.
    XInitThreads();
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return "could not connect to display " + std::string(name);
    }
    XCloseDisplay(display);
    return {};
}

TDisplaySetUpGuard::TDisplaySetUpGuard(bool onX)
{
    Server = {};
    if (onX) {
        LocateXServer();
    } else {
        LocateCompositor();
    }
    struct sigaction action
    {
    };
    action.sa_handler = HandleSetUpFault;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    ::sigaction(SIGSEGV, &action, &PreviousSegv);
    ::sigaction(SIGBUS, &action, &PreviousBus);
}

TDisplaySetUpGuard::~TDisplaySetUpGuard()
{
    ::sigaction(SIGSEGV, &PreviousSegv, nullptr);
    ::sigaction(SIGBUS, &PreviousBus, nullptr);
}

}  // namespace kestrix
