// A copy of the program posting the due dates of a ledger's schedules: the core tests kill it at
// random points of its posting, or run two of it at once on one ledger. Arguments: the ledger
// file, the account id, today (YYYY-MM-DD). It reads the due dates once, writes "started", then
// posts them in small batches (each its own transaction, as a user posting the list again and
// again would) and ends with 0 when every batch was committed.

#include <QCoreApplication>
#include <QDate>

#include <cstdio>

#include "core/schedule/ScheduleStore.h"
#include "core/store/Database.h"

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 4) {
        return 2;
    }
    Database ledger;
    if (!ledger.open(args.at(1), false)) {
        return 1;
    }
    const int userId = args.at(2).toInt();
    const QDate today = QDate::fromString(args.at(3), QStringLiteral("yyyy-MM-dd"));
    QList<DueOccurrence> due;
    if (!ScheduleStore::due(ledger, userId, today, due)) {
        return 1;
    }
    std::puts("started");
    std::fflush(stdout);
    constexpr int kBatch = 16;
    for (qsizetype first = 0; first < due.size(); first += kBatch) {
        if (!ScheduleStore::post(ledger, userId, due.mid(first, kBatch)).committed) {
            return 3;
        }
    }
    return 0;
}
