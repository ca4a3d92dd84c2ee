#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "LoggedInLedger.h"

// The logged-in ledger as the entry-grid windows see it: five grid rows and a clock that stands
// still until a test moves it.
struct EntryGridLedger : LoggedInLedger {
    QDateTime clock{QDate(2024, 2, 10), QTime(9, 15, 0)};

    EntryGridLedger();

    // The rows of a ledger table in the order they were stored, each as its columns' texts
    // joined by '|'.
    QStringList tableRows(const QString& table, const QStringList& columns);
};
