#pragma once

#include <QAbstractTableModel>
#include <QList>

#include "core/schedule/Schedule.h"

// The due list: one row per due date, ticked to be posted unless its amount is to be confirmed
// (金额每次确认). The amount cell (收入 or 支出, whichever the schedule uses) is editable: an
// arithmetic expression is worked out, anything that is not an amount is refused and the cell
// keeps its value. Changing the amount of a row ticks it: the user has confirmed it. An amount
// still to be confirmed shows "（请确认）" after it until its row is ticked.
class DueListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        DateColumn = 0,  // with the tick
        CategoryColumn,
        IncomeColumn,
        ExpenseColumn,
        AccountColumn,
        HandlerColumn,
        RemarkColumn,
        ColumnCount
    };
    enum Role {
        ConfirmRole = Qt::UserRole + 1,  // bool: the amount is confirmed at each date
    };

    explicit DueListModel(QObject* parent = nullptr);

    void setOccurrences(const QList<DueOccurrence>& occurrences);
    const QList<DueOccurrence>& occurrences() const { return m_rows; }
    bool isTicked(int row) const { return m_ticked.value(row); }
    // The ticked rows as they would be posted (edited amounts included).
    QList<DueOccurrence> tickedOccurrences() const;
    int tickedCount() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

signals:
    void tickedChanged();

private:
    // The amount column the row's schedule uses.
    static int amountColumn(const DueOccurrence& occurrence);

    QList<DueOccurrence> m_rows;
    QList<bool> m_ticked;
};
