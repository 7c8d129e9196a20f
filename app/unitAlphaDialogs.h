#pragma once

#include <vector>

#include <QDialog>
#include <QString>

class QFrame;
class QLabel;
class QPushButton;

namespace kestrix {

// Icon kinds of ShowDialog; any other value shows the information picture.
inline constexpr int kDialogWarning = 0;
inline constexpr int kDialogError = 1;
inline constexpr int kDialogInformation = 2;
inline constexpr int kDialogConfirm = 3;

// The modal message dialog: sizes itself to its message and its row of buttons.
class TAlphaDialog final : public QDialog
{
    Q_OBJECT

public:
    explicit TAlphaDialog(QWidget* parent = nullptr);

    // buttons: captions separated by "|". Lays the dialog out and shows it modally; answers
    // the number of the button pressed (1 for the first), 0 when it was closed otherwise.
    int ShowDialog(const QString& title, const QString& message, const QString& buttons,
                   int iconKind);
    // ShowDialog's layout, without showing the dialog.
    void LayOut(const QString& title, const QString& message, const QString& buttons, int iconKind);

    [[nodiscard]] const std::vector<QPushButton*>& Buttons() const { return FButtons; }

    QFrame* pnlCaption;
    QLabel* imConfirm;
    QLabel* imInfo;
    QLabel* imWarning;
    QLabel* imError;
    QLabel* lCaption;

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::vector<QPushButton*> FButtons;
    bool Activating = false;
};

// Shows message with the given buttons in an "Error" dialog of parent's window and waits until
// it is closed.
void ShowAlphaMessage(const QString& message, const QString& buttons, QWidget* parent);
// The dialog ShowAlphaMessage is showing; null when none is.
[[nodiscard]] TAlphaDialog* CurrentAlphaDialog();

}  // namespace kestrix
