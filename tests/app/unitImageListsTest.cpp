#include <QColorSpace>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <QtTest>

#include "app/unitImageLists.h"

using namespace kestrix;

class TImageListsTest : public QObject
{
    Q_OBJECT

private slots:
    // Each picture of the lists, and the program's own, comes drawn at its size and at twice
    // that size, so that a dense screen never shows a picture scaled up.
    void EveryPictureIsDrawnAtTwoSizes()
    {
        for (const TImageList* list : {&ilMain(), &ilSmall(), &ilBig()}) {
            const QSize size(list->Width(), list->Height());
            for (int index = 0; index < list->Count(); ++index) {
                const QList<QSize> sizes = list->Icon(index).availableSizes();
                QVERIFY2(sizes.contains(size) && sizes.contains(size * 2),
                         qPrintable(list->Name(index)));
                QCOMPARE(list->Picture(index).size(), size);
            }
        }
        QVERIFY(ProgramIcon().availableSizes().contains(QSize(96, 96)));
    }

    // The pictures built into the program are the pixels the toolkit reads from the files, at
    // both sizes, indexed and colour-managed pictures included.
    void BuiltPicturesAreTheFilesPixels()
    {
        const QDir folder(QStringLiteral(KESTRIX_PICTURES));
        const QStringList files = folder.entryList({QStringLiteral("*.png")});
        QVERIFY(files.size() > 60);
        for (const QString& file : files) {
            QString name = file.chopped(4);
            const bool larger = name.endsWith(QStringLiteral("@2x"));
            if (larger) {
                name.chop(3);
            }
            QImageReader reader(folder.filePath(file), "png");
            const QImage expected = QPixmap::fromImageReader(&reader).toImage();
            const QList<QSize> sizes = EmbeddedPicture(name).availableSizes();
            QCOMPARE(sizes.size(), 2);
            const QImage built =
                EmbeddedPicture(name).pixmap(larger ? sizes.at(1) : sizes.at(0), 1.0).toImage();
            QCOMPARE(built.format(), expected.format());
            QCOMPARE(built.colorSpace(), expected.colorSpace());
            QVERIFY2(built == expected, qPrintable(file));
        }
    }

    // Drawn on a device of twice the density, a picture is its larger drawing, pixel for pixel.
    void DrawTakesTheDrawingForThePaintersDensity()
    {
        QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2.0);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            ilSmall().Draw(painter, QPoint(0, 0), kSmallConfig);
        }
        QImage larger(QStringLiteral(KESTRIX_PICTURES "/config_16@2x.png"));
        larger = larger.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        larger.setDevicePixelRatio(2.0);
        QCOMPARE(image, larger);
    }
};

QTEST_MAIN(TImageListsTest)
#include "unitImageListsTest.moc"
