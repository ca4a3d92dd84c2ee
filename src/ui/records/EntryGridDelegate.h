#pragma once

#include <QHash>
#include <QStringList>
#include <QStyledItemDelegate>

// Editors of the entry grid: an editable drop-down for the columns that have a choice list,
// a plain line edit for the others; every cell centred.
class EntryGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void setChoices(int column, const QStringList& items) { m_choices.insert(column, items); }
    QStringList choices(int column) const { return m_choices.value(column); }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    QHash<int, QStringList> m_choices;
};
