#include "app/unitDlgAbout.h"

#include <memory>

#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>

#include "app/orvaneImages.h"
#include "app/unitFixedWindow.h"
#include "app/unitFonts.h"
#include "app/unitImageLists.h"
#include "app/unitModalDialog.h"
#include "app/unitWebSite.h"
#include "support/unitVersion.h"

namespace kestrix {

namespace {

const QColor kCaptionColor(59, 90, 130);

TDlgAbout* ShownAboutBox = nullptr;

void SetTextColor(QLabel& label, const QColor& color)
{
    QPalette colors = label.palette();
    colors.setColor(QPalette::WindowText, color);
    label.setPalette(colors);
}

[[nodiscard]] TorvaneImage* MakeImage(QWidget* parent, const TImageList& images, int index,
                                      int left, int top)
{
    auto* image = new TorvaneImage(parent);
    image->SetImages(&images);
    image->SetImageIndex(index);
    image->move(left, top);
    return image;
}

}  // namespace

TDlgAbout::TDlgAbout(QWidget* parent)
    : TDlgAbout(QString::fromStdString(ApplicationVersion()),
                QString::fromStdString(ApplicationBuild()), parent)
{
}

TDlgAbout::TDlgAbout(const QString& version, const QString& build, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    new TFixedWindowKeeper(*this);
    new TModalDialogKeeper(*this);
    setObjectName(QStringLiteral("dlgAbout"));
    setWindowTitle(tr("About"));
    setFont(TahomaFont(13));
    setFixedSize(377, 219);
    // Centred on the screen, not over the main window: a dialog would otherwise place itself
    // by its parent's frame, which the window manager may not even draw.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }

    lCaption = new QLabel(QStringLiteral("Kestrix"), this);
    lCaption->setGeometry(8, -6, 155, 49);
    lCaption->setWordWrap(true);
    lCaption->setFont(ComicFont(35, true));
    SetTextColor(*lCaption, kCaptionColor);

    imgIcon = MakeImage(this, ilBig(), ilBig().IndexOf(QStringLiteral("passgen_48")), 321, 4);
    imgIcon->setAccessibleName(QStringLiteral("Kestrix"));

    lVersion = new QLabel(VersionLine(version, build), this);
    lVersion->setGeometry(10, 36, 155, 16);
    lVersion->setFont(ComicFont(13));
    SetTextColor(*lVersion, kCaptionColor);

    pnlMain = new QFrame(this);
    // A lowered outer bevel round a raised inner one: an etched groove, one pixel each.
    pnlMain->setFrameStyle(QFrame::Box | QFrame::Sunken);
    pnlMain->setLineWidth(1);
    pnlMain->setMidLineWidth(0);
    pnlMain->setGeometry(4, 56, 369, 129);
    imNotice = MakeImage(pnlMain, ilSmall(), kSmallInfo, 51, 31);
    imNotice->setAccessibleName(tr("Notice"));
    lNotice = new QLabel(tr("Free software, without any warranty."), pnlMain);
    lNotice->move(75, 31);
    lNotice->adjustSize();
    SetTextColor(*lNotice, kCaptionColor);
    bimSite = MakeImage(pnlMain, ilSmall(), kSmallWeb, 51, 55);
    bimSite->setAccessibleName(tr("Web site"));
    lSite = new QLabel(QString::fromLatin1(kWebSiteHost), pnlMain);
    QFont underlined = lSite->font();
    underlined.setUnderline(true);
    lSite->setFont(underlined);
    lSite->setCursor(Qt::PointingHandCursor);
    // Reached by Tab like the button; a dotted ring in the text colour shows the focus, in a
    // border kept clear for it so that the text stays where it is.
    lSite->setFocusPolicy(Qt::TabFocus);
    lSite->setStyleSheet(
        QStringLiteral("QLabel { border: 1px solid transparent; }"
                       "QLabel:focus { border: 1px dotted rgb(59, 90, 130); }"));
    lSite->setAccessibleDescription(tr("Opens the web site; Enter or Space"));
    lSite->move(74, 54);
    lSite->adjustSize();
    lSite->installEventFilter(this);

    btnOK = new QPushButton(tr("OK"), this);
    btnOK->setGeometry(284, 190, 85, 25);
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    btnOK->setFocus();
}

QString TDlgAbout::VersionLine(const QString& version, const QString& build)
{
    return tr("Version: %1 (Build %2)").arg(version, build);
}

void TDlgAbout::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & Qt::ControlModifier) != 0) {
        event->accept();
        btnOK->click();
        return;
    }
    QDialog::keyPressEvent(event);  // Enter presses OK, Escape closes with Cancel
}

void TDlgAbout::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Enter presses OK: it shows the focus from the start, as after a Tab. Showing a window
    // forgets the keyboard's last move, so this comes after.
    setAttribute(Qt::WA_KeyboardFocusChange);
}

bool TDlgAbout::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lSite && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        lSiteClick();
        return true;
    }
    if (watched == lSite && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            lSiteClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TDlgAbout::lSiteClick()
{
    OpenWebPage(WebPageUrl(QString()));
}

int ShowAboutBox(QWidget* parent)
{
    auto box = std::make_unique<TDlgAbout>(parent);
    ShownAboutBox = box.get();
    int result = QDialog::Rejected;
    try {
        result = box->exec();
    } catch (...) {
        ShownAboutBox = nullptr;
        throw;
    }
    ShownAboutBox = nullptr;
    return result;
}

TDlgAbout* CurrentAboutBox()
{
    return ShownAboutBox;
}

}  // namespace kestrix
