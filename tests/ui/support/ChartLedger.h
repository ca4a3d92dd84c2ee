#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "LoggedInLedger.h"

// Account 3 "家庭" with the log on, "now" fixed at 2024-06-20 15:30:00, and the category list of a
// household. fillYear() adds a year of such a household's records (the same each time).
struct ChartLedger : LoggedInLedger {
    ChartLedger();

    static QDateTime fixedNow() { return QDateTime(QDate(2024, 6, 20), QTime(15, 30, 0)); }
    static QStringList categories();

    // One record of account 3 (or another).
    void add(const QString& time, const QString& category, double income, double expense,
             const QString& account = QStringLiteral("现金"), int userId = 3);
    // Records from 2023-07-01 to 2024-06-20: salary, rent, food, transport and the rest.
    void fillYear();
};
