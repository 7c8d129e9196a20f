/*
 * Checks that the skin manager answers each colour from its skin, falls back to the application
 * palette where the skin has none or is inactive, builds a palette that leaves disabled text as
 * the system has it, and signals before and after each skin change.
 */
#include <QApplication>
#include <QSignalSpy>

#include <QtTest>

#include "app/unitSkin.h"

using namespace kestrix;

class TSkinTest : public QObject
{
    Q_OBJECT

private slots:
    // Each active role gets a distinct colour, so a test can tell a palette fallback from a colour
    // the skin supplied.
    void initTestCase()
    {
        QPalette palette = QApplication::palette();
        palette.setColor(QPalette::Active, QPalette::Base, QColor(250, 251, 252));
        palette.setColor(QPalette::Active, QPalette::Highlight, QColor(1, 2, 3));
        palette.setColor(QPalette::Active, QPalette::HighlightedText, QColor(4, 5, 6));
        palette.setColor(QPalette::Active, QPalette::Button, QColor(7, 8, 9));
        QApplication::setPalette(palette);
    }

    void BuiltInSkinAnswersItsOwnColours()
    {
        const TSkinManager skin;
        // A manager built with no arguments starts on the built-in skin.
        QCOMPARE(skin.Skin().Name, QStringLiteral("Office2007 Blue (internal)"));
        const TSkinColors colors = TSkinManager::BuiltInSkin();
        QCOMPARE(skin.BorderColor(), *colors.Border);
        QCOMPARE(skin.WindowColor(), *colors.Edit);
        QCOMPARE(skin.SelectionColor(), *colors.Selection);
        QCOMPARE(skin.GlobalBackgroundColor(), *colors.GlobalBackground);
        QCOMPARE(skin.SelectionTextColor(), *colors.SelectionText);
    }

    void MissingColoursFallBackToTheSystemPalette()
    {
        TSkinManager skin;
        // An empty TSkinColors sets no colour, so each getter falls back to a palette role: Base
        // gives the window colour, Highlight the selection, Button the global background and
        // HighlightedText the selection text.
        skin.SetSkin(TSkinColors{});
        QCOMPARE(skin.WindowColor(), RgbColor(250, 251, 252));
        QCOMPARE(skin.SelectionColor(), RgbColor(1, 2, 3));
        QCOMPARE(skin.GlobalBackgroundColor(), RgbColor(7, 8, 9));
        QCOMPARE(skin.SelectionTextColor(), RgbColor(4, 5, 6));

        TSkinColors menuOnly;
        // With Selection unset but MenuHighlight set, the selection colour comes from
        // MenuHighlight, not from the palette's Highlight.
        menuOnly.MenuHighlight = RgbColor(200, 100, 50);
        skin.SetSkin(menuOnly);
        QCOMPARE(skin.SelectionColor(), RgbColor(200, 100, 50));

        skin.SetSkin(TSkinManager::BuiltInSkin());
        // Once inactive, the manager answers from the palette even though the built-in skin has
        // its own colours.
        skin.SetActive(false);
        QCOMPARE(skin.WindowColor(), RgbColor(250, 251, 252));
        QCOMPARE(skin.SelectionColor(), RgbColor(1, 2, 3));
    }

    void PaletteKeepsDisabledTextGreyed()
    {
        TSkinColors skinColors = TSkinManager::BuiltInSkin();
        skinColors.Text = RgbColor(20, 30, 40);
        TSkinManager skin;
        skin.SetSkin(skinColors);
        const QPalette system = QApplication::palette();
        const QPalette palette = skin.Palette();
        // The disabled text roles must match the system palette exactly, while the active
        // WindowText takes the skin's Text colour.
        for (const QPalette::ColorRole role :
             {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
            QCOMPARE(palette.color(QPalette::Disabled, role),
                     system.color(QPalette::Disabled, role));
        }
        QCOMPARE(palette.color(QPalette::Active, QPalette::WindowText), QColor(20, 30, 40));
        // The inactive Text role is expected to be black, not the skin's Text colour.
        QCOMPARE(palette.color(QPalette::Inactive, QPalette::Text), QColor(Qt::black));
    }

    void ChangesAreAnnouncedBeforeAndAfter()
    {
        TSkinManager skin;
        QStringList order;
        TColor seenBorder = 0;
        connect(&skin, &TSkinManager::BeforeChange, [&] { order << "before"; });
        connect(&skin, &TSkinManager::AfterChange, [&] {
            order << "after";
            // Read inside AfterChange, so the new skin's border must already be in place when that
            // signal fires.
            seenBorder = skin.BorderColor();
        });
        TSkinColors dark;
        dark.Border = RgbColor(10, 20, 30);
        skin.SetSkin(dark);
        QCOMPARE(order, QStringList({"before", "after"}));
        QCOMPARE(seenBorder, RgbColor(10, 20, 30));
    }
};

QTEST_MAIN(TSkinTest)
#include "unitSkinTest.moc"
