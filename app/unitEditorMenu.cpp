/*
 * Builds one shared pop-up menu of editing commands and runs each command on the field the menu
 * last opened on. Attach sends a field's right click to Popup. Popup records the target and sets
 * each item's state, then shows the menu. When an item is triggered, its handler wraps the
 * recorded target in a fresh TEditorAccess and calls the matching operation. TEditorAccess hides
 * whether the field is a line edit (alone or inside a spin box), a plain-text memo or a rich-text
 * edit. The target is kept in a QPointer, so if the field is destroyed the target becomes null and
 * every command does nothing.
 */
#include "app/unitEditorMenu.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "app/unitFonts.h"
#include "app/unitImageLists.h"

namespace kestrix {

namespace {

// The editing operations the menu needs, whichever kind of field it opened on.
class TEditorAccess
{
public:
    // A spin box is reached through its inner line edit. Any other widget is cast to each of the
    // three kinds, and the pointers for kinds it is not stay null. A widget of none of the kinds
    // leaves all three null: Valid is false, Apply does nothing and the queries answer false.
    explicit TEditorAccess(QWidget* editor)
    {
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(editor)) {
            Line = spin->findChild<QLineEdit*>();
        } else {
            Line = qobject_cast<QLineEdit*>(editor);
            Plain = qobject_cast<QPlainTextEdit*>(editor);
            Rich = qobject_cast<QTextEdit*>(editor);
        }
    }

    [[nodiscard]] bool Valid() const
    {
        return Line != nullptr || Plain != nullptr || Rich != nullptr;
    }

    // A line edit keeps its own undo history; for the memos the history belongs to their document.
    [[nodiscard]] bool CanUndo() const
    {
        if (Line != nullptr) {
            return Line->isUndoAvailable();
        }
        const QTextDocument* document = Document();
        return document != nullptr && document->isUndoAvailable();
    }

    [[nodiscard]] bool HasSelection() const
    {
        if (Line != nullptr) {
            return Line->hasSelectedText();
        }
        // With no memo, Cursor returns a null QTextCursor, which reports no selection.
        return Cursor().hasSelection();
    }

    [[nodiscard]] bool HasText() const
    {
        if (Line != nullptr) {
            return !Line->text().isEmpty();
        }
        const QTextDocument* document = Document();
        return document != nullptr && !document->isEmpty();
    }

    void Undo()
    {
        Apply([](auto* editor) { editor->undo(); });
    }

    void Cut()
    {
        Apply([](auto* editor) { editor->cut(); });
    }

    void Copy()
    {
        Apply([](auto* editor) { editor->copy(); });
    }

    void Paste()
    {
        Apply([](auto* editor) { editor->paste(); });
    }

    // Removes the selection as a replacement that leaves nothing to undo, the clipboard as
    // it was.
    void DeleteSelection()
    {
        if (Line != nullptr) {
            if (!Line->hasSelectedText()) {
                return;
            }
            // Removes the selected span from a copy of the text and puts it back. For example,
            // with "abcdef" and "cd" selected, start is 2 and the result is "abef" with the caret
            // at 2.
            const int start = Line->selectionStart();
            QString text = Line->text();
            text.remove(start, static_cast<int>(Line->selectedText().size()));
            Line->setText(text);  // also empties the field's undo history
            Line->setCursorPosition(start);
            return;
        }
        QTextDocument* document = Document();
        if (document == nullptr) {
            return;
        }
        // The cursor is a copy that still carries the selection. It is edited with undo turned
        // off, then handed back so the widget's caret lands where the selection was.
        QTextCursor cursor = Cursor();
        document->setUndoRedoEnabled(false);  // also empties the undo stack
        cursor.removeSelectedText();
        document->setUndoRedoEnabled(true);
        SetCursor(cursor);
    }

    void SelectAll()
    {
        Apply([](auto* editor) { editor->selectAll(); });
    }

private:
    // Runs action on the field, whichever of the three kinds it is.
    template <class TAction>
    void Apply(TAction action)
    {
        // The lambda is generic, so it is compiled once for each field type. Each type must
        // therefore offer the member that the lambda calls.
        if (Line != nullptr) {
            action(Line);
        } else if (Plain != nullptr) {
            action(Plain);
        } else if (Rich != nullptr) {
            action(Rich);
        }
    }

    [[nodiscard]] QTextDocument* Document() const
    {
        if (Plain != nullptr) {
            return Plain->document();
        }
        return Rich != nullptr ? Rich->document() : nullptr;
    }

    [[nodiscard]] QTextCursor Cursor() const
    {
        if (Plain != nullptr) {
            return Plain->textCursor();
        }
        return Rich != nullptr ? Rich->textCursor() : QTextCursor();
    }

    void SetCursor(const QTextCursor& cursor)
    {
        if (Plain != nullptr) {
            Plain->setTextCursor(cursor);
        } else if (Rich != nullptr) {
            Rich->setTextCursor(cursor);
        }
    }

    QLineEdit* Line = nullptr;
    QPlainTextEdit* Plain = nullptr;
    QTextEdit* Rich = nullptr;
};

// The icon is looked up by name in the main image list. The object name lets code find the item by
// name.
[[nodiscard]] QAction* AddItem(QMenu& menu, const QString& name, const QString& caption,
                               const char* icon)
{
    QAction* item = menu.addAction(ilMain().Icon(QString::fromLatin1(icon)), caption);
    item->setObjectName(name);
    return item;
}

[[nodiscard]] QAction* AddSeparator(QMenu& menu, const QString& name)
{
    QAction* separator = menu.addSeparator();
    separator->setObjectName(name);
    return separator;
}

}  // namespace

// The menu has no widget parent, so the unique_ptr owns it and destroys it along with this object.
// The items are added in the order they appear in the menu.
TEditorMenu::TEditorMenu(QObject* parent) : QObject(parent), pmEditors(std::make_unique<QMenu>())
{
    pmEditors->setObjectName(QStringLiteral("pmEditors"));
    pmEditors->setFont(TahomaFont(13));
    QMenu& menu = *pmEditors;
    mnEditUndo = AddItem(menu, QStringLiteral("mnEditUndo"), tr("Undo"), "back_24");
    mnEditorsSeparator1 = AddSeparator(menu, QStringLiteral("mnEditorsSeparator1"));
    mnEditCut = AddItem(menu, QStringLiteral("mnEditCut"), tr("Cut"), "cut_24");
    mnEditCopy = AddItem(menu, QStringLiteral("mnEditCopy"), tr("Copy"), "copy_24");
    mnEditPaste = AddItem(menu, QStringLiteral("mnEditPaste"), tr("Paste"), "paste_24");
    mnEditDelete = AddItem(menu, QStringLiteral("mnEditDelete"), tr("Delete"), "del_24");
    mnEditorsSeparator2 = AddSeparator(menu, QStringLiteral("mnEditorsSeparator2"));
    mnEditSelectAll =
        AddItem(menu, QStringLiteral("mnEditSelectAll"), tr("Select All"), "doc_ok_24");
    connect(mnEditUndo, &QAction::triggered, this, &TEditorMenu::mnEditUndoClick);
    connect(mnEditCut, &QAction::triggered, this, &TEditorMenu::mnEditCutClick);
    connect(mnEditCopy, &QAction::triggered, this, &TEditorMenu::mnEditCopyClick);
    connect(mnEditPaste, &QAction::triggered, this, &TEditorMenu::mnEditPasteClick);
    connect(mnEditDelete, &QAction::triggered, this, &TEditorMenu::mnEditDeleteClick);
    connect(mnEditSelectAll, &QAction::triggered, this, &TEditorMenu::mnEditSelectAllClick);
}

TEditorMenu::~TEditorMenu() = default;

void TEditorMenu::Attach(QWidget* editor)
{
    // A null editor is ignored, so nothing is connected.
    if (editor == nullptr) {
        return;
    }
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(editor)) {
        // The spin field's inner line would offer its own menu; defer to the field.
        if (auto* line = spin->findChild<QLineEdit*>()) {
            line->setContextMenuPolicy(Qt::NoContextMenu);
        }
    }
    editor->setContextMenuPolicy(Qt::CustomContextMenu);
    // The editor is the sender, so this connection ends when the editor is destroyed, and the
    // captured pointer is never used after that.
    connect(editor, &QWidget::customContextMenuRequested, this, [this, editor](const QPoint& at) {
        // A scroll area reports the point in its viewport's coordinates.
        const auto* area = qobject_cast<QAbstractScrollArea*>(editor);
        const QWidget* origin = area != nullptr ? area->viewport() : editor;
        Popup(editor, origin->mapToGlobal(at));
    });
}

void TEditorMenu::Popup(QWidget* target, const QPoint& globalPosition)
{
    // The items are set first, so the menu opens showing the state of this target and not of the
    // previous one.
    pmEditorsPopup(target);
    pmEditors->popup(globalPosition);
}

void TEditorMenu::pmEditorsPopup(QWidget* target)
{
    FTarget = target;
    const TEditorAccess field(target);
    // The target is read once here. Each later command builds a new TEditorAccess, so it acts on
    // the field as it is when the item is clicked.
    const bool selection = field.Valid() && field.HasSelection();
    const QClipboard* clipboard = QGuiApplication::clipboard();
    mnEditUndo->setVisible(true);
    mnEditUndo->setEnabled(field.Valid() && field.CanUndo());
    mnEditCut->setEnabled(selection);
    mnEditCopy->setEnabled(selection);
    // Paste depends only on text being on the clipboard, not on a selection. An empty field with
    // copied text on the clipboard gets Paste enabled and Cut, Copy and Delete disabled.
    mnEditPaste->setEnabled(field.Valid() && clipboard != nullptr && !clipboard->text().isEmpty());
    mnEditDelete->setEnabled(selection);
    // An empty field has nothing to select, so Select All is disabled.
    mnEditSelectAll->setEnabled(field.Valid() && field.HasText());
}

void TEditorMenu::mnEditUndoClick()
{
    TEditorAccess(FTarget).Undo();
}

void TEditorMenu::mnEditCutClick()
{
    TEditorAccess(FTarget).Cut();
}

void TEditorMenu::mnEditCopyClick()
{
    TEditorAccess(FTarget).Copy();
}

void TEditorMenu::mnEditPasteClick()
{
    TEditorAccess(FTarget).Paste();
}

void TEditorMenu::mnEditDeleteClick()
{
    // Delete goes through DeleteSelection rather than Cut, so the clipboard keeps its contents.
    TEditorAccess(FTarget).DeleteSelection();
}

void TEditorMenu::mnEditSelectAllClick()
{
    TEditorAccess(FTarget).SelectAll();
}

}  // namespace kestrix
