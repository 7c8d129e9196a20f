#include "app/unitExitSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <utility>

#include <QSocketNotifier>

namespace kestrix {

namespace {

// A signal handler may only write to a descriptor; the event loop reads the other end.
int SignalPipe[2] = {-1, -1};
struct sigaction PreviousTerm
{
};
struct sigaction PreviousInt
{
};

void HandleSignal(int signalNumber)
{
    const int savedErrno = errno;
    const char byte = static_cast<char>(signalNumber);
    [[maybe_unused]] const ssize_t ignored = ::write(SignalPipe[0], &byte, 1);
    errno = savedErrno;
}

}  // namespace

TExitSignals::TExitSignals(std::function<void()> onSignal, QObject* parent)
    : QObject(parent), OnSignal(std::move(onSignal))
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, SignalPipe) != 0) {
        throw std::runtime_error("Cannot watch the termination signals");
    }
    Notifier = std::make_unique<QSocketNotifier>(SignalPipe[1], QSocketNotifier::Read);
    connect(Notifier.get(), &QSocketNotifier::activated, this, &TExitSignals::ReadSignal);

    struct sigaction action
    {
    };
    action.sa_handler = HandleSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &PreviousTerm);
    ::sigaction(SIGINT, &action, &PreviousInt);
}

TExitSignals::~TExitSignals()
{
    ::sigaction(SIGTERM, &PreviousTerm, nullptr);
    ::sigaction(SIGINT, &PreviousInt, nullptr);
    Notifier.reset();
    ::close(SignalPipe[0]);
    ::close(SignalPipe[1]);
    SignalPipe[0] = SignalPipe[1] = -1;
}

void TExitSignals::ReadSignal()
{
    char bytes[16];
    while (::read(SignalPipe[1], bytes, sizeof bytes) > 0) {
    }
    if (OnSignal) {
        OnSignal();
    }
}

}  // namespace kestrix
