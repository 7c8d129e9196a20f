#pragma once

#include <memory>

#include <QObject>
#include <QPointer>

class QAction;
class QMenu;
class QPoint;
class QWidget;

namespace kestrix {

// pmEditors: the one context menu of the window's text-entry fields (line edits, plain-text
// memos and spin fields). Each opening enables the commands that make sense for the field it
// opened on; the commands act on that field.
class TEditorMenu final : public QObject
{
    Q_OBJECT

public:
    explicit TEditorMenu(QObject* parent = nullptr);
    ~TEditorMenu() override;

    // Opens the menu on a right click in editor from now on.
    void Attach(QWidget* editor);
    // Sets the items from target and shows the menu at a screen point.
    void Popup(QWidget* target, const QPoint& globalPosition);
    // Sets the items' states from target; the commands act on it until the next opening.
    void pmEditorsPopup(QWidget* target);
    [[nodiscard]] QWidget* Target() const { return FTarget; }

    void mnEditUndoClick();
    void mnEditCutClick();
    void mnEditCopyClick();
    void mnEditPasteClick();
    void mnEditDeleteClick();
    void mnEditSelectAllClick();

    [[nodiscard]] QMenu* Menu() const { return pmEditors.get(); }

    QAction* mnEditUndo;
    QAction* mnEditorsSeparator1;
    QAction* mnEditCut;
    QAction* mnEditCopy;
    QAction* mnEditPaste;
    QAction* mnEditDelete;
    QAction* mnEditorsSeparator2;
    QAction* mnEditSelectAll;

private:
    std::unique_ptr<QMenu> pmEditors;  // a top-level pop-up: no widget parent owns it
    QPointer<QWidget> FTarget;
};

}  // namespace kestrix
