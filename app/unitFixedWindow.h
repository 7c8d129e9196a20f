#pragma once

#include <QObject>
#include <QPointer>

class QWidget;
class QWindow;

namespace kestrix {

// Keeps a fixed-size top-level widget in its normal state: a request to maximise it or show
// it full screen, the program's or the desktop's, is answered by returning to the normal
// state. On Wayland a maximised state the compositor has configured must be drawn at exactly
// its size, or the compositor ends the connection: there the system window is left unbound so
// that it can take that size, and goes back to the widget's size in the normal state. Owned by
// the widget it keeps.
class TFixedWindowKeeper final : public QObject
{
    Q_OBJECT

public:
    explicit TFixedWindowKeeper(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RestoreNormalState();
    void WatchPlatformWindow();
    void RestoreFixedSize();
    void LiftSizeBound();

    QWidget& Window;
    QPointer<QWindow> PlatformWindow;
};

}  // namespace kestrix
