/*
 * Checks the colour helpers against fixed RGB triples. Channel shifting clamps each channel to
 * 0..255. The darkness test weighs the three channels against a threshold. The system colour
 * constants resolve through the application palette before any arithmetic is done on them.
 * Conversion to and from QColor keeps the no-colour value distinct from every real colour.
 */
#include <QApplication>
#include <QPalette>

#include <QtTest>

#include "app/unitColorRoutines.h"

using namespace kestrix;

class TColorRoutinesTest : public QObject
{
    Q_OBJECT

private slots:
    void ShiftColorClampsEachChannel()
    {
        // Each case shifts all three channels by the same amount and lists the clamped result, for
        // example 240 + 40 = 280, which becomes 255, and 14 - 15 = -1, which becomes 0.
        const struct
        {
            TColor Color;
            int Amount;
            TColor Expected;
        } cases[] = {
            {RgbColor(101, 147, 207), -40, RgbColor(61, 107, 167)},
            {RgbColor(30, 20, 10), 40, RgbColor(70, 60, 50)},
            {RgbColor(240, 10, 128), 40, RgbColor(255, 50, 168)},
            {RgbColor(10, 250, 14), -15, RgbColor(0, 235, 0)},
            {RgbColor(255, 255, 255), -15, RgbColor(240, 240, 240)},
            {RgbColor(0, 0, 0), -1, RgbColor(0, 0, 0)},
            {RgbColor(1, 2, 3), 0, RgbColor(1, 2, 3)},
        };
        for (const auto& c : cases) {
            QCOMPARE(ShiftColor(c.Color, c.Amount), c.Expected);
        }
    }

    // The cases sit on both sides of the threshold so that the comparison's boundary is pinned:
    // 25500 is dark and 25650 is not.
    void IsDarkColorWeighsChannels()
    {
        // 76 R + 150 G + 30 B against threshold * 256 = 25600 for the window's threshold.
        const struct
        {
            TColor Color;
            bool Dark;
        } cases[] = {
            {RgbColor(0, 0, 0), true},        {RgbColor(255, 255, 255), false},
            {RgbColor(101, 147, 207), false},  // 35936
            {RgbColor(0, 0, 255), true},       // 7650: blue counts little
            {RgbColor(0, 170, 0), true},       // 25500, just below
            {RgbColor(0, 171, 0), false},      // 25650
            {RgbColor(200, 60, 0), true},      // 15200 + 9000 = 24200
            {RgbColor(0, 160, 54), false},     // 24000 + 1620 = 25620
            {RgbColor(0, 160, 53), true},      // 25590
        };
        for (const auto& c : cases) {
            QCOMPARE(IsDarkColor(c.Color, 100), c.Dark);
        }
        // With threshold 0 the limit is 0 and black weighs 0, so black not being dark shows the
        // comparison is strictly less than.
        QVERIFY(!IsDarkColor(RgbColor(0, 0, 0), 0));
    }

    // Changes the process-wide palette, so later tests in this process see these Base and
    // Highlight colours.
    void SystemColorsAreResolvedFirst()
    {
        QPalette palette = QApplication::palette();
        palette.setColor(QPalette::Active, QPalette::Base, QColor(20, 30, 40));
        palette.setColor(QPalette::Active, QPalette::Highlight, QColor(250, 100, 5));
        QApplication::setPalette(palette);

        // The window system colour resolves to the palette's Active Base entry set above, not to a
        // fixed value.
        QCOMPARE(ColorToRgb(kSystemColorWindow), RgbColor(20, 30, 40));
        // The shift works on the resolved colour: 20, 30 and 40 each lose 15.
        QCOMPARE(ShiftColor(kSystemColorWindow, -15), RgbColor(5, 15, 25));
        // 250 + 10 clamps to 255, while 100 and 5 become 110 and 15.
        QCOMPARE(ShiftColor(kSystemColorHighlight, 10), RgbColor(255, 110, 15));
        // 76*20 + 150*30 + 30*40 = 7220, well below 25600, so the resolved window colour is dark.
        QVERIFY(IsDarkColor(kSystemColorWindow, 100));
        QCOMPARE(ColorToRgb(RgbColor(1, 2, 3)), RgbColor(1, 2, 3));
    }

    void ConvertsToAndFromQColor()
    {
        QCOMPARE(ToQColor(RgbColor(59, 90, 130)), QColor(59, 90, 130));
        QCOMPARE(FromQColor(QColor(234, 242, 251)), RgbColor(234, 242, 251));
        // The no-colour value maps to an invalid QColor, and an invalid QColor maps back to it, so
        // the round trip keeps it.
        QVERIFY(!ToQColor(kColorNone).isValid());
        QCOMPARE(FromQColor(QColor()), kColorNone);
    }
};

QTEST_MAIN(TColorRoutinesTest)
#include "unitColorRoutinesTest.moc"
