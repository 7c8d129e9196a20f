#include "app/unitExitSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <utility>

#include <QSocketNotifier>
#include <QtGlobal>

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
struct sigaction PreviousHangup
{
};

std::atomic<TUnplannedExitGuard*> ArmedGuard{nullptr};

QtMessageHandler PreviousMessageHandler = nullptr;

void EndUnplannedExit()
{
    if (!TUnplannedExitGuard::RunBeforeExit()) {
        return;  // main returned: the ordinary way out
    }
    std::fflush(nullptr);
    std::_Exit(1);
}

void HandleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
        PreviousMessageHandler(type, context, message);
        return;
    }
    std::fprintf(stderr, "kestrix: %s\n", message.toLocal8Bit().constData());
    TUnplannedExitGuard::RunBeforeExit();
    std::fflush(nullptr);
    std::_Exit(1);
}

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
    ::sigaction(SIGHUP, &action, &PreviousHangup);
}

TExitSignals::~TExitSignals()
{
    ::sigaction(SIGTERM, &PreviousTerm, nullptr);
    ::sigaction(SIGINT, &PreviousInt, nullptr);
    ::sigaction(SIGHUP, &PreviousHangup, nullptr);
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

TUnplannedExitGuard::TUnplannedExitGuard(std::function<void()> beforeExit)
    : BeforeExit(std::move(beforeExit)), Owner(std::this_thread::get_id())
{
    // Exit handlers run newest first, and the toolkit's statics made since the last guard go
    // before an older registration would run: each guard registers anew. Only the first run
    // finds a guard armed.
    if (std::atexit(EndUnplannedExit) != 0) {
        throw std::runtime_error("Cannot watch for an unplanned exit");
    }
    Previous = ArmedGuard.exchange(this);
}

TUnplannedExitGuard::~TUnplannedExitGuard()
{
    // Only while armed: an exit already under way has taken the guard.
    TUnplannedExitGuard* self = this;
    ArmedGuard.compare_exchange_strong(self, Previous);
}

bool TUnplannedExitGuard::RunBeforeExit()
{
    TUnplannedExitGuard* guard = ArmedGuard.exchange(nullptr);
    if (guard == nullptr) {
        return false;
    }
    // Another thread may not touch the window; the settings are then lost, not the process.
    if (std::this_thread::get_id() == guard->Owner && guard->BeforeExit) {
        try {
            guard->BeforeExit();
        } catch (...) {
            // Nothing more can be done on the way out.
        }
    }
    return true;
}

void EndFatalMessagesWithStatus()
{
    PreviousMessageHandler = qInstallMessageHandler(HandleMessage);
}

}  // namespace kestrix
