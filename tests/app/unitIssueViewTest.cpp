/*
 * Checks the findings view that shows an issue list. Each test subscribes the view to the list's
 * change notices through ListChanged, adds records with AddIssue, and then checks the rows,
 * pictures, current row, scrolling and painted colours the view gives. The subscription comes
 * before the first record, because the view learns of rows only from these notices. Pictures are
 * compared against the same small image list the view was built with.
 */
#include <string>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>

#include <QtTest>

#include "app/unitImageLists.h"
#include "app/unitIssueView.h"
#include "model/unitIssue.h"

using namespace kestrix;

class TIssueViewTest : public QObject
{
    Q_OBJECT

private slots:
    void RowsShowTextAndIconByKind()
    {
        TIssueView view(&ilSmall());
        TIssueList issues;
        // Every change to the list reaches the view only through this forwarder. It is set up
        // before any record is added, so each of the five rows below is announced to the view.
        issues.Subscribe(&view, [&view](TNamedObject* record, std::int32_t code) {
            return view.ListChanged(record, code);
        });
        AddIssue(&issues, kIssueStrength, "Password strength: 45 bits.");
        AddIssue(&issues, kIssueVerdict, "Should protect you against patient script kiddies.");
        AddIssue(&issues, kIssueSuggestion, "Add digits.");
        AddIssue(&issues, kIssueWarning, "Contains a dictionary word.");
        // Kind 9 matches none of the named kinds. Row 4 below therefore expects no picture at all,
        // marked -1 in the table.
        AddIssue(&issues, 9, "Unknown kind.");

        // The single column is shown without a header, at the fixed width of 593 pixels.
        QVERIFY(view.isHeaderHidden());
        QCOMPARE(view.header()->sectionSize(0), 593);
        QCOMPARE(view.RowCount(), 5);
        // The newest record becomes the current row: of the five added, index 4.
        QCOMPARE(view.currentIndex().row(), 4);
        const QAbstractItemModel& model = *view.model();
        QCOMPARE(model.index(1, 0).data().toString(),
                 QStringLiteral("Should protect you against patient script kiddies."));

        // -1 marks a row that must have no decoration at all, not even an empty icon.
        const int expectedIcons[] = {kSmallLock, kSmallChat, kSmallInfo, kSmallWarning, -1};
        for (int row = 0; row < 5; ++row) {
            const QVariant icon = model.index(row, 0).data(Qt::DecorationRole);
            if (expectedIcons[row] < 0) {
                // An invalid variant, not a null icon, is what a row without a picture must
                // return.
                QVERIFY(!icon.isValid());
                continue;
            }
            // Both sides are made into images at 16 pixels, so the comparison is pixel for pixel
            // rather than by icon identity.
            QCOMPARE(icon.value<QIcon>().pixmap(16).toImage(),
                     ilSmall().Picture(expectedIcons[row]).toImage());
        }

        // Clearing the list must also reach the view through the subscription and empty it.
        issues.Clear();
        QCOMPARE(view.RowCount(), 0);
    }

    void SixteenThousandFindingsShowWhenTheLoopTurns()
    {
        TIssueView view(&ilSmall());
        // A fixed size gives a known viewport, so the last row has to be scrolled to.
        view.resize(597, 287);
        TIssueList issues;
        issues.Subscribe(&view, [&view](TNamedObject* record, std::int32_t code) {
            return view.ListChanged(record, code);
        });
        view.show();
        // The view is exposed before the adds, so the 16000 inserts happen while the view is shown
        // and able to paint.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        constexpr int kRows = 16000;
        // Even rows are warnings and odd rows suggestions, and each row's text is its own number.
        for (int row = 0; row < kRows; ++row) {
            AddIssue(&issues, row % 2 == 0 ? kIssueWarning : kIssueSuggestion, std::to_string(row));
        }
        // The adds arrive faster than the view repaints. QTRY_VERIFY lets the event loop run until
        // the view reports it has caught up.
        QTRY_VERIFY(view.Settled());
        const QAbstractItemModel& model = *view.model();
        QCOMPARE(model.rowCount(), kRows);
        // The first two, a middle and the last row check that order and text survived the volume.
        for (const int row : {0, 1, 7999, kRows - 1}) {
            QCOMPARE(model.index(row, 0).data().toString(), QString::number(row));
        }
        const QModelIndex newest = model.index(kRows - 1, 0);
        QCOMPARE(view.currentIndex(), newest);
        // Only the newest row is selected, not every row it passed through.
        QCOMPARE(view.selectionModel()->selectedRows(), QModelIndexList{newest});
        // Settled is final: the toolkit's queued work (the scroll bar appearing) changes nothing.
        const QSize viewport = view.viewport()->size();
        const QRect shown = view.visualRect(newest);
        // Delivers the queued events, such as the scroll bar appearing. The two comparisons after
        // it then show that the geometry read earlier was already final.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(view.viewport()->size(), viewport);
        QCOMPARE(view.visualRect(newest), shown);
        QVERIFY(view.verticalScrollBar()->isVisible());
        // Top to bottom in view, not a pixel short. The column keeps its fixed width, wider than
        // the viewport beside the scroll bar, so only the row's start is inside on the right.
        QCOMPARE(shown.left(), 0);
        // The row ends on the viewport's last pixel. For example, a viewport 250 pixels high puts
        // the row's bottom at 249.
        QCOMPARE(shown.bottom(), viewport.height() - 1);
        QCOMPARE(shown.height(), view.DefaultNodeHeight());
    }

    void RowsAlternateAndTheUnfocusedSelectionShows()
    {
        TIssueView view(&ilSmall());
        view.resize(597, 287);
        // The two shades are distinct, so one grabbed pixel tells which row colour was drawn.
        view.SetRowColors(RgbColor(250, 250, 250), RgbColor(235, 235, 235));
        TIssueList issues;
        issues.Subscribe(&view, [&view](TNamedObject* record, std::int32_t code) {
            return view.ListChanged(record, code);
        });
        for (int i = 0; i < 3; ++i) {
            AddIssue(&issues, kIssueSuggestion, "x");
        }
        view.show();
        // grab paints the viewport itself, so no exposure wait is needed before reading pixels.
        const QImage image = view.viewport()->grab().toImage();
        const int height = view.DefaultNodeHeight();
        // x=500 lies inside the column, and half a row down samples the middle of row 0. Row 1 one
        // row lower shows the shaded colour, and row 2 the selection.
        QCOMPARE(FromQColor(image.pixelColor(500, height / 2)), RgbColor(250, 250, 250));
        QCOMPARE(FromQColor(image.pixelColor(500, height + height / 2)), RgbColor(235, 235, 235));
        // The last row is selected; without the focus it shows the unfocused colour.
        QCOMPARE(FromQColor(image.pixelColor(500, 2 * height + height / 2)),
                 ColorToRgb(view.UnfocusedSelectionColor()));
    }
};

QTEST_MAIN(TIssueViewTest)
#include "unitIssueViewTest.moc"
