#include "app/unitSessionBus.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <optional>
#include <string>

namespace kestrix {

namespace {

struct TSocketAddress
{
    sockaddr_un Address{};
    socklen_t Size = 0;
};

int HexValue(char ch)
{
    if (ch >= '0' && ch <= '9') {
        return ch - '0';
    }
    if (ch >= 'a' && ch <= 'f') {
        return ch - 'a' + 10;
    }
    if (ch >= 'A' && ch <= 'F') {
        return ch - 'A' + 10;
    }
    return -1;
}

// Values in a bus address escape bytes as %XX.
std::optional<std::string> Unescape(std::string_view value)
{
    std::string result;
    for (std::size_t index = 0; index < value.size(); ++index) {
        if (value[index] != '%') {
            result += value[index];
            continue;
        }
        if (index + 2 >= value.size()) {
            return std::nullopt;
        }
        const int high = HexValue(value[index + 1]);
        const int low = HexValue(value[index + 2]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        result += static_cast<char>(high * 16 + low);
        index += 2;
    }
    return result;
}

// The socket of a single "unix:path=" or "unix:abstract=" entry; none for any other form.
std::optional<TSocketAddress> UnixSocketOf(std::string_view address)
{
    constexpr std::string_view kUnix = "unix:";
    if (!address.starts_with(kUnix) || address.find(';') != std::string_view::npos) {
        return std::nullopt;
    }
    address.remove_prefix(kUnix.size());
    std::optional<std::string> path;
    bool abstract = false;
    while (!address.empty()) {
        const std::string_view pair = address.substr(0, address.find(','));
        address.remove_prefix(std::min(address.size(), pair.size() + 1));
        if (pair.starts_with("path=")) {
            path = Unescape(pair.substr(5));
        } else if (pair.starts_with("abstract=")) {
            path = Unescape(pair.substr(9));
            abstract = true;
        }
    }
    TSocketAddress socketAddress;
    socketAddress.Address.sun_family = AF_UNIX;
    const std::size_t offset = abstract ? 1 : 0;  // an abstract name starts with a zero byte
    if (!path || path->empty() || path->size() + offset >= sizeof socketAddress.Address.sun_path) {
        return std::nullopt;
    }
    path->copy(socketAddress.Address.sun_path + offset, path->size());
    socketAddress.Size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset +
                                                path->size() + (abstract ? 0 : 1));
    return socketAddress;
}

// Waits for events on descriptor until the deadline; false when it passed first.
bool WaitFor(int descriptor, short events, std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd watch{descriptor, events, 0};
        const int ready = ::poll(&watch, 1, static_cast<int>(left.count()));
        if (ready > 0) {
            return true;
        }
        if (ready < 0 && errno != EINTR) {
            return false;
        }
    }
}

}  // namespace

bool SessionBusAnswers(std::string_view address, std::chrono::milliseconds patience)
{
    const std::optional<TSocketAddress> socketAddress = UnixSocketOf(address);
    if (!socketAddress) {
        return true;
    }
    const auto deadline = std::chrono::steady_clock::now() + patience;
    const int bus = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (bus < 0) {
        return true;  // nothing learnt; the toolkit finds out itself
    }
    bool answered = false;
    const int connected = ::connect(bus, reinterpret_cast<const sockaddr*>(&socketAddress->Address),
                                    socketAddress->Size);
    if (connected == 0 || (errno == EAGAIN || errno == EINPROGRESS)) {
        // The first step of every bus connection: a zero byte and the request to be known by
        // the process's user. Any answer at all, a refusal included, shows the bus is alive.
        const std::string uid = std::to_string(::getuid());
        std::string request(1, '\0');
        request += "AUTH EXTERNAL ";
        for (const char ch : uid) {
            constexpr std::string_view kHex = "0123456789abcdef";
            request += kHex[static_cast<unsigned char>(ch) >> 4];
            request += kHex[static_cast<unsigned char>(ch) & 15];
        }
        request += "\r\n";
        char answer = 0;
        answered = WaitFor(bus, POLLOUT, deadline) &&
                   ::send(bus, request.data(), request.size(), MSG_NOSIGNAL) ==
                       static_cast<ssize_t>(request.size()) &&
                   WaitFor(bus, POLLIN, deadline) && ::recv(bus, &answer, 1, 0) == 1;
    } else {
        answered = true;  // refused or missing: the toolkit's own attempt fails at once too
    }
    ::close(bus);
    return answered;
}

void TurnOffASilentSessionBus()
{
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && !SessionBusAnswers(address)) {
        // An address of no known kind: the bus library refuses it at once, without trying.
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    }
}

}  // namespace kestrix
