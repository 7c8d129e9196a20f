#pragma once

#include <functional>
#include <memory>

#include <QObject>

class QSocketNotifier;

namespace kestrix {

// Turns SIGTERM and SIGINT into a call on the user-interface thread, so a logout or Ctrl+C
// ends the program the way "Exit" does, settings written. One instance per process; the
// signals' previous handling returns when it goes.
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

}  // namespace kestrix
