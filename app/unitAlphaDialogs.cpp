#include "app/unitAlphaDialogs.h"

#include <algorithm>
#include <memory>

#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "app/unitFixedWindow.h"
#include "app/unitFonts.h"
#include "app/unitImageLists.h"
#include "app/unitModalDialog.h"

namespace kestrix {

namespace {

constexpr int kMinimumWidth = 200;
constexpr int kMinimumHeight = 126;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kButtonSpacing = 15;
constexpr int kButtonBottomMargin = 6;
constexpr int kPanelButtonGap = 6;  // between the panel's bottom edge and the buttons

TAlphaDialog* ShownDialog = nullptr;

[[nodiscard]] QLabel* MakePicture(QWidget* parent, const char* file, const QString& name)
{
    auto* picture = new QLabel(parent);
    picture->setAccessibleName(name);
    picture->setGeometry(4, 4, 48, 48);
    picture->setPixmap(EmbeddedPicture(QString::fromLatin1(file))
                           .pixmap(picture->size(), picture->devicePixelRatioF()));
    picture->setAttribute(Qt::WA_TranslucentBackground);
    return picture;
}

[[nodiscard]] QRect ScreenArea(const QWidget& widget)
{
    const QScreen* screen = widget.screen();
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    return screen != nullptr ? screen->geometry() : QRect(0, 0, 1024, 768);
}

}  // namespace

TAlphaDialog::TAlphaDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    new TFixedWindowKeeper(*this);
    new TModalDialogKeeper(*this);
    setWindowTitle(tr("Confirm"));
    setFont(TahomaFont(13));
    resize(204, 99);
    pnlCaption = new QFrame(this);
    pnlCaption->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pnlCaption->setGeometry(4, 4, 196, 58);
    imConfirm = MakePicture(pnlCaption, "confirm_48", tr("Question"));
    imInfo = MakePicture(pnlCaption, "info_48", tr("Information"));
    imWarning = MakePicture(pnlCaption, "warning_48", tr("Warning"));
    imError = MakePicture(pnlCaption, "error_48", tr("Error"));
    lCaption = new QLabel(pnlCaption);
    lCaption->move(64, 6);
    lCaption->setWordWrap(false);
    lCaption->setTextFormat(Qt::PlainText);
    lCaption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TAlphaDialog::LayOut(const QString& title, const QString& message, const QString& buttons,
                          int iconKind)
{
    setWindowTitle(title);

    QPalette colors = lCaption->palette();
    colors.setColor(QPalette::WindowText, Qt::black);
    lCaption->setPalette(colors);
    lCaption->setText(message);
    const QFontMetrics metrics(lCaption->font());
    int labelWidth = 0;
    for (const QString& line : message.split(QLatin1Char('\n'))) {
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(line));
    }
    // The lines' height as the label lays them out: a character the window's face lacks comes
    // from another face, whose lines may be taller (Chinese, Japanese, Korean), and the
    // window's own line height would cut such a line through the middle.
    int labelHeight = lCaption->sizeHint().height();

    for (QLabel* picture : {imConfirm, imInfo, imWarning, imError}) {
        picture->hide();
    }
    switch (iconKind) {
        case kDialogWarning:
            imWarning->show();
            break;
        case kDialogError:
            imError->show();
            break;
        case kDialogConfirm:
            imConfirm->show();
            break;
        default:
            imInfo->show();
            break;
    }

    const QRect screen = ScreenArea(*this);
    int width = std::max(labelWidth + 90, kMinimumWidth);
    if (width >= screen.width() - 50) {
        labelWidth = screen.width() - 140;
        width = labelWidth + 90;
    }
    int height = std::max(labelHeight + 80, kMinimumHeight);
    if (height >= screen.height() - 50) {
        labelHeight = screen.height() - 130;
        height = labelHeight + 80;
    }
    lCaption->resize(labelWidth, labelHeight);

    const QStringList captions =
        buttons.isEmpty() ? QStringList() : buttons.split(QLatin1Char('|'));
    const int count = static_cast<int>(captions.size());
    const QFontMetrics buttonMetrics(font());
    int buttonWidth = kButtonWidth;
    for (const QString& caption : captions) {
        buttonWidth = std::max(buttonWidth, buttonMetrics.horizontalAdvance(caption) + 30);
    }
    const int rowWidth = count * buttonWidth + kButtonSpacing * std::max(count - 1, 0);
    width = std::max(width, rowWidth + 16);
    // The row is centred in the dialog's own area: no frame is counted in these figures.
    const int firstLeft = (width - rowWidth) / 2;

    // The platform's frame lies outside these figures; they are the dialog's own area.
    setFixedSize(width, height);
    pnlCaption->setGeometry(4, 4, width - 8,
                            height - kButtonHeight - kButtonBottomMargin - kPanelButtonGap - 4);
    move(screen.x() + (screen.width() - width) / 2, screen.y() + (screen.height() - height) / 2);

    // A new layout brings its own buttons; the old ones may still be in a signal's call.
    for (QPushButton* button : FButtons) {
        button->hide();
        button->deleteLater();
    }
    FButtons.clear();
    for (int index = 0; index < count; ++index) {
        auto* button = new QPushButton(captions[index], this);
        button->setProperty("tag", index + 1);
        button->setGeometry((buttonWidth + kButtonSpacing) * index + firstLeft,
                            height - kButtonHeight - kButtonBottomMargin, buttonWidth,
                            kButtonHeight);
        button->setAutoDefault(true);
        connect(button, &QPushButton::clicked, this, [this, index] { done(index + 1); });
        button->show();
        FButtons.push_back(button);
    }
    if (!FButtons.empty()) {
        FButtons.front()->setFocus();
    }
}

int TAlphaDialog::ShowDialog(const QString& title, const QString& message, const QString& buttons,
                             int iconKind)
{
    LayOut(title, message, buttons, iconKind);
    return exec();
}

void TAlphaDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || !isActiveWindow() || Activating) {
        return;
    }
    // Raising re-activates the window; the flag keeps that from coming round again.
    Activating = true;
    try {
        raise();
        activateWindow();
    } catch (...) {
        Activating = false;
        throw;
    }
    Activating = false;
}

void TAlphaDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Enter presses the focused button: it shows the focus from the start, as after a Tab.
    // Showing a window forgets the keyboard's last move, so this comes after.
    setAttribute(Qt::WA_KeyboardFocusChange);
}

void ShowAlphaMessage(const QString& message, const QString& buttons, QWidget* parent)
{
    // A dialog of the window: the desktop keeps it above the window, places it there and
    // never minimises it on its own, which would leave the window blocked behind it.
    auto dialog = std::make_unique<TAlphaDialog>(parent);
    ShownDialog = dialog.get();
    try {
        dialog->ShowDialog(TAlphaDialog::tr("Error"), message, buttons, kDialogError);
    } catch (...) {
        ShownDialog = nullptr;
        throw;
    }
    ShownDialog = nullptr;
}

TAlphaDialog* CurrentAlphaDialog()
{
    return ShownDialog;
}

}  // namespace kestrix
