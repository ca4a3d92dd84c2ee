#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QStyledItemDelegate>

class QComboBox;

// A delegate that edits the columns given a choice list with an editable drop-down of that list
// (typed text is kept, never added to the list) and the other columns as QStyledItemDelegate
// does. The drop-down opens on the cell's text and writes its text back. Choices given while a
// drop-down of their column is open reach it at once, keeping what the user is typing. A derived
// delegate adds what its grid needs by overriding and calling these.
class ComboDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The items of a column's drop-down; an editor open in that column gets them at once.
    void setChoices(int column, const QStringList& items);
    QStringList choices(int column) const { return m_choices.value(column); }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

private:
    QHash<int, QStringList> m_choices;
    // The drop-downs made, to hand later choices to those still open.
    mutable QList<QPointer<QComboBox>> m_combos;
};
