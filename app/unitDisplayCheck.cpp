#include "app/unitDisplayCheck.h"

#include <X11/Xlib.h>
#include <netdb.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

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

// Where the X server of DISPLAY listens, worked out before the guard is armed: the handler may
// only make system calls.
struct TServerAddress
{
    sockaddr_storage Address{};
    socklen_t Length = 0;
    // A local server listens on an abstract name and on a path; either one answering counts.
    sockaddr_un AbstractAddress{};
    socklen_t AbstractLength = 0;
};

TServerAddress Server;
constexpr char kLostDisplayMessage[] = "kestrix: lost the X display while starting\n";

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

void LocateServer()
{
    Server = {};
    std::string host;
    int number = 0;
    if (!ParseDisplay(Environment("DISPLAY"), host, number)) {
        return;
    }
    if (host.empty() || host == "unix" || host.starts_with("unix/")) {
        const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
        sockaddr_un local{};
        local.sun_family = AF_UNIX;
        std::memcpy(local.sun_path, path.c_str(), path.size() + 1);
        std::memcpy(&Server.Address, &local, sizeof local);
        Server.Length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
        Server.AbstractAddress.sun_family = AF_UNIX;
        std::memcpy(Server.AbstractAddress.sun_path + 1, path.c_str(), path.size());
        Server.AbstractLength =
            static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
        return;
    }
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(6000 + number);
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0 || found == nullptr) {
        return;
    }
    if (found->ai_addrlen <= sizeof Server.Address) {
        std::memcpy(&Server.Address, found->ai_addr, found->ai_addrlen);
        Server.Length = found->ai_addrlen;
    }
    freeaddrinfo(found);
}

[[nodiscard]] bool Answers(const sockaddr* address, socklen_t length)
{
    if (length == 0) {
        return false;
    }
    const int probe = ::socket(address->sa_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0) {
        return true;  // cannot tell: not evidence of a lost display
    }
    const bool answered = ::connect(probe, address, length) == 0;
    ::close(probe);
    return answered;
}

void HandleSetUpFault(int /*signalNumber*/)
{
    const int savedErrno = errno;
    const bool located = Server.Length != 0;
    const bool reachable =
        !located || Answers(reinterpret_cast<const sockaddr*>(&Server.Address), Server.Length) ||
        Answers(reinterpret_cast<const sockaddr*>(&Server.AbstractAddress), Server.AbstractLength);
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

TDisplaySetUpGuard::TDisplaySetUpGuard()
{
    LocateServer();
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
