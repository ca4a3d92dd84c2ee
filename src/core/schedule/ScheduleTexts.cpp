/*
 * Builds the wording for a schedule's rhythm, amount, state and due count, and works out the wait
 * until the next day begins. The functions keep no state and read only their arguments, so they
 * can be called in any order. The rhythm text is joined from small helpers for the interval, the
 * weekday and the month day.
 */
#include "core/schedule/ScheduleTexts.h"

#include <algorithm>

namespace ScheduleTexts {

namespace {

// An interval of 1 drops the number: with 天, 1 gives "每天" and 3 gives "每3天".
QString every(int n, const QString& unit) {
    return n == 1 ? QStringLiteral("每") + unit : QStringLiteral("每") + QString::number(n) + unit;
}

QString monthDay(int month, int day) {
    return QString::number(month) + QStringLiteral("月") + QString::number(day) +
           QStringLiteral("日");
}

}  // namespace

QString weekdayName(int weekday) {
    static const char16_t* const kNames[] = {u"星期一", u"星期二", u"星期三", u"星期四",
                                             u"星期五", u"星期六", u"星期日"};
    // Weekday 5 reads index 4, "星期五"; a number outside 1 to 7 gives an empty string instead of
    // reading past the table.
    return weekday >= 1 && weekday <= 7 ? QString::fromUtf16(kNames[weekday - 1]) : QString();
}

QString repetition(const Recurrence& r) {
    const QString dayText = QString::number(r.dayOfMonth) + QStringLiteral("日");
    switch (r.unit) {
        case Recurrence::Unit::Days:
            return every(r.every, QStringLiteral("天"));
        case Recurrence::Unit::Weeks:
            return every(r.every, QStringLiteral("周")) + QStringLiteral("（") +
                   weekdayName(r.weekday) + QStringLiteral("）");
        case Recurrence::Unit::Months:
            // The single month has its own wording because every() would give "每个月"; the day then
            // follows without brackets.
            return r.every == 1 ? QStringLiteral("每月") + dayText
                                : every(r.every, QStringLiteral("个月")) + QStringLiteral("（") +
                                      dayText + QStringLiteral("）");
        case Recurrence::Unit::Years:
            return r.every == 1 ? QStringLiteral("每年") + monthDay(r.month, r.dayOfMonth)
                                : every(r.every, QStringLiteral("年")) + QStringLiteral("（") +
                                      monthDay(r.month, r.dayOfMonth) + QStringLiteral("）");
    }
    return {};
}

QString amount(const EntryRow& record) {
    // Income wins when both fields are filled; with both empty the text is "支出 0".
    if (!record.income.isEmpty()) {
        return QStringLiteral("收入 ") + record.income;
    }
    return QStringLiteral("支出 ") +
           (record.expense.isEmpty() ? QStringLiteral("0") : record.expense);
}

QString state(const Schedule& schedule, const QDate& next) {
    // Tested before the date, so a paused schedule reads as paused even when next is invalid.
    if (schedule.paused) {
        return QStringLiteral("已暂停");
    }
    return next.isValid() ? QStringLiteral("进行中") : QStringLiteral("已结束");
}

QString dueHeading(int count) {
    return QStringLiteral("有 ") + QString::number(count) + QStringLiteral(" 笔周期记账到期");
}

qint64 msecsToNextMidnight(const QDateTime& now) {
    // The same kind of time as now (local, UTC, an offset), at the start of the next day.
    QDateTime midnight = now;
    midnight.setDate(now.date().addDays(1));
    midnight.setTime(QTime(0, 0));
    // At 23:59:30.000, with no clock change before midnight, this gives 30000; the lower bound
    // keeps the result positive.
    return std::max<qint64>(now.msecsTo(midnight), 1);
}

}  // namespace ScheduleTexts
