/*
 * Tests for TPasswordView, a tree view that shows password records with a text column, a bits
 * column and a painted quality column. A fixture subscribes the view's ListChanged to a
 * TPasswordList, so adding, deleting or clearing records is the only thing that drives the rows.
 * Notices can be batched and applied later, when the event loop turns; Settled reports when
 * nothing is pending, and the tests wait on it before checking layout. The painting tests grab the
 * viewport into an image and compare single pixels against the four colours set by the fixture.
 */
#include <memory>

#include <QApplication>
#include <QHeaderView>
#include <QImage>

#include <QtTest>

#include "app/unitPasswordView.h"
#include "app/unitSkin.h"
#include "model/unitPassword.h"

using namespace kestrix;

namespace {

// Row and bar colours the fixture installs; the pixel checks expect these exact values, so
// changing one changes what the painting tests expect.
const TColor kBase = RgbColor(255, 255, 255);
const TColor kShaded = RgbColor(240, 240, 240);
const TColor kFill = RgbColor(101, 147, 207);
const TColor kOutline = RgbColor(61, 107, 167);

// A view fed by its list the way the window feeds it.
struct TFixture
{
    TFixture()
    {
        // The width leaves room for all three columns (430 + 40 + 100 = 570 pixels), so every x
        // that is checked later lies inside the viewport.
        View.resize(597, 287);
        View.SetRowColors(kBase, kShaded);
        View.SetBarColors(kFill, kOutline);
        View.ApplySkin(TSkinManager());
        // The view's answer to each notice is passed back to the list as the subscriber's result.
        List.Subscribe(&View, [this](TNamedObject* record, std::int32_t code) {
            return View.ListChanged(record, code);
        });
    }

    void Add(const char* password, int bits, int quality)
    {
        AddPassword(&List, password, bits, quality);
    }

    // Showing the view first gives it a laid-out size; grabbing only the viewport leaves out the
    // header, so y = 0 is the top of the first row.
    [[nodiscard]] QImage Picture()
    {
        View.show();
        return View.viewport()->grab().toImage();
    }

    TPasswordView View;
    TPasswordList List;
};

// Converts the grabbed pixel back to TColor so it can be compared directly with the colour
// constants.
[[nodiscard]] TColor Pixel(const QImage& image, int x, int y)
{
    return FromQColor(image.pixelColor(x, y));
}

}  // namespace

class TPasswordViewTest : public QObject
{
    Q_OBJECT

private slots:
    // Uses a bare view with no list, so only what the constructor sets up is checked.
    void ColumnsAndHeader()
    {
        TPasswordView view;
        QCOMPARE(view.objectName(), QStringLiteral("vtPasswords"));
        QCOMPARE(view.header()->height(), 22);
        const int widths[] = {430, 40, 100};
        const char* captions[] = {"Password", "Bits", "Quality"};
        for (int column = 0; column < 3; ++column) {
            QCOMPARE(view.header()->sectionSize(column), widths[column]);
            QCOMPARE(view.model()->headerData(column, Qt::Horizontal).toString(),
                     QString::fromLatin1(captions[column]));
        }
        QVERIFY(!view.header()->sectionsMovable());
        QVERIFY(!view.header()->sectionsClickable());
        QCOMPARE(view.header()->sectionResizeMode(0), QHeaderView::Fixed);
        QCOMPARE(view.selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(view.selectionBehavior(), QAbstractItemView::SelectRows);
    }

    void RowsFollowTheList()
    {
        TFixture f;
        for (int i = 0; i < 10; ++i) {
            // Bits run from -3 to 6 and quality from 0 to 90, so row 0 shows a negative bit count.
            f.Add(QByteArray::number(i).prepend("pw").constData(), i - 3, i * 10);
        }
        QCOMPARE(f.View.RowCount(), 10);
        // Each added record becomes the single selected and current row, so after ten adds the
        // last one is selected.
        QCOMPARE(f.View.SelectedCount(), 1);
        auto* last = static_cast<TPassword*>(f.List.GetItem(9));
        QCOMPARE(f.View.FirstSelectedPassword(), last);
        QCOMPARE(f.View.currentIndex().row(), 9);

        const QAbstractItemModel& model = *f.View.model();
        QCOMPARE(model.index(9, 0).data().toString(), QStringLiteral("pw9"));
        QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("-3"));
        QCOMPARE(model.index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>() &
                     Qt::AlignHorizontal_Mask,
                 Qt::AlignRight);
        // The quality column has no display text; it is only painted as a bar.
        QVERIFY(!model.index(0, 2).data().isValid());

        f.List.Delete(4);  // "Removing" finds the row by the record's Tag
        QCOMPARE(f.View.RowCount(), 9);
        // After deleting index 4, "pw5" moves up into row 4.
        QCOMPARE(model.index(4, 0).data().toString(), QStringLiteral("pw5"));
        QCOMPARE(f.View.RowRecords().size(), std::size_t{9});
        QCOMPARE(f.View.RowRecords().back(), last);

        f.List.Clear();
        QCOMPARE(f.View.RowCount(), 0);
        // Clearing the list also leaves no selected record.
        QVERIFY(f.View.FirstSelectedRecord() == nullptr);
    }

    void NewRowsStayInView()
    {
        TFixture f;
        f.View.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.View));
        // One hundred rows are more than the viewport can show, so keeping the newest row visible
        // forces the view to scroll.
        for (int i = 0; i < 100; ++i) {
            f.Add("password", 40, 50);
        }
        QTRY_VERIFY(f.View.Settled());
        const QRect last = f.View.visualRect(f.View.model()->index(99, 0));
        QVERIFY(f.View.viewport()->rect().contains(last));
        // A negative offset means the content has been scrolled up past the top row.
        QVERIFY(f.View.OffsetY() < 0);
        f.View.SetOffsetY(0);
        QCOMPARE(f.View.OffsetY(), 0);
        f.View.SetOffsetY(1);  // clamped to the top
        QCOMPARE(f.View.OffsetY(), 0);
        // Three rows' height scrolled puts row 3 at the top edge of the viewport.
        f.View.SetOffsetY(-3 * f.View.DefaultNodeHeight());
        QCOMPARE(f.View.visualRect(f.View.model()->index(3, 0)).top(), 0);
    }

    void BatchedNoticesEndWithTheNewestRowShown()
    {
        TFixture f;
        f.View.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.View));
        // Notices faster than the loop turns, then one more burst after it turned.
        for (int burst : {500, 3}) {
            const int first = f.List.Count();
            for (int i = first; i < first + burst; ++i) {
                // i % 101 keeps quality within 0 to 100.
                f.Add(QByteArray::number(i).prepend("pw").constData(), i, i % 101);
            }
            // Until applied, the window's questions are answered as if it had been.
            QCOMPARE(f.View.SelectedCount(), 1);
            QCOMPARE(f.View.FirstSelectedRecord(), f.List.GetItem(f.List.Count() - 1));
            QTRY_VERIFY(f.View.Settled());

            const int rows = f.List.Count();
            const QAbstractItemModel& model = *f.View.model();
            QCOMPARE(model.rowCount(), rows);
            for (const int row : {0, rows / 2, rows - 1}) {
                QCOMPARE(model.index(row, 0).data().toString(), QStringLiteral("pw%1").arg(row));
                QCOMPARE(model.index(row, 1).data().toString(), QString::number(row));
                QCOMPARE(f.View.Model().RecordAt(row), f.List.GetItem(row));
            }
            const QModelIndex newest = model.index(rows - 1, 0);
            QCOMPARE(f.View.currentIndex(), newest);
            QCOMPARE(f.View.selectionModel()->selectedRows(), QModelIndexList{newest});
            const QSize viewport = f.View.viewport()->size();
            const QRect shown = f.View.visualRect(newest);
            QVERIFY(QRect(QPoint(), viewport).contains(shown));
            // The newest row is scrolled so its bottom sits on the viewport's last pixel line.
            QCOMPARE(shown.bottom(), viewport.height() - 1);
            // What settled stays when the toolkit's queued work (the scroll bar appearing) runs.
            QCoreApplication::sendPostedEvents();
            QCOMPARE(f.View.viewport()->size(), viewport);
            QCOMPARE(f.View.visualRect(newest), shown);
        }
        QCOMPARE(f.View.RowCount(), 503);
    }

    void ChangesBeforeTheLoopTurnsComeAfterTheNotices()
    {
        TFixture f;
        f.View.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.View));
        for (int i = 0; i < 50; ++i) {
            f.Add("a", 1, 1);
        }
        // A selection made by code applies the rows first, then wins over them.
        f.View.setCurrentIndex(f.View.model()->index(2, 0));
        // No waiting is needed: setting the current index applies the pending rows at once.
        QVERIFY(f.View.Settled());
        QCOMPARE(f.View.FirstSelectedRecord(), f.List.GetItem(2));
        f.View.clearSelection();

        // Rows removed or cleared while pending are never shown.
        int announced = 0;
        // Counts every row the model announces, to prove that rows removed while pending were
        // never inserted.
        connect(f.View.model(), &QAbstractItemModel::rowsInserted,
                [&announced](const QModelIndex&, int first, int last) {
                    announced += last - first + 1;
                });
        f.Add("b", 2, 2);
        f.Add("c", 3, 3);
        // Index 50 is "b", the first record added after the fifty "a" rows, so "c" ends up in row
        // 50.
        f.List.Delete(50);
        QCOMPARE(f.View.RowCount(), 51);
        QCOMPARE(f.View.model()->index(50, 0).data().toString(), QStringLiteral("c"));
        QCOMPARE(f.View.currentIndex().row(), 50);
        // "d" is added and then cleared away before the loop turns, so it is never announced.
        f.Add("d", 4, 4);
        f.List.Clear();
        QCOMPARE(f.View.model()->rowCount(), 0);
        QCOMPARE(f.View.SelectedCount(), 0);
        QVERIFY(f.View.Settled());

        // A click acts on the rows the user was shown, then the newest rows follow.
        for (int i = 0; i < 3; ++i) {
            f.Add("e", 5, 5);
        }
        QTRY_VERIFY(f.View.Settled());
        // "b" and "c" together before the removal, then the three "e" once the loop turned;
        // never "d".
        QCOMPARE(announced, 5);
        // "f" is still pending when the click lands; the click first acts on row 0 and then the
        // pending row is applied, giving four rows.
        f.Add("f", 6, 6);
        QTest::mouseClick(f.View.viewport(), Qt::LeftButton, {},
                          f.View.visualRect(f.View.model()->index(0, 0)).center());
        QCOMPARE(f.View.FirstSelectedRecord(), f.List.GetItem(0));
        QCOMPARE(f.View.RowCount(), 4);
    }

    // Quality sets the bar width in pixels within the 100-pixel column, and the bar is one pixel
    // less high than the row.
    void QualityBarIsPaintedExactly()
    {
        TFixture f;
        f.Add("a", 20, 37);
        f.Add("b", 52, 100);
        f.Add("c", 0, 0);
        f.Add("d", 1, 1);
        // Clearing the selection keeps the selection colour from covering the cells that are
        // checked.
        f.View.clearSelection();
        const QImage image = f.Picture();
        const int height = f.View.DefaultNodeHeight();
        const QRect cell = f.View.visualRect(f.View.model()->index(0, 2));
        QCOMPARE(cell.height(), height);
        const int left = cell.left();

        // Row 0, quality 37: outline round a filled interior, 37 wide, height - 1 high.
        QCOMPARE(Pixel(image, left, 0), kOutline);
        // With quality 37 the outline spans x = left to left + 36, which is 37 pixels, and left +
        // 37 is background again.
        QCOMPARE(Pixel(image, left + 36, 0), kOutline);
        QCOMPARE(Pixel(image, left + 36, height - 2), kOutline);
        QCOMPARE(Pixel(image, left, height - 2), kOutline);
        QCOMPARE(Pixel(image, left + 1, 1), kFill);
        QCOMPARE(Pixel(image, left + 35, height - 3), kFill);
        QCOMPARE(Pixel(image, left + 37, 0), kBase);
        QCOMPARE(Pixel(image, left + 10, height - 1), kBase);  // one pixel less high
        QCOMPARE(Pixel(image, left + 99, 5), kBase);

        // Row 1, quality 100: the whole column, on the shaded colour.
        const int top1 = height;
        // Quality 100 fills the whole column, so the outline reaches left + 99; row 1 has the
        // shaded background.
        QCOMPARE(Pixel(image, left + 99, top1), kOutline);
        QCOMPARE(Pixel(image, left + 98, top1 + 1), kFill);
        QCOMPARE(Pixel(image, left + 50, top1 + height - 1), kShaded);

        // Row 2, quality 0: no bar at all.
        for (int x = left; x < left + 100; x += 9) {
            QCOMPARE(Pixel(image, x, 2 * height + 4), kBase);
        }
        // Row 3, quality 1: a single column of outline.
        QCOMPARE(Pixel(image, left, 3 * height + 4), kOutline);
        QCOMPARE(Pixel(image, left + 1, 3 * height + 4), kShaded);
    }

    void RowsAlternateFromTheBaseColour()
    {
        TFixture f;
        for (int i = 0; i < 4; ++i) {
            // Empty records give rows with no text and no bar, so only the background is left to
            // check.
            f.Add("", 0, 0);
        }
        f.View.clearSelection();
        const QImage image = f.Picture();
        const int height = f.View.DefaultNodeHeight();
        const TColor expected[] = {kBase, kShaded, kBase, kShaded};
        for (int row = 0; row < 4; ++row) {
            // One x position in the password column, one in bits and two in quality, so the
            // background is the same across all columns.
            for (const int x : {1, 300, 440, 520}) {
                QCOMPARE(Pixel(image, x, row * height + height / 2), expected[row]);
            }
        }
    }

    void AnyMouseButtonSelectsTheRow()
    {
        TFixture f;
        for (int i = 0; i < 3; ++i) {
            f.Add("", 0, 0);
        }
        f.View.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.View));
        const struct
        {
            Qt::MouseButton Button;
            int Row;
        } cases[] = {{Qt::RightButton, 0}, {Qt::MiddleButton, 1}, {Qt::LeftButton, 2}};
        for (const auto& c : cases) {
            const QPoint at = f.View.visualRect(f.View.model()->index(c.Row, 0)).center();
            QTest::mouseClick(f.View.viewport(), c.Button, {}, at);
            QCOMPARE(f.View.SelectedCount(), 1);
            QCOMPARE(f.View.FirstSelectedRecord(), f.List.GetItem(c.Row));
        }
    }

    void SelectionShowsOnlyWithFocus()
    {
        TFixture f;
        f.Add("", 0, 0);
        f.Add("", 0, 0);  // row 1 is selected
        QWidget other;
        other.setFocusPolicy(Qt::StrongFocus);
        // One and a half row heights is the vertical middle of row 1.
        const int middle = f.View.DefaultNodeHeight() * 3 / 2;

        QImage image = f.Picture();
        // Without focus the selected row is painted in its plain row colour.
        QCOMPARE(Pixel(image, 1, middle), kShaded);

        f.View.setFocus();
        QApplication::setActiveWindow(&f.View);
        QTRY_VERIFY(f.View.hasFocus());
        // The view is already shown, so grabbing the viewport again captures the repaint after
        // focus changed.
        image = f.View.viewport()->grab().toImage();
        QCOMPARE(Pixel(image, 1, middle), ColorToRgb(f.View.FocusedSelectionColor()));
        // The quality column always shows the row colour.
        QCOMPARE(Pixel(image, 430 + 40 + 50, middle), kShaded);
    }
};

// Creates the QApplication the widgets need and runs each private slot as a test.
QTEST_MAIN(TPasswordViewTest)
#include "unitPasswordViewTest.moc"
