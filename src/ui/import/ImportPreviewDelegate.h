#pragma once

#include <QHash>
#include <QStringList>
#include <QStyledItemDelegate>

// The cells of the import preview: the rows the import passes over by default are greyed, the
// status badge is coloured by its kind, and 收支类别 and 收支账户 are edited with editable
// drop-downs of the ledger's lists; a click anywhere in a tick cell ticks or unticks the row.
class ImportPreviewDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The items of a column's drop-down.
    void setChoices(int column, const QStringList& items) { m_choices.insert(column, items); }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

    // The tick column toggles by a left click anywhere in its cell, not only on the box.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    QHash<int, QStringList> m_choices;
};
