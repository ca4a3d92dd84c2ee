/*
 * Undoes one history entry by comparing the row images it saved with what the ledger holds now.
 * plan() and revert() share analyse(), which builds one RowState per row; plan() only counts them,
 * while revert() sorts them into removals, updates and inserts and applies them in that order.
 * Repayments depend on loans, so the table order differs between removing and inserting, and the
 * loans' outstanding amounts are computed last. All of revert() runs in one Transaction, with
 * ChangeJournal recording it as a new entry. revertAndLog() adds the operation-log line after the
 * commit.
 */
#include "core/history/ChangeRevert.h"

#include <QHash>
#include <QMutexLocker>
#include <QSet>
#include <QVariantList>

#include <algorithm>

#include "core/history/ChangeHistory.h"
#include "core/history/ChangeJournal.h"
#include "core/history/RowImage.h"
#include "core/oplog/OperationLog.h"
#include "core/startup/AppContext.h"
#include "core/store/Database.h"
#include "core/store/IdBatches.h"

namespace ChangeRevert {

namespace {

using RowImage::Table;

// Table values serve as array indexes throughout and are cast back to Table for calls, so they
// must stay within 0 and RowImage::kTableCount - 1.
constexpr int kRecords = static_cast<int>(Table::Records);
constexpr int kLoans = static_cast<int>(Table::Loans);
constexpr int kRepayments = static_cast<int>(Table::Repayments);
// The loan id's place among a repayment's image values (RowImage::columns).
constexpr int kLoanIdValue = 2;
// The operation log's details column holds 100 characters.
constexpr int kLogDetailsChars = 100;

// One row of the entry and what the ledger holds under its id now.
struct RowState {
    // What the change did to the row. Reverting does the opposite: an added row is removed, an
    // edited one written back, a deleted one inserted.
    enum class Kind { Added, Edited, Deleted };
    qint64 id = 0;
    Kind kind = Kind::Edited;
    // Encoded column values on either side of the change. An added row has an empty before, a
    // deleted row an empty after.
    QByteArray before;
    QByteArray after;
    bool exists = false;  // a row of any account holds the id now
    bool mine = false;    // ... and it is the account's
    // Encoded from the same columns in the same order as the saved images, so a plain byte
    // comparison with after shows whether the row moved on. It stays empty when no row holds the
    // id.
    QByteArray current;

    bool present() const { return exists && mine; }
    // Changed again since the change: what the row holds now is not what the change left. A
    // deleted row has nothing to compare; an added row deleted since needs nothing.
    bool changedLater() const {
        // An edit from 10 to 15 on a row that now holds 20 compares 20 with 15 and counts as
        // changed later; if the row still holds 15 it does not. An edited row that has gone counts
        // too, since writing it back would undo a later deletion.
        switch (kind) {
            case Kind::Added:
                return present() && current != after;
            case Kind::Edited:
                return !present() || current != after;
            case Kind::Deleted:
                return false;
        }
        return false;
    }
};

// The entry's rows per table, indexed by the Table value. The rows can be relied on only when ok
// is true, because a failed read leaves them partly filled.
struct Analysis {
    bool ok = false;
    QList<RowState> rows[RowImage::kTableCount];
};

// Fills in what the ledger holds now under the rows' ids: one read per batch of ids.
bool readCurrent(Database& db, int userId, Table table, QList<RowState>& rows) {
    // The select returns rows in no promised order, so each is matched to its RowState by id.
    QHash<qint64, qsizetype> at;
    at.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        at.insert(rows.at(i).id, i);
    }
    const int columnCount = static_cast<int>(RowImage::columns(table).size());
    // Result column 0 is the id and column 1 the account, so the image columns start at 2, the
    // offset passed to encode() below. The account is read rather than filtered on, because a row
    // of another account also occupies the id.
    const QString select = QStringLiteral("select id, userid, ") +
                           RowImage::columns(table).join(QStringLiteral(", ")) +
                           QStringLiteral(" from ") + RowImage::tableName(table) +
                           QStringLiteral(" where id in (");
    // Ids go in batches to keep the number of placeholders per statement bounded. With a batch
    // size of 100, 250 rows would take three reads of 100, 100 and 50 ids.
    for (qsizetype start = 0; start < rows.size(); start += IdBatches::kIdsPerStatement) {
        const qsizetype count =
            std::min<qsizetype>(IdBatches::kIdsPerStatement, rows.size() - start);
        QString sql = select;
        QVariantList params;
        for (qsizetype i = 0; i < count; ++i) {
            sql += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
            params << rows.at(start + i).id;
        }
        sql += QLatin1Char(')');
        Statement read(db, sql, params);
        if (!read.isValid()) {
            return false;
        }
        {
            Statement::RowReader reader(read);
            while (reader.step()) {
                // The statement returns only ids it was given, so the lookup finds its entry and
                // value() does not fall back to position 0.
                RowState& row = rows[at.value(reader.integer(0))];
                row.exists = true;
                row.mine = reader.integer(1) == userId;
                row.current = RowImage::encode(reader, 2, columnCount);
            }
        }
        // The loop above ends both after the last row and on an error; only failed() tells the two
        // apart. Without it, rows not reached would look deleted.
        if (read.failed()) {
            return false;
        }
    }
    return true;
}

// Builds the RowStates from the entry's saved images, then lets readCurrent() fill in the present
// state table by table. ok is set last, so each early return reports failure.
Analysis analyse(Database& db, int userId, qint64 entryId) {
    Analysis analysis;
    const ChangeHistory::EntryImages images = ChangeHistory::images(db, entryId);
    if (!images.ok) {
        return analysis;
    }
    for (int t = 0; t < RowImage::kTableCount; ++t) {
        QList<RowState>& rows = analysis.rows[t];
        rows.reserve(images.order[t].size());
        for (qint64 id : images.order[t]) {
            RowState row;
            row.id = id;
            row.before = images.before[t].value(id);
            row.after = images.after[t].value(id);
            const bool hadBefore = images.before[t].contains(id);
            const bool hasAfter = images.after[t].contains(id);
            // The kind follows from which images exist: only an after means added, both mean
            // edited, only a before means deleted. contains() is used because value() cannot tell
            // a missing image from an empty one.
            row.kind = !hadBefore ? RowState::Kind::Added
                       : hasAfter ? RowState::Kind::Edited
                                  : RowState::Kind::Deleted;
            rows.append(row);
        }
        if (!readCurrent(db, userId, static_cast<Table>(t), rows)) {
            return analysis;
        }
    }
    analysis.ok = true;
    return analysis;
}

// Binds the values to consecutive parameters starting at first, choosing the call by each value's
// type. The caller must clear the statement's bindings beforehand, since a null value binds
// nothing and would otherwise leave the previous row's value in place.
bool bindValues(Statement& statement, int first, const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& value = values.at(i);
        const int index = first + i;
        bool ok = true;
        switch (value.typeId()) {
            case QMetaType::LongLong:
                ok = statement.bindInteger(index, value.toLongLong());
                break;
            case QMetaType::Double:
                ok = statement.bindDouble(index, value.toDouble());
                break;
            case QMetaType::QString:
                ok = statement.bindText(index, value.toString());
                break;
            case QMetaType::QByteArray:
                ok = statement.bindBlob(index, value.toByteArray());
                break;
            default:
                break;  // NULL: clearBindings() left it unbound
        }
        if (!ok) {
            return false;
        }
    }
    return true;
}

// The loan ids the repayment images of the entry name.
QSet<qint64> loansOfRepayments(const QList<RowState>& repayments) {
    QSet<qint64> loans;
    for (const RowState& row : repayments) {
        // Both images count because an edit can move a repayment between loans: a move from loan 3
        // to loan 5 changes the outstanding amount of both.
        for (const QByteArray* image : {&row.before, &row.after}) {
            const QVariantList values = RowImage::values(*image);
            // An image with too few values names no loan and is passed over.
            if (values.size() > kLoanIdValue) {
                loans.insert(values.at(kLoanIdValue).toLongLong());
            }
        }
    }
    return loans;
}

// For kind 修改 and details 餐饮 the text reads 撤销, the entry's time, then 的修改：餐饮. Without details the
// colon is dropped as well.
QString revertDetails(const ChangeHistory::Entry& entry) {
    return QStringLiteral("撤销") + entry.time + QStringLiteral("的") + entry.kind +
           (entry.details.isEmpty() ? QString() : QStringLiteral("：") + entry.details);
}

// A failed outcome with its reason; the transaction rolls back as the caller returns.
Outcome failed(Result result) {
    Outcome outcome;
    outcome.result = result;
    return outcome;
}

}  // namespace

// The result describes the ledger at the moment of reading only. revert() does its own analysis
// instead of taking this plan, since rows may change while the user decides.
Plan plan(Database& db, int userId, qint64 entryId) {
    Plan plan;
    const ChangeHistory::Entry entry = ChangeHistory::entry(db, userId, entryId);
    if (entry.id == 0) {
        return plan;
    }
    const Analysis analysis = analyse(db, userId, entryId);
    if (!analysis.ok) {
        return plan;
    }
    plan.found = true;
    plan.reverted = entry.reverted;
    for (const QList<RowState>& rows : analysis.rows) {
        for (const RowState& row : rows) {
            ++plan.rows;
            if (row.changedLater()) {
                ++plan.changedLater;
            }
            // exists is tested rather than present(), as an id held by another account is just as
            // taken. A deleted row never counts as changed later, so one row adds to at most one
            // of the two counters.
            if (row.kind == RowState::Kind::Deleted && row.exists) {
                ++plan.idsTaken;
            }
        }
    }
    return plan;
}

Outcome revert(Database& db, int userId, qint64 entryId, Answer answer) {
    // Opened before the first read, so that the checks on the entry, the comparison and the writes
    // all see the same ledger state.
    Transaction transaction(db);
    if (!transaction.isActive()) {
        return failed(Result::Failed);
    }
    const ChangeHistory::Entry entry = ChangeHistory::entry(db, userId, entryId);
    if (entry.id == 0) {
        return failed(Result::NotFound);
    }
    if (entry.reverted) {
        return failed(Result::AlreadyReverted);
    }
    // Compared inside the write lock: a row changed by another copy of the program up to this
    // moment counts as changed since.
    const Analysis analysis = analyse(db, userId, entryId);
    if (!analysis.ok) {
        return failed(Result::Failed);
    }

    Outcome outcome;
    // updates and inserts hold pointers into analysis.rows, so analysis must stay unmodified and
    // alive until the last insert.
    QList<qint64> removals[RowImage::kTableCount];
    QList<const RowState*> updates[RowImage::kTableCount];
    QList<const RowState*> inserts[RowImage::kTableCount];
    for (int t = 0; t < RowImage::kTableCount; ++t) {
        for (const RowState& row : analysis.rows[t]) {
            // With five rows of which two changed later, UnchangedOnly gives skipped = 2 and sorts
            // the other three. Deleted rows never meet this condition and are restored under
            // either answer.
            if (row.changedLater() && answer == Answer::UnchangedOnly) {
                ++outcome.skipped;
                continue;
            }
            switch (row.kind) {
                case RowState::Kind::Added:
                    // An added row that has already gone needs no work and counts as neither
                    // reverted nor skipped. present() also keeps a row of another account that now
                    // holds the id from being removed.
                    if (row.present()) {
                        removals[t].append(row.id);
                    }
                    break;
                // An edited row that is no longer there cannot be updated, so it is inserted again
                // from its before image. This happens only with Answer::All, because a missing
                // edited row counts as changed later.
                case RowState::Kind::Edited:
                    (row.present() ? updates : inserts)[t].append(&row);
                    break;
                case RowState::Kind::Deleted:
                    inserts[t].append(&row);
                    break;
            }
        }
    }
    // Collects the loans whose outstanding amount may shift: those named by the entry's repayments
    // and the entry's own loans. Skipped rows are included, as the set only decides what is
    // recomputed.
    QSet<qint64> loans = loansOfRepayments(analysis.rows[kRepayments]);
    for (const RowState& row : analysis.rows[kLoans]) {
        loans.insert(row.id);
    }

    // touch() is called for the rows to be edited and the loans to be recomputed before the first
    // write, while they still hold the values that reverting this revert would need.
    ChangeJournal journal(db, userId);
    for (int t = 0; t < RowImage::kTableCount; ++t) {
        QList<qint64> updated;
        for (const RowState* row : updates[t]) {
            updated.append(row->id);
        }
        if (!journal.touch(static_cast<Table>(t), updated)) {
            return failed(Result::Failed);
        }
    }
    // The loans whose outstanding amount is recomputed, except those about to go.
    const QSet<qint64> goingLoans(removals[kLoans].cbegin(), removals[kLoans].cend());
    QList<qint64> staying;
    for (qint64 loan : loans) {
        // Loans about to be removed reach the journal through remove() instead.
        if (!goingLoans.contains(loan)) {
            staying.append(loan);
        }
    }
    if (!journal.touch(Table::Loans, staying)) {
        return failed(Result::Failed);
    }

    // Removals: repayments first, then loans, which must have no repayment left.
    for (int t : {kRepayments, kLoans, kRecords}) {
        if (removals[t].isEmpty()) {
            continue;
        }
        // Repayments were removed in the previous pass, so those the change itself added no longer
        // count. If the change added loan 7 with repayment 20, the count for loan 7 is now 0; a
        // repayment 21 registered later, or one skipped above, makes it 1 and stops the revert.
        if (t == kLoans) {
            for (qsizetype start = 0; start < removals[t].size();
                 start += IdBatches::kIdsPerStatement) {
                const qsizetype count =
                    std::min<qsizetype>(IdBatches::kIdsPerStatement, removals[t].size() - start);
                QString sql =
                    QStringLiteral("select count(*) from hk_list where userid = ? and jkid in (");
                QVariantList params{userId};
                for (qsizetype i = 0; i < count; ++i) {
                    sql += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
                    params << removals[t].at(start + i);
                }
                sql += QLatin1Char(')');
                Statement repayments(db, sql, params);
                QMutexLocker lock(repayments.lock());
                if (!repayments.step()) {
                    return failed(Result::Failed);
                }
                // The count covers the whole batch, so a single repayment on one of its loans
                // refuses the entire revert.
                if (repayments.integerAt(0) > 0) {
                    return failed(Result::LoanHasRepayments);
                }
            }
        }
        if (!journal.remove(static_cast<Table>(t), removals[t], &outcome.reverted)) {
            return failed(Result::Failed);
        }
    }

    // Edited rows get their values from before the change.
    for (int t = 0; t < RowImage::kTableCount; ++t) {
        if (updates[t].isEmpty()) {
            continue;
        }
        const QStringList& columns = RowImage::columns(static_cast<Table>(t));
        // join() puts the placeholder between names and the last one is added by hand: columns a
        // and b give "set a = ?, b = ? where id = ?". The id is therefore parameter columns.size()
        // + 1, here 3.
        Statement update(db, QStringLiteral("update ") +
                                 RowImage::tableName(static_cast<Table>(t)) +
                                 QStringLiteral(" set ") + columns.join(QStringLiteral(" = ?, ")) +
                                 QStringLiteral(" = ? where id = ?"));
        if (!update.isValid()) {
            return failed(Result::Failed);
        }
        QMutexLocker lock(update.lock());
        for (const RowState* row : updates[t]) {
            const QVariantList values = RowImage::values(row->before);
            // Needed for each row, since bindValues() leaves nulls unbound and the previous row's
            // values would be written in their place.
            update.clearBindings();
            // A count that differs from the column list would shift values or leave columns NULL,
            // so such an image is refused before anything is bound.
            if (values.size() != columns.size() || !bindValues(update, 1, values) ||
                !update.bindInteger(static_cast<int>(columns.size()) + 1, row->id) ||
                !update.run()) {
                // A constraint error means the old values clash with what the ledger holds now,
                // which the user can act on; other errors become the general failure.
                return failed(Statement::isConstraintError(update.errorCode()) ? Result::Conflict
                                                                               : Result::Failed);
            }
            ++outcome.reverted;
        }
    }

    // Rows come back: loans first, so the repayments coming back with them can point at a loan
    // given a new id.
    QHash<qint64, qint64> newLoanIds;
    // Loan ids that repayments point at once written back, with new ids already substituted. They
    // are checked for existence after the inserts.
    QSet<qint64> loansOfRestored;
    for (int t : {kLoans, kRecords, kRepayments}) {
        if (inserts[t].isEmpty()) {
            continue;
        }
        const auto table = static_cast<Table>(t);
        const QStringList& columns = RowImage::columns(table);
        // One placeholder for the id plus one per column: three columns give "?, ?, ?, ?". The
        // column values are therefore bound from parameter 2.
        QString marks = QStringLiteral("?");
        for (qsizetype i = 0; i < columns.size(); ++i) {
            marks += QStringLiteral(", ?");
        }
        Statement insert(db, QStringLiteral("insert into ") + RowImage::tableName(table) +
                                 QStringLiteral(" (id, ") + columns.join(QStringLiteral(", ")) +
                                 QStringLiteral(") values (") + marks + QLatin1Char(')'));
        if (!insert.isValid()) {
            return failed(Result::Failed);
        }
        QList<qint64> sameIds;
        QMutexLocker lock(insert.lock());
        for (const RowState* row : inserts[t]) {
            QVariantList values = RowImage::values(row->before);
            if (values.size() != columns.size()) {
                return failed(Result::Failed);
            }
            if (t == kRepayments) {
                const qint64 loan = values.at(kLoanIdValue).toLongLong();
                // If loan 7 came back as 12, a repayment saved with loan 7 is bound with 12. A
                // loan without a new id falls back to its own, so a repayment of loan 4 keeps 4.
                const qint64 now = newLoanIds.value(loan, loan);
                values[kLoanIdValue] = now;
                loansOfRestored.insert(now);
            }
            // This also empties parameter 1, so a row whose id is taken inserts NULL there and
            // SQLite picks the id.
            insert.clearBindings();
            // A free id is taken again; a taken one leaves the id to SQLite (a new one).
            if ((!row->exists && !insert.bindInteger(1, row->id)) ||
                !bindValues(insert, 2, values) || !insert.run()) {
                return failed(Statement::isConstraintError(insert.errorCode()) ? Result::Conflict
                                                                               : Result::Failed);
            }
            if (row->exists) {
                // Only loans need the mapping from old to new id, because repayments refer to them
                // by id.
                if (t == kLoans) {
                    newLoanIds.insert(row->id, insert.lastInsertId());
                }
            } else {
                sameIds.append(row->id);
            }
            ++outcome.reverted;
        }
        journal.added(table, sameIds);
    }
    // An edited repayment was given the loan id from its before image, and that loan may have been
    // deleted since, so it joins the check below.
    for (const RowState* row : updates[kRepayments]) {
        const QVariantList values = RowImage::values(row->before);
        if (values.size() > kLoanIdValue) {
            loansOfRestored.insert(values.at(kLoanIdValue).toLongLong());
        }
    }
    // Every repayment written back belongs to a loan of the account that is in the ledger.
    for (qint64 loan : loansOfRestored) {
        // The account is part of the condition: a loan id that now belongs to another account
        // counts 0 and ends in LoanGone.
        Statement exists(db,
                         QStringLiteral("select count(*) from jk_main where id = ? and "
                                        "userid = ?"),
                         {loan, userId});
        QMutexLocker lock(exists.lock());
        if (!exists.step()) {
            return failed(Result::Failed);
        }
        if (exists.integerAt(0) == 0) {
            return failed(Result::LoanGone);
        }
    }
    // Every loan touched: its outstanding amount from its repayments as they are now.
    for (qint64 loan : newLoanIds) {
        // Loans restored under a new id are not in the set yet, as it was filled with the ids from
        // the images.
        loans.insert(loan);
    }
    loans.unite(loansOfRestored);
    for (qint64 loan : loans) {
        // The set can still name loans that were removed above or came back under another id.
        // Their count is 0 and they are passed over, where the update would match no row and fail
        // the whole revert.
        qint64 count = 0;
        {
            Statement exists(db,
                             QStringLiteral("select count(*) from jk_main where id = ? and "
                                            "userid = ?"),
                             {loan, userId});
            QMutexLocker lock(exists.lock());
            if (!exists.step()) {
                return failed(Result::Failed);
            }
            count = exists.integerAt(0);
        }
        // The loans' own rule (LoanRepayments): the amount less the sum of the repayments.
        int changed = 0;
        // An amount of 1000 with repayments of 300 and 200 leaves 500. Without repayments sum() is
        // NULL, which would make the result NULL too; coalesce() turns it into 0 and the full 1000
        // stays outstanding. Exactly one row has to change, otherwise the revert is abandoned.
        if (count > 0 &&
            (!db.execute(QStringLiteral("update jk_main set qqqq2 = qqqq1 - (select "
                                        "coalesce(sum(hkqqqq), 0) from hk_list where "
                                        "hk_list.jkid = jk_main.id and hk_list.userid = ?) where "
                                        "id = ? and userid = ?"),
                         {userId, loan, userId}, nullptr, &changed) ||
             changed != 1)) {
            return failed(Result::Failed);
        }
    }

    outcome.details = revertDetails(entry);
    // The history entry is written before the commit, so it and the restored rows take effect
    // together or not at all. Passing entryId ties the new entry to the one it reverts.
    if (!journal.write(kKind, outcome.details, entryId) || !transaction.commit()) {
        return failed(Result::Failed);
    }
    outcome.entryId = journal.entryId();
    outcome.result = Result::Reverted;
    return outcome;
}

QString questionText(int changedLater) {
    return QStringLiteral("其中 ") + QString::number(changedLater) +
           QStringLiteral(" 笔之后又被修改过：");
}

QString messageFor(Result result) {
    // Each Result has its own case and there is no default, so a compiler that checks switches
    // over enums can point out a value added later. Failed leaves the switch for the general text
    // at the end.
    switch (result) {
        case Result::Reverted:
            return {};
        case Result::NotFound:
            return QStringLiteral("这次修改已不在修改历史中，无法撤销。");
        case Result::Conflict:
            return QStringLiteral(
                "要恢复的记录与账本中已有的记录冲突，无法撤销这次修改，账本没有任何改动。");
        case Result::LoanGone:
            return QStringLiteral(
                "这些还款所属的借款已被删除，无法撤销这次修改，账本没有任何改动。");
        case Result::LoanHasRepayments:
            return QStringLiteral(
                "这笔借款之后又登记了还款，请先取消这些还款，再撤销这次修改。账本没有任何改动。");
        case Result::AlreadyReverted:
            return QStringLiteral("这次修改已经撤销过了。");
        case Result::Failed:
            break;
    }
    return QStringLiteral("撤销修改失败，账本没有任何改动，请稍后再试。");
}

// The log line comes after revert() has committed, so a failed revert leaves none. A revert that
// changed no row has entryId 0 and is not logged either. Only the logged text is cut to
// kLogDetailsChars; the returned details stay whole.
Outcome revertAndLog(AppContext& context, qint64 entryId, Answer answer) {
    const Outcome outcome = revert(context.ledgerDb(), context.loggedInId(), entryId, answer);
    if (outcome.result == Result::Reverted && outcome.entryId != 0) {
        writeLogEntry(context, kKind, outcome.details.left(kLogDetailsChars));
    }
    return outcome;
}

}  // namespace ChangeRevert
