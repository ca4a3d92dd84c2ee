/*
 * Presents a list of schedules and their next dates as a read-only table. setSchedules() replaces
 * all rows at once within a model reset, and data() builds each cell on request from the stored
 * entry, leaving the wording of amount, repetition and state to ScheduleTexts. Nothing is loaded
 * or computed from the database here, so the table shows the state at the last setSchedules()
 * call.
 */
#include "core/schedule/ScheduleListModel.h"

#include "core/schedule/ScheduleTexts.h"
#include "core/text/TextFormats.h"

ScheduleListModel::ScheduleListModel(QObject* parent) : QAbstractTableModel(parent) {}

void ScheduleListModel::setSchedules(const QList<ScheduleStore::ListedSchedule>& schedules) {
    beginResetModel();
    m_rows = schedules;
    endResetModel();
}

// Row numbers hold only until the next setSchedules(); looking the row up by id finds the same
// schedule again after a reload.
int ScheduleListModel::rowOf(qint64 scheduleId) const {
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows.at(row).schedule.id == scheduleId) {
            return row;
        }
    }
    return -1;
}

int ScheduleListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ScheduleListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ScheduleListModel::data(const QModelIndex& index, int role) const {
    // Every role but the display role gets an empty value.
    if (!index.isValid() || index.row() >= m_rows.size() || role != Qt::DisplayRole) {
        return {};
    }
    const ScheduleStore::ListedSchedule& entry = m_rows.at(index.row());
    const Schedule& s = entry.schedule;
    switch (index.column()) {
        case CategoryColumn:
            return s.record.category;
        case AmountColumn:
            return ScheduleTexts::amount(s.record) +
                   (s.confirmAmount ? QStringLiteral("（每次确认）") : QString());
        case RepetitionColumn:
            return ScheduleTexts::repetition(s.recurrence);
        case NextColumn:
            // An invalid next date means that the series has no open date left, and the cell stays
            // empty.
            return entry.next.isValid() ? dateText(entry.next) : QString();
        case StateColumn:
            return ScheduleTexts::state(s, entry.next);
        case AccountColumn:
            return s.record.account;
        case RemarkColumn:
            return s.record.remark;
    }
    return {};
}

QVariant ScheduleListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    // One title per Column value, in the enum's order; a new column needs its title at the same
    // position.
    static const char16_t* const kTitles[] = {u"收支类别", u"金额",     u"重复", u"下次日期",
                                              u"状态",     u"收支账户", u"备注"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf16(kTitles[section])
                                                 : QVariant();
}
