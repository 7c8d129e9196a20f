/*
 * Checks the main window on a screen whose device pixel ratio is above 1, set through
 * QT_SCALE_FACTOR. init builds a window whose settings go to a fresh temporary folder, waits for
 * it to show and records its ratio. The tests then compare grabbed device pixels against what
 * drawing at that ratio must give. DeviceRect turns logical rectangles into device pixels, so
 * grabbed images can be indexed directly. cleanup destroys the window before its folder.
 */
#include <memory>

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <QtTest>

#include "app/orvaneImages.h"
#include "app/unitAlphaDialogs.h"
#include "app/unitImageLists.h"
#include "app/unitMain.h"
#include "app/unitPasswordView.h"
#include "engine/unitEntropy.h"
#include "support/unitCounter.h"
#include "support/unitPointerSource.h"
#include "tests/app/windowTestMain.h"

using namespace kestrix;

namespace {

// Scales each value by ratio and rounds each one on its own. At 1.5, x=3 becomes 5 (4.5 rounded
// up) and width 5 becomes 8 (7.5 rounded up).
[[nodiscard]] QRect DeviceRect(const QRect& rect, qreal ratio)
{
    return {qRound(rect.x() * ratio), qRound(rect.y() * ratio), qRound(rect.width() * ratio),
            qRound(rect.height() * ratio)};
}

}  // namespace

// The window on a screen of more pixels per point: run with QT_SCALE_FACTOR at 2 and at 1.5.
class TMainScalesTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        Folder = std::make_unique<QTemporaryDir>();
        QVERIFY(Folder->isValid());
        TMainWindowHooks hooks;
        hooks.ConfigFile = Folder->filePath(QStringLiteral("config.dat")).toStdString();
        // Messages are swallowed, so no message box can block the test.
        hooks.ShowMessage = [](const QString&, const QString&) {};
        Window = std::make_unique<TfrmMain>(hooks);
        Window->show();
        QVERIFY(QTest::qWaitForWindowExposed(Window.get()));
        Ratio = Window->devicePixelRatioF();
        // At ratio 1 a 16-pixel drawing scaled up could not be told from a proper one, so the test
        // refuses to run.
        QVERIFY2(Ratio > 1.0, "run with QT_SCALE_FACTOR above 1");
    }

    void cleanup()
    {
        // The window writes its settings as it goes, so it must be destroyed while the folder
        // still exists.
        Window.reset();
        Folder.reset();
    }

    // A picture is drawn from its larger drawing at the screen's density, never from the
    // 16-pixel one scaled up.
    void PicturesAreDrawnForTheScreen()
    {
        QWidget* page = Window->tsGeneratePasswords;
        TorvaneImage* picture = Window->bimPresets;
        const QRect area = picture->geometry();
        // The page is grabbed with the picture and again with it hidden. The second grab, with the
        // expected drawing painted on, must equal the first.
        const QImage shown = page->grab(area).toImage();
        picture->hide();
        QImage expected = page->grab(area).toImage();
        picture->show();
        // Asks for 16 logical pixels at Ratio, which gives the device-size form: 32 by 32 at 2,
        // and 24 by 24 at 1.5.
        const QPixmap drawing = ilSmall().Icon(kSmallConfig).pixmap(QSize(16, 16), Ratio);
        QCOMPARE(drawing.size(), QSize(qRound(16 * Ratio), qRound(16 * Ratio)));
        {
            QPainter painter(&expected);
            // The test expects the picture drawn at its own top-left corner, so the drawing goes
            // at the grab's origin.
            painter.drawPixmap(QPoint(0, 0), drawing);
        }
        // The grab has the area's device size, so the pixel comparison after it covers every
        // device pixel.
        QCOMPARE(shown.size(), DeviceRect(QRect(QPoint(), area.size()), Ratio).size());
        QCOMPARE(shown, expected);

        TAlphaDialog dialog(Window.get());
        const QPixmap error = dialog.imError->pixmap();
        // The dialog's 48-point error picture must carry the screen's ratio and its device size,
        // for example 72 pixels at 1.5.
        QCOMPARE(error.devicePixelRatio(), Ratio);
        QCOMPARE(error.size(), QSize(qRound(48 * Ratio), qRound(48 * Ratio)));
    }

    // The list's frame shows its top and bottom lines too, where a line one point wide falls
    // between device pixels.
    void PasswordListKeepsItsFrame()
    {
        QWidget* page = Window->tsGeneratePasswords;
        const QRect view = Window->vtPasswords->geometry();
        // Two logical pixels of margin on each side keep both the frame lines and the page behind
        // them inside the grab.
        const QImage image = page->grab(view.adjusted(-2, -2, 2, 2)).toImage();
        const QRgb background = image.pixel(1, image.height() / 2);  // left of the view

        // The view's device rectangle moved into the grab's coordinates: its own top-left minus
        // the top-left of the enlarged rectangle.
        const QRect frame =
            DeviceRect(view, Ratio)
                .translated(-DeviceRect(view.adjusted(-2, -2, 2, 2), Ratio).topLeft());
        // Three points along each edge, kept away from the corners, must all differ from the
        // page's background.
        for (const int x : {frame.left() + 50, frame.center().x(), frame.right() - 50}) {
            QVERIFY2(image.pixel(x, frame.top()) != background, "top");
            QVERIFY2(image.pixel(x, frame.bottom()) != background, "bottom");
        }
        for (const int y : {frame.top() + 80, frame.center().y(), frame.bottom() - 20}) {
            QVERIFY2(image.pixel(frame.left(), y) != background, "left");
            QVERIFY2(image.pixel(frame.right(), y) != background, "right");
        }
    }

private:
    std::unique_ptr<QTemporaryDir> Folder;
    std::unique_ptr<TfrmMain> Window;
    qreal Ratio = 1.0;
};

int main(int argc, char** argv)
{
    return RunWindowTest<TMainScalesTest>(argc, argv);
}

#include "unitMainScalesTest.moc"
