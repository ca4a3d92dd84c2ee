#pragma once

#include <QPointer>

#include "ui/common/ComboDelegate.h"

class QAbstractItemView;

// Editors and keys of an entry grid, typed like a spreadsheet: an editable drop-down for the
// columns that have a choice list (ComboDelegate), a plain line edit for the others; every cell
// centred.
// - Picking an item from a drop-down's list is a finished edit.
// - Typing into a cell replaces its text, in drop-down cells as in text cells.
// - Enter commits the cell and moves to the next cell of the row, after the last one to the
//   first cell of the next row (as Tab does).
// - Delete clears the selected cells when several are selected, or when no cell is being
//   edited; inside a single cell's editor it deletes text as usual.
class EntryGridDelegate : public ComboDelegate {
    Q_OBJECT
public:
    // Becomes the view's delegate and takes its keys.
    explicit EntryGridDelegate(QAbstractItemView* view);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    bool clearSelectedCells(QWidget* openEditor);

    QPointer<QAbstractItemView> m_view;
};
