#pragma once

#include <QAbstractTableModel>
#include <QList>

#include "core/schedule/ScheduleStore.h"

// The schedules of the account as the window "周期记账" lists them, with their next date.
class ScheduleListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        CategoryColumn = 0,
        AmountColumn,
        RepetitionColumn,
        NextColumn,
        StateColumn,
        AccountColumn,
        RemarkColumn,
        ColumnCount
    };

    explicit ScheduleListModel(QObject* parent = nullptr);

    void setSchedules(const QList<ScheduleStore::ListedSchedule>& schedules);
    const QList<ScheduleStore::ListedSchedule>& schedules() const { return m_rows; }
    // The row of a schedule id, or -1.
    int rowOf(qint64 scheduleId) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QList<ScheduleStore::ListedSchedule> m_rows;
};
