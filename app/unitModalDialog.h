#pragma once

#include <QObject>

class QWidget;

namespace kestrix {

// Keeps a modal dialog with its window: some window managers offer to minimise a dialog on
// its own whatever its hints say, and the window would then wait for input nobody can give.
// A minimised dialog comes straight back, raised and active. Owned by the dialog it keeps.
class TModalDialogKeeper final : public QObject
{
    Q_OBJECT

public:
    explicit TModalDialogKeeper(QWidget& dialog);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowAgain();

    QWidget& Dialog;
};

}  // namespace kestrix
