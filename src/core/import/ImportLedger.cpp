#include "core/import/ImportLedger.h"

#include <QHash>
#include <QMutexLocker>
#include <QSet>

#include <cmath>

#include "core/import/BillMapper.h"
#include "core/oplog/OperationLog.h"
#include "core/startup/AppContext.h"
#include "core/store/Database.h"
#include "core/text/TextFormats.h"

namespace ImportLedger {

namespace {

constexpr double kCentsPerYuan = 100;
// The log's details column holds 100 characters; a long file name is cut to leave room for the
// count.
constexpr int kLogFileNameChars = 60;

const QString kCreateTable = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS import_brov (id INTEGER PRIMARY KEY, userid INT, importid INT, "
    "addtime DATETIME, filename TEXT, billkey VARCHAR(120), recordid INT, fingerprint TEXT)");
const QString kCreateKeyIndex =
    QStringLiteral("CREATE INDEX IF NOT EXISTS import_key ON import_brov (userid, billkey)");
const QString kCreateImportIndex =
    QStringLiteral("CREATE INDEX IF NOT EXISTS import_id ON import_brov (userid, importid)");

// A record's stored values as one text: what an import stored, compared later with what the
// record holds, to tell whether the user changed it.
QString fingerprint(const QString& time, const QString& category, double income, double expense,
                    const QString& account, const QString& remark, const QString& handler) {
    return QStringList{time,   category, plainAmountText(income), plainAmountText(expense), account,
                       remark, handler}
        .join(QChar(0x1F));
}

QString dayAmountKey(const QString& time, char direction, double amount) {
    return time.left(10) + QLatin1Char(direction) +
           QString::number(std::llround(amount * kCentsPerYuan));
}

bool wouldStore(const ImportCandidate& c) {
    return c.status == CandidateStatus::New || c.status == CandidateStatus::NeedsReview ||
           c.status == CandidateStatus::Refund;
}

QString logDetails(const QString& fileName, int count) {
    const QString name = fileName.size() > kLogFileNameChars
                             ? fileName.left(kLogFileNameChars) + QStringLiteral("…")
                             : fileName;
    return name + QStringLiteral("，共 ") + QString::number(count) + QStringLiteral(" 笔");
}

}  // namespace

bool hasSideTable(Database& db) {
    Statement count(
        db, QStringLiteral("select count(*) from sqlite_master where type = 'table' and name = ?"),
        {kTable});
    QMutexLocker lock(count.lock());
    return count.step() && count.integerAt(0) > 0;
}

bool markDuplicates(Database& db, int userId, ImportCandidates& candidates) {
    bool ok = true;
    if (hasSideTable(db)) {
        QSet<QString> stored;
        Statement keys(db, QStringLiteral("select billkey from import_brov where userid = ?"),
                       {userId});
        {
            QMutexLocker lock(keys.lock());
            while (keys.step()) {
                stored.insert(keys.textAt(0));
            }
        }
        ok = ok && !keys.failed();
        for (ImportCandidate& c : candidates) {
            if (stored.contains(c.billKey)) {
                c.status = CandidateStatus::AlreadyImported;
                c.ticked = false;
            }
        }
    }

    QString first;
    QString last;
    for (const ImportCandidate& c : candidates) {
        if (!wouldStore(c) || c.time.isEmpty()) {
            continue;
        }
        if (first.isEmpty() || c.time < first) {
            first = c.time;
        }
        if (last.isEmpty() || c.time > last) {
            last = c.time;
        }
    }
    if (first.isEmpty()) {
        return ok;
    }
    QSet<QString> existing;
    Statement records(db,
                      QStringLiteral("select addtime, q1, q2 from main_brov where userid = ? and "
                                     "addtime between ? and ?"),
                      {userId, first.left(10) + QStringLiteral(" 00:00:00"),
                       last.left(10) + QStringLiteral(" 23:59:59")});
    {
        QMutexLocker lock(records.lock());
        while (records.step()) {
            const QString time = records.textAt(0);
            const double income = records.realAt(1);
            const double expense = records.realAt(2);
            if (!isZeroAmount(income)) {
                existing.insert(dayAmountKey(time, 'i', income));
            }
            if (!isZeroAmount(expense)) {
                existing.insert(dayAmountKey(time, 'e', expense));
            }
        }
    }
    ok = ok && !records.failed();
    for (ImportCandidate& c : candidates) {
        if (!wouldStore(c)) {
            continue;
        }
        const bool income = c.income > 0;
        if (existing.contains(
                dayAmountKey(c.time, income ? 'i' : 'e', income ? c.income : c.expense))) {
            c.status = CandidateStatus::SuspectDuplicate;
            c.ticked = false;
        }
    }
    return ok;
}

ImportOutcome store(Database& db, int userId, const QString& fileName, const QString& importTime,
                    const QString& handler, const ImportCandidates& candidates) {
    ImportOutcome outcome;
    Transaction transaction(db);
    if (!transaction.isActive()) {
        return outcome;
    }
    if (!db.execute(kCreateTable) || !db.execute(kCreateKeyIndex) ||
        !db.execute(kCreateImportIndex)) {
        return outcome;
    }
    qint64 importId = 0;
    {
        Statement next(db,
                       QStringLiteral("select coalesce(max(importid), 0) + 1 from import_brov "
                                      "where userid = ?"),
                       {userId});
        QMutexLocker lock(next.lock());
        if (!next.step()) {
            return outcome;
        }
        importId = next.integerAt(0);
    }

    const QString storedHandler = BillMapper::cutToBytes(handler, BillMapper::kHandlerBytes);
    Statement record(db, QStringLiteral("insert into main_brov (addtime, lb, q1, q2, fl, bs, "
                                        "userid, ljr) values (?, ?, ?, ?, ?, ?, ?, ?)"));
    Statement key(db, QStringLiteral("insert into import_brov (userid, importid, addtime, "
                                     "filename, billkey, recordid, fingerprint) values (?, ?, ?, "
                                     "?, ?, ?, ?)"));
    if (!record.isValid() || !key.isValid()) {
        return outcome;
    }
    int inserted = 0;
    {
        QMutexLocker lock(record.lock());
        for (const ImportCandidate& c : candidates) {
            if (!c.ticked || c.status == CandidateStatus::Unreadable || c.time.isEmpty()) {
                continue;
            }
            const QString category = BillMapper::cutToBytes(c.category, BillMapper::kCategoryBytes);
            const QString account = BillMapper::cutToBytes(c.account, BillMapper::kAccountBytes);
            if (!record.rebind({c.time, category, c.income, c.expense, account, c.remark, userId,
                                storedHandler}) ||
                !record.run()) {
                return outcome;
            }
            const qint64 recordId = record.lastInsertId();
            const QString print = fingerprint(c.time, category, c.income, c.expense, account,
                                              c.remark, storedHandler);
            if (!key.rebind({userId, importId, importTime, fileName, c.billKey, recordId, print}) ||
                !key.run()) {
                return outcome;
            }
            ++inserted;
        }
    }
    record.finalize();
    key.finalize();
    if (!transaction.commit()) {
        return outcome;
    }
    outcome.committed = true;
    outcome.inserted = inserted;
    outcome.importId = importId;
    return outcome;
}

QList<ImportEntry> imports(Database& db, int userId) {
    QList<ImportEntry> entries;
    if (!hasSideTable(db)) {
        return entries;
    }
    Statement list(db,
                   QStringLiteral("select importid, min(addtime), min(filename), count(*) from "
                                  "import_brov where userid = ? group by importid order by "
                                  "importid desc"),
                   {userId});
    QMutexLocker lock(list.lock());
    while (list.step()) {
        entries.append({list.integerAt(0), list.textAt(1), list.textAt(2),
                        static_cast<int>(list.integerAt(3))});
    }
    return entries;
}

int editedSince(Database& db, int userId, qint64 importId) {
    if (!hasSideTable(db)) {
        return 0;
    }
    Statement rows(db,
                   QStringLiteral("select i.fingerprint, m.id, m.addtime, m.lb, m.q1, m.q2, m.fl, "
                                  "m.bs, m.ljr from import_brov i left join main_brov m on m.id = "
                                  "i.recordid and m.userid = i.userid where i.userid = ? and "
                                  "i.importid = ?"),
                   {userId, importId});
    int edited = 0;
    QMutexLocker lock(rows.lock());
    while (rows.step()) {
        if (rows.isNullAt(1) ||
            rows.textAt(0) != fingerprint(rows.textAt(2), rows.textAt(3), rows.realAt(4),
                                          rows.realAt(5), rows.textAt(6), rows.textAt(7),
                                          rows.textAt(8))) {
            ++edited;
        }
    }
    return edited;
}

UndoOutcome undo(Database& db, int userId, qint64 importId) {
    UndoOutcome outcome;
    if (!hasSideTable(db)) {
        return outcome;
    }
    Transaction transaction(db);
    if (!transaction.isActive()) {
        return outcome;
    }
    int removed = 0;
    if (!db.execute(QStringLiteral("delete from main_brov where userid = ? and id in (select "
                                   "recordid from import_brov where userid = ? and importid = ?)"),
                    {userId, userId, importId}, nullptr, &removed) ||
        !db.execute(QStringLiteral("delete from import_brov where userid = ? and importid = ?"),
                    {userId, importId})) {
        return outcome;
    }
    if (!transaction.commit()) {
        return outcome;
    }
    outcome.committed = true;
    outcome.removed = removed;
    return outcome;
}

ImportOutcome storeAndLog(AppContext& context, const QString& fileName, const QString& handler,
                          const ImportCandidates& candidates) {
    const ImportOutcome outcome = store(context.ledgerDb(), context.loggedInId(), fileName,
                                        dateTimeText(context.now()), handler, candidates);
    if (outcome.committed) {
        writeLogEntry(context, QStringLiteral("导入账单"), logDetails(fileName, outcome.inserted));
    }
    return outcome;
}

UndoOutcome undoAndLog(AppContext& context, const ImportEntry& entry) {
    const UndoOutcome outcome = undo(context.ledgerDb(), context.loggedInId(), entry.importId);
    if (outcome.committed) {
        writeLogEntry(context, QStringLiteral("撤销导入"),
                      logDetails(entry.fileName, outcome.removed));
    }
    return outcome;
}

}  // namespace ImportLedger
