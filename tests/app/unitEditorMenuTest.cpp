/*
 * Checks the shared edit menu. Opening it on a field sets its target, and its items are enabled
 * for what that field allows: undo, a selection, clipboard text, any text at all. Each command
 * then acts on that target. Attach hooks the menu to a field's right-click, including clicks that
 * reach a child widget of the field. Most tests set the global clipboard, so expected states
 * depend on the order of steps.
 */
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSpinBox>

#include <QtTest>

#include "app/unitEditorMenu.h"

using namespace kestrix;

namespace {

// Enabled states in menu order: Undo, Cut, Copy, Paste, Delete, Select All.
QString States(const TEditorMenu& menu)
{
    // Builds one 1 or 0 per item, so that a whole state can be compared as a single string.
    QString states;
    for (const QAction* item : {menu.mnEditUndo, menu.mnEditCut, menu.mnEditCopy, menu.mnEditPaste,
                                menu.mnEditDelete, menu.mnEditSelectAll}) {
        states += item->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    }
    return states;
}

}  // namespace

class TEditorMenuTest : public QObject
{
    Q_OBJECT

private slots:
    void ItemsInOrder()
    {
        const TEditorMenu menu;
        QStringList captions;
        for (const QAction* item : menu.Menu()->actions()) {
            captions << (item->isSeparator() ? QStringLiteral("-") : item->text());
        }
        QCOMPARE(captions,
                 QStringList({"Undo", "-", "Cut", "Copy", "Paste", "Delete", "-", "Select All"}));
        QVERIFY(!menu.mnEditDelete->icon().isNull());
    }

    void StatesFollowTheFieldItOpensOn()
    {
        TEditorMenu menu;
        QPlainTextEdit memo(QStringLiteral("abcdef\n"));
        QLineEdit password;
        QSpinBox length;
        length.setRange(3, 100);
        length.setValue(8);

        QGuiApplication::clipboard()->clear();
        menu.pmEditorsPopup(&memo);
        // The memo has text but no selection, no undo and an empty clipboard, so only Select All
        // is enabled.
        QCOMPARE(States(menu), QStringLiteral("000001"));
        QVERIFY(menu.mnEditUndo->isVisible());

        QGuiApplication::clipboard()->setText(QStringLiteral("xyz"));
        menu.pmEditorsPopup(&memo);
        // Clipboard text is enough to enable Paste, with no other change.
        QCOMPARE(States(menu), QStringLiteral("000101"));

        menu.pmEditorsPopup(&password);
        // The empty password field has nothing to select, so only Paste stays enabled.
        QCOMPARE(States(menu), QStringLiteral("000100"));
        QCOMPARE(menu.Target(), &password);

        QTest::keyClicks(&password, QStringLiteral("secret"));
        // setSelection takes a start and a length: here 3 characters from position 1.
        password.setSelection(1, 3);
        menu.pmEditorsPopup(&password);
        // Typing gives undo, and a selection enables Cut, Copy and Delete, so all six items are
        // on.
        QCOMPARE(States(menu), QStringLiteral("111111"));

        // Opening on another field recomputes every item for it.
        menu.pmEditorsPopup(&length);
        // The spin box shows 8 with no selection and no undo yet, so only Paste and Select All are
        // enabled.
        QCOMPARE(States(menu), QStringLiteral("000101"));
        length.selectAll();
        menu.pmEditorsPopup(&length);
        // With its text selected, Cut, Copy and Delete join in, and Undo stays off.
        QCOMPARE(States(menu), QStringLiteral("011111"));
        QCOMPARE(menu.Target(), &length);
    }

    void CommandsActOnTheTarget()
    {
        TEditorMenu menu;
        QPlainTextEdit memo(QStringLiteral("abcdef"));
        QGuiApplication::clipboard()->setText(QStringLiteral("clip"));

        QTextCursor cursor = memo.textCursor();
        cursor.setPosition(1);
        cursor.setPosition(3, QTextCursor::KeepAnchor);
        memo.setTextCursor(cursor);
        menu.pmEditorsPopup(&memo);
        // Delete removes the selected bc without touching the clipboard.
        menu.mnEditDelete->trigger();
        QCOMPARE(memo.toPlainText(), QStringLiteral("adef"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("clip"));
        QVERIFY(!memo.document()->isUndoAvailable());  // the removal is not undoable

        menu.mnEditSelectAll->trigger();
        // Select All and then Copy both act on the memo, which is still the target, and put its
        // whole text on the clipboard.
        menu.mnEditCopy->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("adef"));

        QLineEdit edit;
        QTest::keyClicks(&edit, QStringLiteral("hello"));
        edit.setSelection(0, 2);
        menu.pmEditorsPopup(&edit);
        // The selection of 2 from position 0 is he, so cutting leaves llo and puts he on the
        // clipboard.
        menu.mnEditCut->trigger();
        QCOMPARE(edit.text(), QStringLiteral("llo"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("he"));
        menu.mnEditUndo->trigger();
        QCOMPARE(edit.text(), QStringLiteral("hello"));

        edit.setSelection(1, 3);
        QGuiApplication::clipboard()->setText(QStringLiteral("XY"));
        // The selection of 3 from position 1 is ell, and pasting XY over it gives hXYo.
        menu.mnEditPaste->trigger();
        QCOMPARE(edit.text(), QStringLiteral("hXYo"));

        edit.setSelection(0, 1);
        // Deleting the one selected character h leaves XYo and keeps XY on the clipboard.
        menu.mnEditDelete->trigger();
        QCOMPARE(edit.text(), QStringLiteral("XYo"));
        // After Delete the field reports no undo available.
        QVERIFY(!edit.isUndoAvailable());
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("XY"));
    }

    // Pasting into a spin box replaces its selected text and updates its value, here within the
    // range 1 to 1000.
    void PasteIntoASpinFieldIsTyped()
    {
        TEditorMenu menu;
        QSpinBox count;
        count.setRange(1, 1000);
        count.setValue(10);
        count.selectAll();
        QGuiApplication::clipboard()->setText(QStringLiteral("250"));
        menu.pmEditorsPopup(&count);
        menu.mnEditPaste->trigger();
        QCOMPARE(count.text(), QStringLiteral("250"));
        QCOMPARE(count.value(), 250);
    }

    // The two fields sit apart in one window, and each is attached to the same menu.
    void RightClickOpensTheMenuOnThatField()
    {
        TEditorMenu menu;
        QWidget window;
        auto* memo = new QPlainTextEdit(QStringLiteral("abc"), &window);
        auto* length = new QSpinBox(&window);
        length->move(0, 100);
        menu.Attach(memo);
        menu.Attach(length);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // The events go to the inner widgets that really get the click: the memo's viewport and
        // the spin box's line edit.
        for (QWidget* field : {static_cast<QWidget*>(memo->viewport()),
                               static_cast<QWidget*>(length->findChild<QLineEdit*>())}) {
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                    field->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(field, &event);
            // Waits, because the menu may appear only after the event has been handled.
            QTRY_VERIFY(menu.Menu()->isVisible());
            const QWidget* expected =
                field == memo->viewport() ? static_cast<QWidget*>(memo) : length;
            QCOMPARE(menu.Target(), expected);
            menu.Menu()->hide();
        }
    }
};

QTEST_MAIN(TEditorMenuTest)
#include "unitEditorMenuTest.moc"
