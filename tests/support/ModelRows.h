#pragma once

#include <QList>
#include <QString>

#include <tuple>

#include "core/recordlist/RecordListModel.h"

// Appends records of (time, income, expense) with ids from 1, category 餐饮 and account 现金.
inline void fillModel(RecordListModel& model,
                      const QList<std::tuple<const char*, double, double>>& rows) {
    qint64 id = 1;
    for (const auto& [time, income, expense] : rows) {
        model.appendRecord(id++, QString::fromLatin1(time), QStringLiteral("餐饮"), income, expense,
                           QStringLiteral("现金"), QString(), QString());
    }
}
