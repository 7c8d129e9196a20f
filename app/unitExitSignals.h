#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <thread>

#include <QObject>

class QSocketNotifier;

namespace kestrix {

// Turns SIGTERM, SIGHUP and SIGINT into a call on the user-interface thread, so a logout, a
// closed terminal or Ctrl+C ends the program the way "Exit" does, settings written. One
// instance per process; a signal the program was started with ignored (nohup) stays ignored,
// and the signals' previous handling returns when it goes.
class TExitSignals final : public QObject
{
    Q_OBJECT

public:
    explicit TExitSignals(std::function<void()> onSignal, QObject* parent = nullptr);
    ~TExitSignals() override;
    TExitSignals(const TExitSignals&) = delete;
    TExitSignals& operator=(const TExitSignals&) = delete;

private:
    void ReadSignal();

    std::function<void()> OnSignal;
    std::unique_ptr<QSocketNotifier> Notifier;  // goes before the descriptors close
};

// For an end the program did not choose: a library calling exit() (the toolkit does so on
// the user-interface thread when the X display goes away) or _exit() (the toolkit's Wayland
// connection does so, on whichever thread noticed, when the compositor goes away or ends the
// connection). While one lives, such an end first runs BeforeExit on the thread that made
// the guard, and then ends the process at once with status 1 (or _exit's status), before the
// threads still running can trip over static objects being destroyed under them. Guards
// nest: the newest one is armed, and the one before it is armed again when it goes, so one
// can cover the start and another the window's life. main's own return, after the last has
// gone, is an ordinary exit.
class TUnplannedExitGuard final
{
public:
    explicit TUnplannedExitGuard(std::function<void()> beforeExit);
    ~TUnplannedExitGuard();
    TUnplannedExitGuard(const TUnplannedExitGuard&) = delete;
    TUnplannedExitGuard& operator=(const TUnplannedExitGuard&) = delete;

    // BeforeExit as above, once, without ending the process: on the guard's thread it runs and
    // disarms the guard; from another thread it leaves the guard armed. False when no guard
    // is armed.
    static bool RunBeforeExit();

    // Whether a guard is armed: an end now would be an unplanned one.
    [[nodiscard]] static bool Armed();

    // What _exit does in this program: from another thread than the guard's, BeforeExit is
    // handed to the guard's thread, which ends the process; this thread ends it only if the
    // other has not within a few seconds. A forked child ends at once.
    [[noreturn]] static void EndWithoutExitHandlers(int status);

private:
    std::function<void()> BeforeExit;
    std::thread::id Owner;
    pid_t Process;
    TUnplannedExitGuard* Previous = nullptr;
};

// The toolkit ends with an abort on a fatal message, for one when it cannot reach or loses
// its display while it starts: from now on such a message goes to standard error and takes
// the unplanned-exit way out, status 1, never a signal.
void EndFatalMessagesWithStatus();

}  // namespace kestrix
