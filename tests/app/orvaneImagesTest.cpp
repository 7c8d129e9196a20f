/*
 * Tests the TorvaneImage widget: its default state, how an image list sets its size, and how the
 * image index, the animation switch and the background colour change what is drawn. Render puts
 * the image on a parent filled with green and grabs it, so any pixel the image leaves undrawn
 * reads as (0, 255, 0). MakeList supplies two 4 x 4 pictures whose colours tell the two indexes
 * apart.
 */
#include <QApplication>
#include <QImage>
#include <QPainter>

#include <QtTest>

#include "app/orvaneImages.h"
#include "app/unitImageLists.h"

using namespace kestrix;

namespace {

// Two 4 x 4 pictures, red and half-transparent blue, so the parent's colour shows through.
TImageList MakeList()
{
    TImageList list(4, 4);
    QPixmap red(4, 4);
    red.fill(QColor(255, 0, 0));
    QPixmap blue(4, 4);
    blue.fill(Qt::transparent);
    QPainter painter(&blue);
    // Only columns 0 and 1 get blue; columns 2 and 3 stay transparent, which is why pixel (3, 3)
    // of picture 1 later shows the green parent.
    painter.fillRect(0, 0, 2, 4, QColor(0, 0, 255));
    // The painter must stop before the pixmap is handed to the list, or the list would get an
    // unfinished picture.
    painter.end();
    list.Add(QStringLiteral("red"), red);
    list.Add(QStringLiteral("blue"), blue);
    return list;
}

// The image as drawn over a green parent.
QImage Render(TorvaneImage& image)
{
    QWidget parent;
    parent.setAutoFillBackground(true);
    QPalette colors = parent.palette();
    colors.setColor(QPalette::Window, QColor(0, 255, 0));
    parent.setPalette(colors);
    image.setParent(&parent);
    // The 20 x 20 parent is larger than the default 16 x 16 control, so the grab also covers
    // column 15 and row 15, which the background test samples.
    parent.resize(20, 20);
    QImage picture = parent.grab().toImage();
    // Detaching keeps the caller's image from being deleted along with the local parent when the
    // function returns.
    image.setParent(nullptr);
    return picture;
}

}  // namespace

class TorvaneImageTest : public QObject
{
    Q_OBJECT

private slots:
    void StartsAsTheTableSays()
    {
        const TorvaneImage image;
        QCOMPARE(image.size(), QSize(16, 16));
        QCOMPARE(image.BackgroundColor(), kColorNone);
        QVERIFY(!image.AnimationEnabled());
        QCOMPARE(image.ImageIndex(), 0);
        QVERIFY(image.Images() == nullptr);
        QCOMPARE(image.AnimaitonFirstFrame, 0);
    }

    void ImagesSizeTheControlAndTheIndexPicks()
    {
        const TImageList list = MakeList();
        TorvaneImage image;
        image.SetImages(&list);
        // The control takes the list's 4 x 4 size in place of its default 16 x 16.
        QCOMPARE(image.size(), QSize(4, 4));
        QCOMPARE(Render(image).pixelColor(1, 1), QColor(255, 0, 0));

        image.SetImageIndex(1);
        QImage picture = Render(image);
        QCOMPARE(picture.pixelColor(0, 0), QColor(0, 0, 255));
        QCOMPARE(picture.pixelColor(3, 3), QColor(0, 255, 0));  // transparent: parent shows

        // The list holds only indexes 0 and 1, so index 2 draws nothing and the parent shows
        // through.
        image.SetImageIndex(2);  // out of range: nothing drawn
        QCOMPARE(Render(image).pixelColor(0, 0), QColor(0, 255, 0));
    }

    void AnimationSwitchChoosesThePicture()
    {
        const TImageList list = MakeList();
        TorvaneImage image;
        image.SetImages(&list);
        image.AnimaitonFirstFrame = 1;
        image.SetAnimationEnabled(true);
        QCOMPARE(image.ImageIndex(), 1);
        image.SetAnimationEnabled(false);
        // Turning the animation off sets the index to -1, so no picture is drawn at pixel (1, 1).
        QCOMPARE(image.ImageIndex(), -1);
        QCOMPARE(Render(image).pixelColor(1, 1), QColor(0, 255, 0));
    }

    void BackgroundLeavesTheLastRowAndColumn()
    {
        TorvaneImage image;
        image.SetBackgroundColor(RgbColor(10, 20, 30));
        const QImage picture = Render(image);
        QCOMPARE(picture.pixelColor(0, 0), QColor(10, 20, 30));
        // The 16 x 16 control is filled from 0 to 14 in both directions, while column 15 and row
        // 15 keep the parent's green.
        QCOMPARE(picture.pixelColor(14, 14), QColor(10, 20, 30));
        QCOMPARE(picture.pixelColor(15, 3), QColor(0, 255, 0));
        QCOMPARE(picture.pixelColor(3, 15), QColor(0, 255, 0));
    }
};

QTEST_MAIN(TorvaneImageTest)
#include "orvaneImagesTest.moc"
