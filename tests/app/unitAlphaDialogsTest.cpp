/*
 * Tests the TAlphaDialog message box. These tests check how LayOut sizes the window, panel,
 * caption and button row from the text and the button captions. They also check that the dialog
 * has only a close box, is cut down to fit the screen, and shows text from a fallback font in
 * full. Further tests cover the sunken panel's edges and the numbers ShowDialog returns for
 * buttons and keys. ShowDialog blocks in a modal loop, so WhenShown and the zero-delay timers
 * queue the checks before the call and run them once the dialog is up. InkCount counts dark pixels
 * to compare how much text was drawn.
 */
#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <QtTest>

#include "app/unitAlphaDialogs.h"
#include "app/unitSkin.h"

using namespace kestrix;

namespace {

// Runs check once the modal dialog is up, then leaves it with key.
void WhenShown(const std::function<void(TAlphaDialog&)>& check, Qt::Key key)
{
    // A zero-delay timer fires only once the modal loop started by ShowDialog processes events, so
    // this must be queued before ShowDialog is called.
    QTimer::singleShot(0, [check, key] {
        auto* dialog = qobject_cast<TAlphaDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog != nullptr);
        check(*dialog);
        // The key goes to the focused button when there is one, otherwise to the dialog, so Return
        // presses that button and Escape closes the dialog.
        QTest::keyClick(dialog->focusWidget() != nullptr ? dialog->focusWidget() : dialog, key);
    });
}

// Pixels of dark text on a light background.
int InkCount(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
        }
    }
    return count;
}

}  // namespace

class TAlphaDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void OneButtonErrorMessage()
    {
        const QString message = QStringLiteral("Please specify the allowed chars.");
        TAlphaDialog dialog;
        dialog.LayOut(QStringLiteral("Error"), message, QStringLiteral("OK"), kDialogError);

        const int textWidth = QFontMetrics(dialog.lCaption->font()).horizontalAdvance(message);
        // The window is 90 pixels wider than the text but never narrower than 200: a 150-pixel
        // message gives 240, and a 100-pixel message gives 200.
        const int width = std::max(200, textWidth + 90);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Error"));
        QCOMPARE(dialog.size(), QSize(width, 126));
        // The panel keeps its design margins: 4 left, top and right, and 6 above the buttons.
        QCOMPARE(dialog.pnlCaption->geometry(), QRect(4, 4, width - 8, 126 - 41));
        QCOMPARE(dialog.lCaption->text(), message);
        QCOMPARE(dialog.lCaption->width(), textWidth);
        QVERIFY(!dialog.imError->isHidden());
        QVERIFY(dialog.imWarning->isHidden() && dialog.imInfo->isHidden() &&
                dialog.imConfirm->isHidden());

        QCOMPARE(dialog.Buttons().size(), std::size_t{1});
        const QPushButton* ok = dialog.Buttons().front();
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        // With a height of 126 the 25-pixel button starts at 95, and the panel's bottom edge is at
        // 4 + 85 - 1 = 88, which leaves the 6-pixel gap checked on the next line.
        QCOMPARE(ok->geometry(), QRect((width - 75) / 2, 126 - 25 - 6, 75, 25));
        QCOMPARE(ok->geometry().top() - dialog.pnlCaption->geometry().bottom() - 1, 6);
        QCOMPARE(dialog.focusWidget(), ok);
    }

    void OnlyACloseBoxAndAFixedSize()
    {
        TAlphaDialog dialog;
        dialog.LayOut(QStringLiteral("Error"), QStringLiteral("Text"), QStringLiteral("OK"),
                      kDialogError);
        const Qt::WindowFlags flags = dialog.windowFlags();
        QVERIFY(flags & Qt::CustomizeWindowHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                           Qt::WindowFullscreenButtonHint | Qt::WindowContextHelpButtonHint)));
        // Equal minimum and maximum sizes mean the user cannot resize the dialog.
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    }

    void ThreeButtonsFormOneCentredRow()
    {
        TAlphaDialog dialog;
        dialog.LayOut(QStringLiteral("Question"), QStringLiteral("Sure?"),
                      QStringLiteral("Yes|No|Cancel"), kDialogConfirm);
        // Three 75-pixel buttons and two 15-pixel gaps make 255; the window is widened to
        // 271 to hold them and the row starts at (271 - 255) / 2.
        QCOMPARE(dialog.size(), QSize(271, 126));
        QCOMPARE(dialog.Buttons().size(), std::size_t{3});
        // The row starts at 8, which is (271 - 255) / 2, and each button is 75 + 15 = 90 pixels to
        // the right of the one before.
        const int lefts[] = {8, 98, 188};
        const char* captions[] = {"Yes", "No", "Cancel"};
        for (std::size_t i = 0; i < 3; ++i) {
            const QPushButton* button = dialog.Buttons()[i];
            QCOMPARE(button->text(), QString::fromLatin1(captions[i]));
            QCOMPARE(button->geometry(), QRect(lefts[i], 95, 75, 25));
            // Tags run from 1 in caption order. ShowDialog returns these numbers, as the result
            // test shows: 1 for Yes and 2 for No.
            QCOMPARE(button->property("tag").toInt(), static_cast<int>(i) + 1);
        }
        QVERIFY(!dialog.imConfirm->isHidden());
        QCOMPARE(dialog.focusWidget(), dialog.Buttons().front());
    }

    void WideCaptionsWidenEveryButton()
    {
        TAlphaDialog dialog;
        const QString wide = QStringLiteral("Keep the passwords of this batch");
        dialog.LayOut(QStringLiteral("Error"), QStringLiteral("x"), QStringLiteral("OK|") + wide,
                      kDialogWarning);
        // A caption wider than 75 pixels makes every button its text width plus 30. The window is
        // then the row plus 16, which is 8 on each side, the same as 255 + 16 = 271 above.
        const int buttonWidth = QFontMetrics(dialog.font()).horizontalAdvance(wide) + 30;
        QVERIFY(buttonWidth > 75);
        const int row = 2 * buttonWidth + 15;
        QCOMPARE(dialog.width(), row + 16);
        for (const QPushButton* button : dialog.Buttons()) {
            QCOMPARE(button->width(), buttonWidth);
        }
        QCOMPARE(dialog.Buttons()[1]->x() - dialog.Buttons()[0]->x(), buttonWidth + 15);
        QVERIFY(!dialog.imWarning->isHidden());
    }

    void MessageLargerThanTheScreenIsCut()
    {
        const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
        TAlphaDialog dialog;
        const QString line(400, QLatin1Char('W'));
        QStringList lines;
        for (int i = 0; i < 100; ++i) {
            lines << line;
        }
        dialog.LayOut(QStringLiteral("Error"), lines.join(QLatin1Char('\n')), QString(), 7);
        // 100 lines of 400 'W' characters overflow any screen. The caption is cut to the screen
        // size less 140 by 130, and the window to the screen size less 50 each way.
        QCOMPARE(dialog.lCaption->size(), QSize(screen.width() - 140, screen.height() - 130));
        QCOMPARE(dialog.size(), QSize(screen.width() - 50, screen.height() - 50));
        // An empty button string gives no buttons. With kind 7 the test expects the info picture.
        QVERIFY(dialog.Buttons().empty());
        QVERIFY(!dialog.imInfo->isHidden());
    }

    void MultiLineMessageGrowsTheDialog()
    {
        TAlphaDialog dialog;
        dialog.LayOut(QStringLiteral("Error"), QStringLiteral("one\ntwo\nthree\nfour"),
                      QStringLiteral("OK"), kDialogError);
        const int lineHeight = QFontMetrics(dialog.lCaption->font()).height();
        QCOMPARE(dialog.lCaption->height(), 4 * lineHeight);
        // Four lines plus 80 pixels set the height, with 126 as the floor: a line height of 16
        // gives 64 + 80 = 144.
        QCOMPARE(dialog.height(), std::max(126, 4 * lineHeight + 80));
        // The button bottom sits 6 pixels above the window edge: 25 + 6 = 31.
        QCOMPARE(dialog.Buttons().front()->y(), dialog.height() - 31);
    }

    // Characters the window's face lacks come from another face with taller lines (Chinese
    // here): every line is shown whole, as it would be drawn with room to spare.
    void TextFromAnotherFaceIsShownWhole()
    {
        // The test cannot show anything without a simplified Chinese face, so it fails early with
        // a hint instead of passing on boxes.
        QVERIFY2(!QFontDatabase::families(QFontDatabase::SimplifiedChinese).isEmpty(),
                 "no Chinese face: scripts/setup.sh installs fonts-wqy-microhei");
        const QString message = QStringLiteral(
            "These characters cannot be rated:\n\"\u5bc6\" (U+5BC6), "
            "\"\u7801\" (U+7801), \"\u9f98\" (U+9F98)");
        TAlphaDialog dialog;
        dialog.LayOut(QStringLiteral("Error"), message, QStringLiteral("OK"), kDialogError);
        const QImage shown = dialog.lCaption->grab().toImage();

        // Twice the height plus 40 pixels gives the reference drawing room, so equal dark-pixel
        // counts mean no glyph in the label was clipped.
        QImage roomy(shown.width() + 40, shown.height() * 2 + 40, QImage::Format_RGB32);
        roomy.fill(dialog.lCaption->palette().color(QPalette::Window));
        {
            QPainter painter(&roomy);
            painter.setFont(dialog.lCaption->font());
            painter.setPen(Qt::black);
            painter.drawText(roomy.rect(), Qt::AlignLeft | Qt::AlignTop, message);
        }
        QCOMPARE(InkCount(shown), InkCount(roomy));
        // The label has to stay more than 2 pixels inside the panel on the bottom and right, away
        // from the sunken edges.
        QVERIFY(dialog.lCaption->geometry().bottom() < dialog.pnlCaption->height() - 2);
        QVERIFY(dialog.lCaption->geometry().right() < dialog.pnlCaption->width() - 2);
    }

    void SunkenPanelShowsAllFourEdges()
    {
        const QPalette before = QApplication::palette();
        // The skin palette is set before the dialog is built and restored right after the grab, so
        // the tests that follow keep the original palette.
        QApplication::setPalette(TSkinManager().Palette());
        TAlphaDialog dialog;
        dialog.LayOut(QStringLiteral("Error"), QStringLiteral("x"), QStringLiteral("OK"),
                      kDialogError);
        const QImage image = dialog.grab().toImage();
        QApplication::setPalette(before);

        const QRect panel = dialog.pnlCaption->geometry();
        // Pixel (1, 1) lies in the 4-pixel margin outside the panel, so it gives the window's own
        // background.
        const QColor background = image.pixelColor(1, 1);
        const QPoint edges[] = {{panel.left(), panel.center().y()},
                                {panel.center().x(), panel.top()},
                                {panel.right(), panel.center().y()},
                                {panel.center().x(), panel.bottom()}};
        for (const QPoint& edge : edges) {
            const QColor color = image.pixelColor(edge);
            // Each edge midpoint must differ by at least 32 in its strongest colour channel, or
            // that edge would blend into the window.
            const int contrast = std::max({std::abs(color.red() - background.red()),
                                           std::abs(color.green() - background.green()),
                                           std::abs(color.blue() - background.blue())});
            QVERIFY2(contrast >= 32, qPrintable(QStringLiteral("edge at %1, %2 is %3")
                                                    .arg(edge.x())
                                                    .arg(edge.y())
                                                    .arg(color.name())));
        }
    }

    void ButtonsAndKeysSetTheResult()
    {
        TAlphaDialog dialog;
        WhenShown([](TAlphaDialog& shown) { QCOMPARE(shown.focusWidget(), shown.Buttons()[0]); },
                  Qt::Key_Return);
        // Return presses the first button, which has the focus, and ShowDialog returns its tag 1.
        QCOMPARE(dialog.ShowDialog("Error", "Sure?", "Yes|No", kDialogConfirm), 1);

        WhenShown([](TAlphaDialog&) {}, Qt::Key_Escape);
        // Escape returns 0, which matches no button tag.
        QCOMPARE(dialog.ShowDialog("Error", "Sure?", "Yes|No", kDialogConfirm), 0);

        QTimer::singleShot(0, [&dialog] { dialog.Buttons()[1]->click(); });
        QCOMPARE(dialog.ShowDialog("Error", "Sure?", "Yes|No", kDialogConfirm), 2);
        // The buttons still exist after the dialog closes, and the same dialog laid out again has
        // two of them.
        QCOMPARE(dialog.Buttons().size(), std::size_t{2});
    }

    void ShowAlphaMessageShowsAnErrorAndLetsGo()
    {
        // A QPointer turns null when its dialog is deleted, which is what the last check relies
        // on.
        QPointer<TAlphaDialog> shown;
        QTimer::singleShot(0, [&shown] {
            shown = CurrentAlphaDialog();
            QVERIFY(shown != nullptr);
            QCOMPARE(QApplication::activeModalWidget(), shown.data());
            QCOMPARE(shown->windowTitle(), QStringLiteral("Error"));
            QCOMPARE(shown->lCaption->text(), QStringLiteral("Please specify a password."));
            QVERIFY(!shown->imError->isHidden());
            QCOMPARE(shown->Buttons().size(), std::size_t{1});
            shown->Buttons().front()->click();
        });
        ShowAlphaMessage(QStringLiteral("Please specify a password."), QStringLiteral("OK"),
                         nullptr);
        QVERIFY(CurrentAlphaDialog() == nullptr);
        // The dialog is freed once the click closes it, not left for the caller to delete.
        QVERIFY(shown.isNull());  // freed once it closed
    }
};

QTEST_MAIN(TAlphaDialogTest)
#include "unitAlphaDialogsTest.moc"
