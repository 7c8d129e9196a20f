/*
 * Checks the About box's fixed layout and texts, its placement and window buttons, the keys that
 * close it, and its site link. The version label is built from the application version read
 * beforehand. The link goes through a replaceable web-page opener, so no browser is started.
 * ShowAboutBox runs the box modally, and CurrentAboutBox exposes the open box so that a queued
 * callback can press keys in it.
 */
#include <cstdlib>

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include <QtTest>

#include "app/orvaneImages.h"
#include "app/unitDlgAbout.h"
#include "app/unitImageLists.h"
#include "app/unitWebSite.h"
#include "support/unitVersion.h"

using namespace kestrix;

class TDlgAboutTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test so that a stubbed opener and a read version do not carry over to the
    // next test.
    void cleanup()
    {
        SetWebPageOpener({});
        ClearApplicationVersion();
    }

    void ShowsVersionAndBuild()
    {
        ReadApplicationVersion("1.3.0.29");
        const TDlgAbout box;
        QCOMPARE(box.lVersion->text(), QStringLiteral("Version: 1.3 (Build 29)"));
        QCOMPARE(box.windowTitle(), QStringLiteral("About"));
        QCOMPARE(box.lCaption->text(), QStringLiteral("Kestrix"));
        // The size and child rectangles are fixed pixel values, so any change to the layout must
        // update these numbers.
        QCOMPARE(box.size(), QSize(377, 219));
        QCOMPARE(box.btnOK->geometry(), QRect(284, 190, 85, 25));
        QCOMPARE(box.imgIcon->geometry(), QRect(321, 4, 48, 48));
        QCOMPARE(box.pnlMain->geometry(), QRect(4, 56, 369, 129));
        // Lowered outer and raised inner bevel: a groove, not a deeper sunken panel.
        QCOMPARE(box.pnlMain->frameShape(), QFrame::Box);
        QCOMPARE(box.pnlMain->frameShadow(), QFrame::Sunken);
        QCOMPARE(box.pnlMain->frameWidth(), 2);
        // The icon comes from the big image list by name, not from a file.
        QCOMPARE(box.imgIcon->ImageIndex(), ilBig().IndexOf(QStringLiteral("passgen_48")));
        // The OK button has focus, so that Return and Escape act on it.
        QCOMPARE(box.focusWidget(), box.btnOK);
    }

    // Centred on the screen whatever window opened it; only a close box, fixed size.
    void CentredOnTheScreenWithOnlyACloseBox()
    {
        // A parent window placed in the top-left corner shows that the box centres on the screen,
        // not on its parent.
        QWidget other;
        other.setGeometry(10, 10, 200, 100);
        other.show();
        TDlgAbout box(&other);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // Within the few pixels a frame adds on each side.
        const QPoint offset = box.geometry().center() - screen.center();
        QVERIFY2(std::abs(offset.x()) <= 3 && std::abs(offset.y()) <= 3,
                 qPrintable(QStringLiteral("%1, %2").arg(offset.x()).arg(offset.y())));
        const Qt::WindowFlags flags = box.windowFlags();
        QVERIFY(flags & Qt::CustomizeWindowHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                           Qt::WindowFullscreenButtonHint | Qt::WindowContextHelpButtonHint)));
        // Equal minimum and maximum sizes mean the box cannot be resized.
        QCOMPARE(box.minimumSize(), box.maximumSize());
    }

    void WithoutVersionTheFormatStaysWithEmptyTexts()
    {
        const TDlgAbout box;
        // With no version read, the label keeps its fixed words and the parts are left empty.
        QCOMPARE(box.lVersion->text(), QStringLiteral("Version:  (Build )"));
    }

    void KeysCloseTheBox()
    {
        const struct
        {
            Qt::Key Key;
            Qt::KeyboardModifiers Modifiers;
            int Result;
        } cases[] = {
            {Qt::Key_Return, Qt::NoModifier, QDialog::Accepted},
            {Qt::Key_Return, Qt::ControlModifier, QDialog::Accepted},
            {Qt::Key_Enter, Qt::ControlModifier, QDialog::Accepted},
            {Qt::Key_Escape, Qt::NoModifier, QDialog::Rejected},
        };
        for (const auto& c : cases) {
            // The zero-delay timer fires once ShowAboutBox's modal loop is running, and presses
            // the key in the box that is then open.
            QTimer::singleShot(0, [c] {
                TDlgAbout* box = CurrentAboutBox();
                QVERIFY(box != nullptr);
                QTest::keyClick(box->focusWidget(), c.Key, c.Modifiers);
            });
            // ShowAboutBox blocks until the key closes the box and returns the dialog result:
            // Return and Enter accept, with or without Control, and Escape rejects.
            QCOMPARE(ShowAboutBox(nullptr), c.Result);
            // Once closed, the box is no longer reported as current.
            QVERIFY(CurrentAboutBox() == nullptr);
        }
    }

    void SiteLinkOpensTheHomePage()
    {
        QList<QUrl> opened;
        // Records the URLs instead of opening them.
        SetWebPageOpener([&opened](const QUrl& url) { opened << url; });
        TDlgAbout box;
        box.show();
        QTest::mouseClick(box.lSite, Qt::LeftButton);
        // One click opens the home page exactly once, the URL built with an empty page name.
        QCOMPARE(opened, QList<QUrl>({WebPageUrl(QString())}));
        QVERIFY(box.lSite->font().underline());
        QCOMPARE(box.lSite->cursor().shape(), Qt::PointingHandCursor);
    }
};

QTEST_MAIN(TDlgAboutTest)
#include "unitDlgAboutTest.moc"
