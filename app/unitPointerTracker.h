#pragma once

#include <QObject>

#include "app/unitDesktopPointer.h"

namespace kestrix {

// Feeds a pointer source from every mouse event of the application; install it on the
// QApplication. Made once the application exists, it tells the source whether the desktop's
// pointer may be read from X: only when the toolkit's platform is X itself.
class TPointerTracker final : public QObject
{
    Q_OBJECT

public:
    explicit TPointerTracker(TDesktopPointerSource& source, QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TDesktopPointerSource& Source;
};

}  // namespace kestrix
