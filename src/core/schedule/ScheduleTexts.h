#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include "core/schedule/Schedule.h"

// The texts the schedule windows show, and the time to the next midnight at which the due list
// is proposed again.
namespace ScheduleTexts {

// "每天", "每3天", "每周（星期五）", "每2周（星期一）", "每月31日", "每3个月（31日）",
// "每年2月29日", "每2年（12月25日）".
QString repetition(const Recurrence& recurrence);
// "收入 8000" or "支出 3000".
QString amount(const EntryRow& record);
// "已暂停", "已结束" (no date left) or "进行中".
QString state(const Schedule& schedule, const QDate& next);
// "有 3 笔周期记账到期".
QString dueHeading(int count);
// "星期一" … "星期日" for 1 … 7.
QString weekdayName(int weekday);

// Milliseconds from now to the next local midnight (at least 1).
qint64 msecsToNextMidnight(const QDateTime& now);

}  // namespace ScheduleTexts
