#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include "core/startup/AppContext.h"
#include "core/startup/Startup.h"
#include "core/store/Database.h"
#include "support/TempProgramDir.h"

// A started ledger with this many records of account 1, enough pages that a damaged page in the
// middle lies inside the record table. False when it could not be made.
inline bool fillSampleLedger(const TempProgramDir& program, int records = 4000) {
    AppContext context(program.path());
    if (Startup::run(context, program.executable()) != Startup::Result::Ok) {
        return false;
    }
    Database& db = context.ledgerDb();
    Transaction transaction(db);
    if (!transaction.isActive()) {
        return false;
    }
    for (int i = 0; i < records; ++i) {
        if (!db.execute(
                QStringLiteral("insert into main_brov (addtime, lb, q1, q2, fl, bs, userid, ljr) "
                               "values (?, ?, ?, ?, ?, ?, 1, ?)"),
                {QStringLiteral("2024-%1-%2 08:30:00")
                     .arg(i % 12 + 1, 2, 10, QLatin1Char('0'))
                     .arg(i % 28 + 1, 2, 10, QLatin1Char('0')),
                 QStringLiteral("餐饮%1").arg(i % 17), 0, i * 1.25, QStringLiteral("现金"),
                 QStringLiteral("第%1笔").arg(i), QStringLiteral("小王")})) {
            return false;
        }
    }
    return transaction.commit();
}

// Writes a garbage pattern over four pages in the middle of the ledger file.
inline bool corruptMiddlePages(const TempProgramDir& program) {
    QFile file(program.dataDir() + QStringLiteral("zb.brov"));
    if (!file.open(QIODevice::ReadWrite)) {
        return false;
    }
    const qint64 pages = file.size() / 4096;
    if (pages <= 20) {
        return false;
    }
    QByteArray garbage(4 * 4096, '\0');
    for (int i = 0; i < garbage.size(); ++i) {
        garbage[i] = static_cast<char>((i * 31 + 7) & 0xff);
    }
    return file.seek(pages / 2 * 4096) && file.write(garbage) == garbage.size();
}
