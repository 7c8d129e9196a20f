/*
 * Checks the font helpers. Loading the window fonts gives a real Tahoma family when the wine font
 * file is present. The comic font asks for its family first and still resolves to some installed
 * family when that one is missing.
 */
#include <QFile>
#include <QFontInfo>

#include <QtTest>

#include "app/unitFonts.h"

using namespace kestrix;

class TFontsTest : public QObject
{
    Q_OBJECT

private slots:
    void TahomaCloneIsUsedWhenInstalled()
    {
        // The test depends on the font file on this machine, so it is skipped when the file is
        // absent.
        if (!QFile::exists(QStringLiteral("/usr/share/wine/fonts/tahoma.ttf"))) {
            QSKIP("fonts-wine is not installed");
        }
        // Loading reports success both times, so calling it again is allowed.
        QVERIFY(LoadWindowFonts());
        QVERIFY(LoadWindowFonts());  // a second call changes nothing

        const QFontInfo regular(TahomaFont(13));
        QCOMPARE(regular.family(), QStringLiteral("Tahoma"));
        // TahomaFont sizes in pixels, and the resolved font keeps exactly 13.
        QCOMPARE(regular.pixelSize(), 13);
        QVERIFY(!regular.bold());

        const QFontInfo bold(TahomaFont(13, true));
        QCOMPARE(bold.family(), QStringLiteral("Tahoma"));
        QVERIFY(bold.bold());
    }

    void ComicFontFallsBackToAnInstalledFamily()
    {
        const QFont font = ComicFont(35, true);
        // The requested family comes first in the font's family list, whatever the system resolves
        // it to.
        QCOMPARE(font.families().first(), QStringLiteral("Comic Sans MS"));
        QCOMPARE(font.pixelSize(), 35);
        const QString family = QFontInfo(font).family();
        // Any non-empty resolved family is accepted, since the comic family may not be installed.
        QVERIFY2(!family.isEmpty(), qPrintable(family));
    }
};

QTEST_MAIN(TFontsTest)
#include "unitFontsTest.moc"
