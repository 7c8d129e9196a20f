#include <utility>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QStandardItemModel>
#include <QStyle>
#include <QTreeView>

#include <QtTest>

#include "app/unitFonts.h"
#include "app/unitImageLists.h"
#include "app/unitPasswordView.h"
#include "app/unitWindowStyle.h"

using namespace kestrix;

namespace {

constexpr int kMenuIcon = 24;

// Pixels of dark text on a light background within rect.
int InkCount(const QImage& image, const QRect& rect)
{
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            count += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
        }
    }
    return count;
}

// A menu as the window's are: Tahoma 13, 24-pixel pictures, separators between groups.
void FillMenu(QMenu& menu)
{
    menu.setFont(TahomaFont(13));
    const char* const pictures[] = {"back_24",  nullptr,  "cut_24", "copy_24",
                                    "paste_24", "del_24", nullptr,  "doc_ok_24"};
    for (const char* picture : pictures) {
        if (picture == nullptr) {
            menu.addSeparator();
        } else {
            menu.addAction(ilMain().Icon(QString::fromLatin1(picture)),
                           QString::fromLatin1(picture));
        }
    }
}

}  // namespace

class TWindowStyleTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InstallWindowStyle(); }

    // Each row holds its 24-pixel picture: no picture reaches into the next row, a separator
    // or the menu's border.
    void MenuRowsHoldTheirPictures()
    {
        QMenu menu;
        FillMenu(menu);
        menu.adjustSize();
        const int border = menu.style()->pixelMetric(QStyle::PM_MenuPanelWidth, nullptr, &menu);
        const QRect inside = menu.rect().adjusted(border, border, -border, -border);
        std::vector<QRect> pictures;
        std::vector<QRect> separators;
        for (QAction* action : menu.actions()) {
            const QRect row = menu.actionGeometry(action);
            QVERIFY(inside.contains(row));
            if (action->isSeparator()) {
                separators.push_back(row);
                continue;
            }
            QVERIFY2(row.height() >= kMenuIcon + 4, qPrintable(action->text()));
            // The style centres the picture in the row's height.
            pictures.emplace_back(row.left(), row.top() + (row.height() - kMenuIcon) / 2, kMenuIcon,
                                  kMenuIcon);
            QVERIFY(row.contains(pictures.back()));
        }
        QCOMPARE(pictures.size(), std::size_t{6});
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            for (std::size_t j = i + 1; j < pictures.size(); ++j) {
                QVERIFY(!pictures[i].intersects(pictures[j]));
            }
            for (const QRect& separator : separators) {
                QVERIFY(!pictures[i].intersects(separator));
            }
        }
        // The rows of a menu are equally high, as the form's are.
        QCOMPARE(menu.actionGeometry(menu.actions()[0]).height(),
                 menu.actionGeometry(menu.actions()[7]).height());
    }

    // The default item is drawn in the labels' bold face, whose strokes are heavier; the
    // Tahoma clone's bold is the regular shapes spaced wider, with about as much ink.
    void DefaultMenuItemIsReallyBold()
    {
        const auto inkOfCaption = [](bool asDefault) {
            QMenu menu;
            menu.setFont(TahomaFont(13));
            QAction* check = menu.addAction(ilMain().Icon(QStringLiteral("check_24")),
                                            QStringLiteral("Check Password Strength"));
            menu.addSeparator();
            menu.addAction(ilMain().Icon(QStringLiteral("copy_24")),
                           QStringLiteral("Copy To Clipboard"));
            if (asDefault) {
                menu.setDefaultAction(check);
            }
            menu.adjustSize();
            const QRect row = menu.actionGeometry(check);
            // The row is wide enough for the caption in the face it is drawn in.
            const QFont face = asDefault ? BoldLabelFont(13) : TahomaFont(13);
            [&] {
                QVERIFY(menu.rect().contains(row));
                QVERIFY(row.width() >=
                        kMenuIcon + QFontMetrics(face).horizontalAdvance(check->text()));
            }();
            return InkCount(menu.grab().toImage(), row.adjusted(kMenuIcon + 8, 0, 0, 0));
        };
        const int regular = inkOfCaption(false);
        const int bold = inkOfCaption(true);
        QVERIFY2(bold * 10 >= regular * 13,
                 qPrintable(QStringLiteral("%1 against %2").arg(bold).arg(regular)));
    }

    // The right-aligned "Bits" and the left-aligned "Quality" keep clear of the line between
    // their sections, so that they do not read as one word.
    void HeaderCaptionsKeepClearOfTheirEdges()
    {
        TPasswordView view;
        view.setFont(TahomaFont(13));
        view.resize(597, 287);
        const QImage header = view.header()->grab().toImage();
        const auto inkColumns = [&header](int from, int to) {
            std::pair<int, int> columns{-1, -1};
            for (int x = from; x < to; ++x) {
                for (int y = 4; y < header.height() - 4; ++y) {
                    if (qGray(header.pixel(x, y)) < 110) {
                        columns.first = columns.first < 0 ? x : columns.first;
                        columns.second = x;
                        break;
                    }
                }
            }
            return columns;
        };
        const int divider = 430 + 40;  // where "Quality" starts
        const auto bits = inkColumns(divider - 39, divider - 1);
        const auto quality = inkColumns(divider + 1, divider + 99);
        QVERIFY(bits.first > 0 && quality.first > 0);
        QVERIFY2(bits.second <= divider - 5, qPrintable(QString::number(bits.second)));
        QVERIFY2(quality.first >= divider + 4, qPrintable(QString::number(quality.first)));
    }

    // Beyond the last column the header goes on as an empty section, drawn as the sections
    // are, not as a flat block.
    void HeaderGoesOnPastItsLastColumn()
    {
        QStandardItemModel model(0, 3);
        model.setHorizontalHeaderLabels(
            {QStringLiteral("Password"), QStringLiteral("Bits"), QStringLiteral("Quality")});
        QTreeView view;
        view.setModel(&model);
        view.setFont(TahomaFont(13));
        view.resize(597, 287);
        view.header()->setStretchLastSection(false);
        view.header()->setFixedHeight(22);
        for (const auto& [column, width] : {std::pair{0, 430}, {1, 40}, {2, 100}}) {
            view.header()->resizeSection(column, width);
        }
        const QImage header = view.header()->grab().toImage();
        const int emptyX = 575;    // right of the last column
        const int sectionX = 555;  // in the last column, right of its caption
        for (int y = 0; y < header.height(); ++y) {
            QCOMPARE(header.pixel(emptyX, y), header.pixel(sectionX, y));
        }
    }
};

QTEST_MAIN(TWindowStyleTest)
#include "unitWindowStyleTest.moc"
