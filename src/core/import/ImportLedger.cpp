#include "core/import/ImportLedger.h"

#include <QHash>
#include <QMutexLocker>
#include <QSet>
#include <QStringList>
#include <QVariantList>

#include <algorithm>
#include <cmath>

#include "core/history/ChangeJournal.h"
#include "core/import/BillMapper.h"
#include "core/oplog/OperationLog.h"
#include "core/startup/AppContext.h"
#include "core/store/Database.h"
#include "core/store/IdBatches.h"
#include "core/text/TextFormats.h"

namespace ImportLedger {

namespace {

constexpr double kCentsPerYuan = 100;
// The log's details column holds 100 characters; a long file name is cut to leave room for the
// count.
constexpr int kLogFileNameChars = 60;

// No index: the keys are read whole for a preview and an import is found by a scan; an index
// would cost every imported row more than it saves these rare reads.
const QString kCreateTable = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS import_brov (id INTEGER PRIMARY KEY, userid INT, importid INT, "
    "addtime DATETIME, filename TEXT, billkey VARCHAR(120), recordid INT, fingerprint INTEGER)");

// FNV-1a, 64 bits: a digest of our own, so a stored fingerprint means the same to every later
// version of the program (Qt's hashes may change between versions and are seeded per process).
constexpr quint64 kFnvOffset = 14695981039346656037ULL;
constexpr quint64 kFnvPrime = 1099511628211ULL;
// Mixed in after each field, so that text moving from one field to the next changes the digest:
// "ab" and "c" do not run together like "a" and "bc".
constexpr unsigned char kFieldSeparator = 0x1F;

void mix(quint64& hash, const void* bytes, size_t size) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < size; ++i) {
        hash = (hash ^ p[i]) * kFnvPrime;
    }
    hash = (hash ^ kFieldSeparator) * kFnvPrime;
}

void mixText(quint64& hash, QStringView text) {
    mix(hash, text.utf16(), static_cast<size_t>(text.size()) * sizeof(char16_t));
}

void mixAmount(quint64& hash, double value) {
    const double normal = value == 0 ? 0.0 : value;  // -0 and 0 are one amount
    // The exact bits go in, with no rounding to cents: 12.5 and 12.501 give different digests,
    // though dayAmountKey() sees 1250 cents in both.
    mix(hash, &normal, sizeof normal);
}

// A digest of a record's stored values: what an import stored, compared later with what the
// record holds, to tell whether the user changed it.
qint64 fingerprint(QStringView time, QStringView category, double income, double expense,
                   QStringView account, QStringView remark, QStringView handler) {
    // The order of the fields is part of what is stored. Another order, or one more field, would
    // give every record a new digest, and editedSince() would count untouched records of older
    // imports as changed.
    quint64 hash = kFnvOffset;
    mixText(hash, time);
    mixText(hash, category);
    mixAmount(hash, income);
    mixAmount(hash, expense);
    mixText(hash, account);
    mixText(hash, remark);
    mixText(hash, handler);
    // SQLite integers are signed, so the 64 bits are kept as they are and may read as a negative
    // number. Digests are compared for equality, so the sign does not matter.
    return static_cast<qint64>(hash);
}

// Day, direction and amount in cents as one number: built for every bill row and every ledger
// record of the bill's days, so it is kept free of text. The day is the "YYYY-MM-DD" start of a
// date-time text, its digits taken as they stand and folded into one number per day
// (year × 372 + month × 31 + day: unique per date, no calendar needed). Worked in unsigned
// numbers, so an odd text can never overflow into undefined behaviour.
constexpr int kCentsBits = 40;  // amounts below 10^10 yuan
constexpr quint64 kCentsRange = quint64(1) << kCentsBits;
// Two rows get the same key when day, direction and cents agree. The time of day plays no part,
// because a record entered by hand seldom has the minute of the bill.
qint64 dayAmountKey(QStringView time, bool income, double amount) {
    quint64 digits = 0;
    for (qsizetype i = 0; i < std::min<qsizetype>(time.size(), 10); ++i) {
        const QChar c = time[i];
        if (c >= u'0' && c <= u'9') {
            digits = digits * 10 + (c.unicode() - u'0');
        }
    }
    // "2024-03-15" gives the digits 20240315 and so 2024 × 372 + 3 × 31 + 15 = 753036. Within a
    // year, month × 31 + day runs from 32 to 403, which is 372 values, so two dates cannot share a
    // number.
    const quint64 day = digits / 10000 * 372 + digits / 100 % 100 * 31 + digits % 100;
    // The sign is dropped, as the direction has its own bit. The cap of 1e18 keeps the value
    // within what llround() can return.
    const double magnitude = std::min(std::fabs(amount) * kCentsPerYuan, 1e18);
    // Rounding, not cutting, is needed here: 0.29 × 100 comes out just below 29 in binary and
    // would otherwise become 28 cents.
    const quint64 cents = static_cast<quint64>(std::llround(magnitude)) % kCentsRange;
    // From the low end, the key holds 40 bits of cents, one bit for the direction (1 is income)
    // and the day above them. The remainder taken before keeps the cents from running into the
    // direction bit.
    const quint64 key = ((day * 2 + (income ? 1 : 0)) << kCentsBits) + cents;
    return static_cast<qint64>(key);
}

// The digest the first version of the side table kept (a TEXT column): the stored values joined.
QString legacyFingerprint(const QString& time, const QString& category, double income,
                          double expense, const QString& account, const QString& remark,
                          const QString& handler) {
    return QStringList{time,   category, plainAmountText(income), plainAmountText(expense), account,
                       remark, handler}
        .join(QChar(0x1F));
}

// The import rows and their records as one query: the side table's row id, its digest, then the
// record's id and stored values (NULL when the record is gone).
const QString kRowsOfImport = QStringLiteral(
    "select i.id, i.fingerprint, m.id, m.addtime, m.lb, m.q1, m.q2, m.fl, m.bs, m.ljr from "
    "import_brov i left join main_brov m on m.id = i.recordid and m.userid = i.userid where "
    "i.userid = ? and i.importid = ?");
constexpr int kDigestColumn = 1;
constexpr int kRecordIdColumn = 2;

// True when the record of the current row of kRowsOfImport holds what the import stored. A digest
// of either version compares (a number, or text: the old joined values, or a number that a TEXT
// column turned into text); a missing digest never matches.
bool holdsWhatWasStored(const Statement& rows) {
    const Statement::ValueClass digestClass = rows.classAt(kDigestColumn);
    if (digestClass == Statement::ValueClass::Null || rows.isNullAt(kRecordIdColumn)) {
        return false;
    }
    const QString time = rows.textAt(3);
    const QString category = rows.textAt(4);
    const double income = rows.realAt(5);
    const double expense = rows.realAt(6);
    const QString account = rows.textAt(7);
    const QString remark = rows.textAt(8);
    const QString handler = rows.textAt(9);
    const qint64 digest = fingerprint(time, category, income, expense, account, remark, handler);
    if (digestClass == Statement::ValueClass::Number) {
        return rows.integerAt(kDigestColumn) == digest;
    }
    if (digestClass != Statement::ValueClass::Text) {
        return false;
    }
    const QString stored = rows.textAt(kDigestColumn);
    bool isNumber = false;
    const qint64 number = stored.toLongLong(&isNumber);
    if (isNumber) {
        return number == digest;
    }
    return stored == legacyFingerprint(time, category, income, expense, account, remark, handler);
}

// The bill keys of the account's imports whose records are still in the ledger.
const QString kStoredKeys = QStringLiteral(
    "select i.billkey from import_brov i join main_brov m on m.id = i.recordid and m.userid = "
    "i.userid where i.userid = ?");

// Picks the rows worth comparing with the ledger's records. It does not decide what is stored:
// store() goes by the tick, so a Neutral or Closed row the user ticks is stored too.
bool wouldStore(const ImportCandidate& c) {
    return c.status == CandidateStatus::New || c.status == CandidateStatus::NeedsReview ||
           c.status == CandidateStatus::Refund;
}

// A name of 70 characters becomes its first 60 and "…", while one of exactly 60 stays whole. The
// count comes last, so it is the part a long name would push out of the column.
QString logDetails(const QString& fileName, int count) {
    const QString name = fileName.size() > kLogFileNameChars
                             ? fileName.left(kLogFileNameChars) + QStringLiteral("…")
                             : fileName;
    return name + QStringLiteral("，共 ") + QString::number(count) + QStringLiteral(" 笔");
}

}  // namespace

// Asked before import_brov is read, since a statement on a table that does not exist cannot be
// prepared.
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
        Statement keys(db, kStoredKeys, {userId});
        {
            QMutexLocker lock(keys.lock());
            while (keys.step()) {
                stored.insert(keys.textAt(0));
            }
        }
        ok = ok && !keys.failed();
        for (ImportCandidate& c : candidates) {
            // A row that cannot be read stays so, whatever its id says.
            if (c.status != CandidateStatus::Unreadable && c.bill.readable &&
                stored.contains(c.billKey)) {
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
    QSet<qint64> existing;
    Statement records(db,
                      QStringLiteral("select addtime, q1, q2 from main_brov where userid = ? and "
                                     "addtime between ? and ?"),
                      {userId, first.left(10) + QStringLiteral(" 00:00:00"),
                       last.left(10) + QStringLiteral(" 23:59:59")});
    {
        QMutexLocker lock(records.lock());
        while (records.step()) {
            const std::string_view utf8 = records.utf8At(0);
            // The day's digits are ASCII: the UTF-8 bytes read as they are.
            const QString time =
                QString::fromLatin1(utf8.data(), std::min<qsizetype>(utf8.size(), 10));
            const double income = records.realAt(1);
            const double expense = records.realAt(2);
            if (!isZeroAmount(income)) {
                existing.insert(dayAmountKey(time, true, income));
            }
            if (!isZeroAmount(expense)) {
                existing.insert(dayAmountKey(time, false, expense));
            }
        }
    }
    ok = ok && !records.failed();
    for (ImportCandidate& c : candidates) {
        if (!wouldStore(c)) {
            continue;
        }
        const bool income = c.income > 0;
        if (existing.contains(dayAmountKey(c.time, income, income ? c.income : c.expense))) {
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
    ChangeJournal journal(db, userId);
    if (!db.execute(kCreateTable)) {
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
    // Read inside the write lock: no other import can store a key between this read and the
    // commit.
    QSet<QString> stored;
    {
        Statement keys(db, kStoredKeys, {userId});
        QMutexLocker lock(keys.lock());
        while (keys.step()) {
            stored.insert(keys.textAt(0));
        }
        if (keys.failed()) {
            return outcome;
        }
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
    int skipped = 0;
    {
        QMutexLocker lock(record.lock());
        for (const ImportCandidate& c : candidates) {
            if (!c.ticked || c.status == CandidateStatus::Unreadable || !c.bill.readable ||
                c.time.isEmpty()) {
                continue;
            }
            if (stored.contains(c.billKey)) {
                ++skipped;
                continue;
            }
            stored.insert(c.billKey);
            const QString category = BillMapper::cutToBytes(c.category, BillMapper::kCategoryBytes);
            const QString account = BillMapper::cutToBytes(c.account, BillMapper::kAccountBytes);
            record.clearBindings();
            if (!record.bindText(1, c.time) || !record.bindText(2, category) ||
                !record.bindDouble(3, c.income) || !record.bindDouble(4, c.expense) ||
                !record.bindText(5, account) || !record.bindText(6, c.remark) ||
                !record.bindInteger(7, userId) || !record.bindText(8, storedHandler) ||
                !record.run()) {
                return outcome;
            }
            key.clearBindings();
            if (!key.bindInteger(1, userId) || !key.bindInteger(2, importId) ||
                !key.bindText(3, importTime) || !key.bindText(4, fileName) ||
                !key.bindText(5, c.billKey) || !key.bindInteger(6, record.lastInsertId()) ||
                !key.bindInteger(7, fingerprint(c.time, category, c.income, c.expense, account,
                                                c.remark, storedHandler)) ||
                !key.run()) {
                return outcome;
            }
            ++inserted;
        }
    }
    record.finalize();
    key.finalize();
    // A row of an earlier import naming one of the new records' ids is stale: its record was
    // deleted outside the program (or by a version that left the row behind) and the id was given
    // again. The new import owns the id now.
    if (!db.execute(QStringLiteral("delete from import_brov where userid = ? and importid <> ? and "
                                   "recordid in (select recordid from import_brov where userid = "
                                   "? and importid = ?)"),
                    {userId, importId, userId, importId}) ||
        !journal.write(QStringLiteral("导入账单"), logDetails(fileName, inserted))) {
        return outcome;
    }
    if (!transaction.commit()) {
        return outcome;
    }
    outcome.committed = true;
    outcome.inserted = inserted;
    outcome.skipped = skipped;
    outcome.importId = importId;
    return outcome;
}

QList<ImportEntry> imports(Database& db, int userId) {
    QList<ImportEntry> entries;
    if (!hasSideTable(db)) {
        return entries;
    }
    Statement list(db,
                   QStringLiteral("select i.importid, min(i.addtime), min(i.filename), "
                                  "count(m.id) from import_brov i left join main_brov m on m.id = "
                                  "i.recordid and m.userid = i.userid where i.userid = ? group by "
                                  "i.importid having count(m.id) > 0 order by i.importid desc"),
                   {userId});
    QMutexLocker lock(list.lock());
    while (list.step()) {
        entries.append({list.integerAt(0), list.textAt(1), list.textAt(2),
                        static_cast<int>(list.integerAt(3))});
    }
    return entries;
}

UndoPlan undoPlan(Database& db, int userId, qint64 importId) {
    UndoPlan plan;
    if (!hasSideTable(db)) {
        return plan;
    }
    Statement rows(db, kRowsOfImport, {userId, importId});
    QMutexLocker lock(rows.lock());
    while (rows.step()) {
        if (rows.isNullAt(kRecordIdColumn)) {
            continue;  // the record is gone: nothing to remove
        }
        if (holdsWhatWasStored(rows)) {
            ++plan.unchanged;
        } else {
            ++plan.changed;
        }
    }
    return plan;
}

UndoOutcome undo(Database& db, int userId, qint64 importId, ChangedRecords changed) {
    UndoOutcome outcome;
    if (!hasSideTable(db)) {
        return outcome;
    }
    Transaction transaction(db);
    if (!transaction.isActive()) {
        return outcome;
    }
    // Compared inside the write lock: a record changed by another copy of the program up to this
    // moment is seen as changed.
    QList<qint64> records;
    QList<qint64> rowsToDrop;
    int kept = 0;
    {
        Statement rows(db, kRowsOfImport, {userId, importId});
        QMutexLocker lock(rows.lock());
        while (rows.step()) {
            const qint64 row = rows.integerAt(0);
            if (rows.isNullAt(kRecordIdColumn)) {
                rowsToDrop << row;
            } else if (changed == ChangedRecords::Remove || holdsWhatWasStored(rows)) {
                records << rows.integerAt(kRecordIdColumn);
                rowsToDrop << row;
            } else {
                ++kept;
            }
        }
        if (rows.failed()) {
            return outcome;
        }
    }
    QString fileName;
    {
        Statement name(db,
                       QStringLiteral("select min(filename) from import_brov where userid = ? and "
                                      "importid = ?"),
                       {userId, importId});
        QMutexLocker lock(name.lock());
        if (!name.step()) {
            return outcome;
        }
        fileName = name.textAt(0);
    }
    ChangeJournal journal(db, userId);
    int removed = 0;
    if (!journal.remove(RowImage::Table::Records, records, &removed) ||
        !IdBatches::execute(db,
                            QStringLiteral("delete from import_brov where userid = ? and id in"),
                            userId, rowsToDrop) ||
        !journal.write(QStringLiteral("撤销导入"), logDetails(fileName, removed))) {
        return outcome;
    }
    if (!transaction.commit()) {
        return outcome;
    }
    outcome.committed = true;
    outcome.removed = removed;
    outcome.kept = kept;
    return outcome;
}

bool forgetRecords(Database& db, int userId, const QList<qint64>& recordIds) {
    if (recordIds.isEmpty() || !hasSideTable(db)) {
        return true;
    }
    // The side table has no index on the record id: one scan finds the rows, which then go by
    // their own ids (a statement per batch of record ids would scan the table once per batch).
    const QSet<qint64> records(recordIds.begin(), recordIds.end());
    QList<qint64> rows;
    {
        Statement scan(db, QStringLiteral("select id, recordid from import_brov where userid = ?"),
                       {userId});
        QMutexLocker lock(scan.lock());
        while (scan.step()) {
            if (records.contains(scan.integerAt(1))) {
                rows << scan.integerAt(0);
            }
        }
        if (scan.failed()) {
            return false;
        }
    }
    return IdBatches::execute(
        db, QStringLiteral("delete from import_brov where userid = ? and id in"), userId, rows);
}

ImportOutcome storeAndLog(AppContext& context, const QString& fileName, const QString& handler,
                          const ImportCandidates& candidates) {
    const ImportOutcome outcome = store(context.ledgerDb(), context.loggedInId(), fileName,
                                        dateTimeText(context.now()), handler, candidates);
    // Logged after the commit, with the number of rows stored, so the log has no entry for an
    // import that did not happen.
    if (outcome.committed) {
        writeLogEntry(context, QStringLiteral("导入账单"), logDetails(fileName, outcome.inserted));
    }
    return outcome;
}

UndoOutcome undoAndLog(AppContext& context, const ImportEntry& entry, ChangedRecords changed) {
    const UndoOutcome outcome =
        undo(context.ledgerDb(), context.loggedInId(), entry.importId, changed);
    if (outcome.committed) {
        writeLogEntry(context, QStringLiteral("撤销导入"),
                      logDetails(entry.fileName, outcome.removed));
    }
    return outcome;
}

}  // namespace ImportLedger
