#pragma once

#include <QDate>

#include "core/records/RecordBatch.h"
#include "core/schedule/Recurrence.h"

// A scheduled record of a ledger account: the record it posts on each date of its series
// (category, an income or an expense amount, money account, handler, remark), the series, and
// whether the amount is confirmed at each date (variable amounts such as utilities).
struct Schedule {
    qint64 id = 0;
    EntryRow record;  // income or expense holds the amount, the other stays empty
    Recurrence recurrence;
    bool confirmAmount = false;  // 金额每次确认
    bool paused = false;
    QDate pausedOn;  // the day it was paused; invalid while it runs
};

// One date of a schedule that is due and not posted, with the record it would post (the amount
// may be changed before posting).
struct DueOccurrence {
    qint64 scheduleId = 0;
    QDate date;
    EntryRow record;
    bool confirmAmount = false;
};
