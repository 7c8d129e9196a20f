/*
 * Checks that a deferred icon runs its factory only when the icon is first queried, and then
 * answers every query like the icon the factory builds. Queries include null state, sizes, pixmaps
 * at several sizes, device ratios and modes, and painting through QPainter. Painted draws an icon
 * into a cleared transparent image so that the paint path can be compared pixel for pixel.
 */
#include <memory>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleFactory>
#include <QToolButton>

#include <QtTest>

#include "app/unitDeferredIcon.h"
#include "app/unitImageLists.h"

using namespace kestrix;

namespace {

// The icon drawn by QIcon::paint into a transparent picture of that pixel ratio.
QImage Painted(const QIcon& icon, const QSize& size, qreal ratio, QIcon::Mode mode)
{
    // The image holds size times ratio device pixels, and the ratio set on it makes the painter
    // work in logical units of the given size.
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(&painter, QRect(QPoint(0, 0), size), Qt::AlignCenter, mode);
    return image;
}

}  // namespace

class TDeferredIconTest : public QObject
{
    Q_OBJECT

private slots:
    // made counts factory calls, to prove the icon is built once and only when first queried.
    void MakesTheIconOnceAtItsFirstUse()
    {
        int made = 0;
        const QIcon icon = DeferredIcon([&made] {
            ++made;
            return ProgramIcon();
        });
        QToolButton button;
        button.setIcon(icon);
        const QIcon copy = icon;
        // Setting the icon on a widget and copying the QIcon do not build it.
        QCOMPARE(made, 0);

        // The first query, here on a copy, builds the icon, and the copy shares it with the
        // original.
        QVERIFY(!copy.isNull());
        QCOMPARE(made, 1);
        QCOMPARE(icon.pixmap(48).size(), QSize(48, 48));
        QCOMPARE(button.icon().availableSizes(), ProgramIcon().availableSizes());
        // Later pixmap and size queries reuse the built icon, so the factory is not called again.
        QCOMPARE(made, 1);
    }

    // Against an icon of the same making, asked the same way: a picture of several sizes of
    // its own (the toolkit's extension arrow) and one of two drawings (the program's picture).
    void AnswersAsTheIconItMade()
    {
        // An explicit Fusion style keeps the arrow icon the same whatever style the platform
        // picks.
        const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("fusion")));
        const auto arrow = [&fusion] {
            return fusion->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
        };
        const struct
        {
            const char* name;
            std::function<QIcon()> make;
        } icons[] = {{"arrow", arrow}, {"program", [] { return ProgramIcon(); }}};
        // The sizes include ones below, between and above the drawn sizes, and the non-square
        // 20x12, to cover scaling and fitting.
        const QSize sizes[] = {{8, 8}, {10, 10}, {16, 16}, {20, 12}, {24, 24}, {48, 48}, {64, 64}};
        const qreal ratios[] = {1.0, 1.25, 1.5, 2.0, 3.0};
        const QIcon::Mode modes[] = {QIcon::Normal, QIcon::Disabled, QIcon::Active};
        for (const auto& c : icons) {
            const QIcon made = c.make();
            const QIcon deferred = DeferredIcon(c.make);
            QCOMPARE(deferred.isNull(), made.isNull());
            QCOMPARE(deferred.availableSizes(), made.availableSizes());
            for (const QSize& size : sizes) {
                for (const QIcon::Mode mode : modes) {
                    const QString what = QStringLiteral("%1 %2x%3 mode %4")
                                             .arg(QLatin1String(c.name))
                                             .arg(size.width())
                                             .arg(size.height())
                                             .arg(mode);
                    // actualSize must match before any pixmap is asked for, per size and mode.
                    QVERIFY2(deferred.actualSize(size, mode) == made.actualSize(size, mode),
                             qPrintable(what));
                    for (const qreal ratio : ratios) {
                        const QPixmap expected = made.pixmap(size, ratio, mode);
                        const QPixmap pixmap = deferred.pixmap(size, ratio, mode);
                        const QString at = what + QStringLiteral(" at %1").arg(ratio);
                        QVERIFY2(pixmap.toImage() == expected.toImage(), qPrintable(at));
                        QVERIFY2(pixmap.devicePixelRatio() == expected.devicePixelRatio(),
                                 qPrintable(at));
                        // Painting goes through a different path from pixmap(), so it is compared
                        // as well.
                        QVERIFY2(Painted(deferred, size, ratio, mode) ==
                                     Painted(made, size, ratio, mode),
                                 qPrintable(at));
                    }
                }
            }
        }
    }
};

QTEST_MAIN(TDeferredIconTest)
#include "unitDeferredIconTest.moc"
