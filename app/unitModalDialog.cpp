#include "app/unitModalDialog.h"

#include <QEvent>
#include <QWidget>

namespace kestrix {

TModalDialogKeeper::TModalDialogKeeper(QWidget& dialog) : QObject(&dialog), Dialog(dialog)
{
    Dialog.installEventFilter(this);
}

bool TModalDialogKeeper::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &Dialog && event->type() == QEvent::WindowStateChange && Dialog.isMinimized()) {
        // Once the manager has finished minimising: a request made in the middle is lost.
        QMetaObject::invokeMethod(this, &TModalDialogKeeper::ShowAgain, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void TModalDialogKeeper::ShowAgain()
{
    if (!Dialog.isMinimized()) {
        return;
    }
    Dialog.setWindowState(Dialog.windowState() & ~Qt::WindowMinimized);
    Dialog.raise();
    Dialog.activateWindow();
}

}  // namespace kestrix
