#include <QDialog>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>
#include <QWindow>

#include <QtTest>

#include "app/unitTitleBar.h"

using namespace kestrix;

class TTitleBarTest : public QObject
{
    Q_OBJECT

private slots:
    // The bar takes the system's place over a fixed-size dialog laid out by hand: the dialog
    // grows by the bar, its content moves below it, and it offers close alone.
    void TakesTheTopOfAFixedDialogAndOffersNoMaximise()
    {
        QDialog dialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                    Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
        dialog.setWindowTitle(QStringLiteral("About"));
        dialog.setFixedSize(377, 219);
        auto* button = new QPushButton(QStringLiteral("OK"), &dialog);
        button->setGeometry(284, 190, 85, 25);
        TTitleBar* bar = TTitleBar::Install(dialog);
        QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(dialog.windowType(), Qt::Dialog);

        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const int room = bar->height();
        QVERIFY(room >= 16);
        QCOMPARE(dialog.size(), QSize(377, 219 + room));
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        QCOMPARE(button->geometry(), QRect(284, 190 + room, 85, 25));
        QCOMPARE(bar->geometry(), QRect(0, 0, 377, room));
        QCOMPARE(bar->MinimiseButton(), nullptr);
        QVERIFY(bar->CloseButton() != nullptr);
        QCOMPARE(bar->findChildren<QToolButton*>().size(), 1);
        QCOMPARE(bar->CloseButton()->focusPolicy(), Qt::NoFocus);

        // Shown again, it takes no further room.
        dialog.hide();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.size(), QSize(377, 219 + room));

        bar->CloseButton()->click();
        QTRY_VERIFY(!dialog.isVisible());
    }

    // A main window keeps its menu bar and content under the bar, and may be minimised.
    void KeepsAMainWindowsLayoutBelowAndOffersMinimise()
    {
        QMainWindow window;
        window.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
        window.menuBar()->addMenu(QStringLiteral("File"));
        auto* content = new QWidget(&window);
        content->setFixedSize(300, 200);
        window.setCentralWidget(content);
        window.setFixedSize(300, 200 + window.menuBar()->sizeHint().height());
        window.setWindowTitle(QStringLiteral("Kestrix"));
        TTitleBar* bar = TTitleBar::Install(window);
        // The toolkit draws its own frame for a window that asks for any system box.
        QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(!(window.windowFlags() & Qt::WindowMinimizeButtonHint));

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const int room = bar->height();
        QCOMPARE(window.height(), 200 + window.menuBar()->height() + room);
        QTRY_COMPARE(window.menuBar()->y(), room);
        QCOMPARE(content->geometry().bottom(), window.height() - 1);
        QVERIFY(bar->MinimiseButton() != nullptr);
        QVERIFY(bar->CloseButton() != nullptr);
        QCOMPARE(bar->findChildren<QToolButton*>().size(), 2);
        QCOMPARE(bar->CloseButton()->accessibleName(), QStringLiteral("Close"));

        // The title is drawn: the bar is not one flat colour.
        const QImage picture = bar->grab().toImage();
        bool varied = false;
        for (int x = 0; x < picture.width() / 2 && !varied; ++x) {
            varied = picture.pixel(x, room / 2) != picture.pixel(0, room / 2);
        }
        QVERIFY(varied);
    }
};

QTEST_MAIN(TTitleBarTest)
#include "unitTitleBarTest.moc"
