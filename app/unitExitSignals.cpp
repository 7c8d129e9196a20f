#include "app/unitExitSignals.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <utility>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QtGlobal>

#include "support/unitSignals.h"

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
// While the window's thread runs the step: another thread's end must not cut it short.
std::atomic<bool> StepRunning{false};

// Long enough for the user-interface thread to finish the event it is in and write the
// settings; short enough that a thread no longer turning its loop does not keep the process.
constexpr std::chrono::seconds kHandOverPatience{5};

// _exit's own work: no exit handler, no stream flushed, every thread ended.
[[noreturn]] void EndProcessNow(int status)
{
    ::syscall(SYS_exit_group, status);
    __builtin_unreachable();
}

QtMessageHandler PreviousMessageHandler = nullptr;

void EndUnplannedExit()
{
    if (ArmedGuard.load() == nullptr) {
        return;  // main returned: the ordinary way out
    }
    // The library may call exit() on a thread of its own: the window's thread writes the
    // settings all the same.
    TUnplannedExitGuard::EndWithoutExitHandlers(1);
}

void HandleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
        PreviousMessageHandler(type, context, message);
        return;
    }
    std::fprintf(stderr, "kestrix: %s\n", message.toLocal8Bit().constData());
    TUnplannedExitGuard::EndWithoutExitHandlers(1);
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
    CatchUnlessIgnored(SIGTERM, action, PreviousTerm);
    CatchUnlessIgnored(SIGINT, action, PreviousInt);
    CatchUnlessIgnored(SIGHUP, action, PreviousHangup);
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
    : BeforeExit(std::move(beforeExit)), Owner(std::this_thread::get_id()), Process(::getpid())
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
    TUnplannedExitGuard* guard = ArmedGuard.load();
    if (guard == nullptr) {
        return false;
    }
    // Another thread may not touch the window, nor take the step from the window's thread:
    // the guard stays armed for it.
    if (std::this_thread::get_id() != guard->Owner ||
        !ArmedGuard.compare_exchange_strong(guard, nullptr)) {
        return true;
    }
    if (guard->BeforeExit) {
        StepRunning = true;
        try {
            guard->BeforeExit();
        } catch (...) {
            // Nothing more can be done on the way out.
        }
        StepRunning = false;
    }
    return true;
}

bool TUnplannedExitGuard::Armed()
{
    return ArmedGuard.load() != nullptr;
}

void TUnplannedExitGuard::EndWithoutExitHandlers(int status)
{
    const TUnplannedExitGuard* guard = ArmedGuard.load();
    if (guard == nullptr && StepRunning.load()) {
        // The window's thread is writing the settings and ends the process once done.
        std::this_thread::sleep_for(kHandOverPatience);
        EndProcessNow(status);
    }
    if (guard == nullptr || guard->Process != ::getpid()) {
        EndProcessNow(status);  // main returned, or a child between fork and exec
    }
    if (std::this_thread::get_id() == guard->Owner) {
        RunBeforeExit();
        std::fflush(nullptr);
        EndProcessNow(status);
    }
    // Only the user-interface thread may touch the window: it writes the settings and ends
    // the process, unless it gets there on its own first.
    QCoreApplication* application = QCoreApplication::instance();
    if (application != nullptr) {
        QMetaObject::invokeMethod(
            application,
            [status] {
                RunBeforeExit();
                std::fflush(nullptr);
                EndProcessNow(status);
            },
            Qt::QueuedConnection);
        std::this_thread::sleep_for(kHandOverPatience);
    }
    EndProcessNow(status);
}

void EndFatalMessagesWithStatus()
{
    PreviousMessageHandler = qInstallMessageHandler(HandleMessage);
}

}  // namespace kestrix

// The toolkit's Wayland connection ends the process this way, past every exit handler; the
// program's own definition takes its place for the libraries (the executable exports it).
extern "C" void _exit(int status)
{
    kestrix::TUnplannedExitGuard::EndWithoutExitHandlers(status);
}

// The toolkit and Xlib call exit() when the display goes, at times while the window is still
// being made and on a thread of their own: the exit handlers of statics made since the guard
// registered its own would run first, under threads that still use those statics. While a
// guard is armed, exit() takes the unplanned way out before any handler runs; otherwise it is
// the library's own (the executable exports this definition, as it does _exit's).
extern "C" void exit(int status) noexcept
{
    if (kestrix::TUnplannedExitGuard::Armed()) {
        kestrix::TUnplannedExitGuard::EndWithoutExitHandlers(status);
    }
    using TExit = void (*)(int);
    static const auto libraryExit = reinterpret_cast<TExit>(::dlsym(RTLD_NEXT, "exit"));
    if (libraryExit == nullptr) {
        kestrix::TUnplannedExitGuard::EndWithoutExitHandlers(status);
    }
    libraryExit(status);
    __builtin_unreachable();
}
