/*
 * Registers and cancels repayments in hk_list and keeps each loan's stored outstanding amount in
 * jk_main in step with them. A change opens a transaction, reads what it needs, then runs journal,
 * row change, recomputation and commit as one chain of conditions, so the first failing step skips
 * the rest and returns an outcome whose done is still false. The two AndLog functions wrap these
 * changes for the logged-in account and add the operation-log entry afterwards, with its wording
 * built by the same functions as the journal's.
 */
#include "core/loans/LoanRepayments.h"

#include <cmath>

#include "core/history/ChangeJournal.h"
#include "core/oplog/OperationLog.h"
#include "core/startup/AppContext.h"
#include "core/store/Database.h"
#include "core/text/TextFormats.h"

namespace LoanRepayments {

namespace {

// The date part of a stored date-time text.
QString datePart(const QString& dateTime) {
    // "2024-03-01 09:30:00" gives "2024-03-01"; a shorter text comes back whole, and nothing
    // checks that it is a date.
    return dateTime.left(10);
}

}  // namespace

bool recomputeOutstanding(Database& db, int userId, qint64 loanId, double* outstanding) {
    int changed = 0;
    // The sum comes from the rows stored at this moment, so callers insert or delete first. With
    // an amount of 100 and repayments of 30 and 20 this stores 50. Without coalesce a loan with no
    // repayments left would get null, since sum over no rows is null.
    if (!db.execute(QStringLiteral("update jk_main set qqqq2 = qqqq1 - "
                                   "(select coalesce(sum(hkqqqq), 0) from hk_list "
                                   "where hk_list.jkid = jk_main.id and hk_list.userid = ?) "
                                   "where id = ? and userid = ?"),
                    {userId, loanId, userId}, nullptr, &changed) ||
        changed != 1) {
        // An update that matches no row still succeeds, so only the count reveals a missing loan.
        return false;
    }
    RecordSet rs = db.query(QStringLiteral("select qqqq2 from jk_main where id = ? and userid = ?"),
                            {loanId, userId});
    if (!rs.next()) {
        return false;
    }
    *outstanding = rs.real(QStringLiteral("qqqq2"));
    return true;
}

RepaymentList load(Database& db, int userId, qint64 loanId) {
    RepaymentList list;
    {
        // The block ends this record set's life before the repayments are queried.
        RecordSet loan =
            db.query(QStringLiteral("select qqqq2 from jk_main where id = ? and userid = ?"),
                     {loanId, userId});
        // A missing loan leaves ok false, while a loan without repayments ends with ok true and no
        // rows.
        if (!loan.next()) {
            return list;
        }
        list.outstanding = loan.real(QStringLiteral("qqqq2"));
    }
    RecordSet rs = db.query(QStringLiteral("select id, hktime, hkqqqq, fl, bs from hk_list "
                                           "where userid = ? and jkid = ? "
                                           "order by hktime desc, id desc"),
                            {userId, loanId});
    while (rs.next()) {
        RepaymentRow row;
        row.id = rs.integer64(QStringLiteral("id"));
        row.date = datePart(rs.text(QStringLiteral("hktime")));
        row.amount = rs.real(QStringLiteral("hkqqqq"));
        row.account = rs.text(QStringLiteral("fl"));
        row.remark = rs.text(QStringLiteral("bs"));
        list.total += row.amount;
        list.rows.append(row);
    }
    // The loop also stops when reading fails, so rows gathered before a failure can be in the list
    // while ok is false.
    list.ok = !rs.failed();
    return list;
}

RepaymentOutcome registerRepayment(Database& db, int userId, qint64 loanId,
                                   const NewRepayment& repayment) {
    RepaymentOutcome outcome;
    // The finite test is needed on its own: NaN compares false with everything and would pass the
    // second test.
    if (!std::isfinite(repayment.amount) || repayment.amount <= 0.0000001) {
        return outcome;
    }
    Transaction transaction(db);
    if (!transaction.isActive()) {
        return outcome;
    }
    QString name;
    {
        // Finding the loan under this userid comes before the insert, so no repayment is stored
        // for a loan the account does not have.
        RecordSet loan =
            db.query(QStringLiteral("select name from jk_main where id = ? and userid = ?"),
                     {loanId, userId});
        if (!loan.next()) {
            return outcome;
        }
        name = loan.text(QStringLiteral("name"));
    }
    ChangeJournal journal(db, userId);
    double outstanding = 0;
    // The order matters: the loan is touched before its row changes, and the recomputation follows
    // the insert. For an untouched loan of 100, a repayment of 30 gives 70; recomputed earlier, it
    // would stay at 100.
    if (!journal.touch(RowImage::Table::Loans, {loanId}) ||
        !db.execute(
            QStringLiteral("insert into hk_list (userid, name, jkid, hktime, hkqqqq, fl, bs) "
                           "values (?, ?, ?, ?, ?, ?, ?)"),
            {userId, name, loanId, repayment.time, repayment.amount, repayment.account,
             repayment.remark}) ||
        !recomputeOutstanding(db, userId, loanId, &outstanding) ||
        !journal.write(QStringLiteral("还款登记"),
                       registerLogText(name, datePart(repayment.time), repayment.amount)) ||
        !transaction.commit()) {
        return outcome;
    }
    outcome.done = true;
    outcome.outstanding = outstanding;
    outcome.loanName = name;
    return outcome;
}

RepaymentOutcome cancelRepayment(Database& db, int userId, qint64 loanId, qint64 repaymentId) {
    RepaymentOutcome outcome;
    Transaction transaction(db);
    if (!transaction.isActive()) {
        return outcome;
    }
    RepaymentRow removed;
    {
        // Matching jkid ties the repayment to the loan recomputed below; the delete itself checks
        // only id and userid. The fields are copied now because the journal text and the outcome
        // need them once the row is gone.
        RecordSet rs = db.query(QStringLiteral("select hktime, hkqqqq, fl, bs from hk_list "
                                               "where id = ? and userid = ? and jkid = ?"),
                                {repaymentId, userId, loanId});
        if (!rs.next()) {
            return outcome;
        }
        removed.id = repaymentId;
        removed.date = datePart(rs.text(QStringLiteral("hktime")));
        removed.amount = rs.real(QStringLiteral("hkqqqq"));
        removed.account = rs.text(QStringLiteral("fl"));
        removed.remark = rs.text(QStringLiteral("bs"));
    }
    int deleted = 0;
    double outstanding = 0;
    ChangeJournal journal(db, userId);
    // Both rows are touched while the repayment still exists. A delete count other than 1 stops
    // the chain before the recomputation and the commit.
    if (!journal.touch(RowImage::Table::Repayments, {repaymentId}, ChangeJournal::Rows::Go) ||
        !journal.touch(RowImage::Table::Loans, {loanId}) ||
        !db.execute(QStringLiteral("delete from hk_list where id = ? and userid = ?"),
                    {repaymentId, userId}, nullptr, &deleted) ||
        deleted != 1 || !recomputeOutstanding(db, userId, loanId, &outstanding) ||
        !journal.write(QStringLiteral("取消还款"),
                       cancelLogText(removed.date, removed.account, removed.amount)) ||
        !transaction.commit()) {
        return outcome;
    }
    outcome.done = true;
    outcome.outstanding = outstanding;
    outcome.repayment = removed;
    return outcome;
}

QString registerLogText(const QString& loanName, const QString& date, double amount) {
    return loanName + QStringLiteral(" 于") + date + QStringLiteral("还款") + amountText(amount) +
           QStringLiteral("元。");
}

QString cancelLogText(const QString& date, const QString& account, double amount) {
    return date + QStringLiteral("还款到") + account + QStringLiteral("的") + amountText(amount) +
           QStringLiteral("元");
}

RepaymentOutcome registerAndLog(AppContext& context, qint64 loanId, const NewRepayment& repayment) {
    const RepaymentOutcome outcome =
        registerRepayment(context.ledgerDb(), context.loggedInId(), loanId, repayment);
    // The entry is written after the commit, so the outcome returned does not depend on it.
    if (outcome.done) {
        writeLogEntry(
            context, QStringLiteral("还款登记"),
            registerLogText(outcome.loanName, datePart(repayment.time), repayment.amount));
    }
    return outcome;
}

RepaymentOutcome cancelAndLog(AppContext& context, qint64 loanId, qint64 repaymentId) {
    const RepaymentOutcome outcome =
        cancelRepayment(context.ledgerDb(), context.loggedInId(), loanId, repaymentId);
    if (outcome.done) {
        writeLogEntry(context, QStringLiteral("取消还款"),
                      cancelLogText(outcome.repayment.date, outcome.repayment.account,
                                    outcome.repayment.amount));
    }
    return outcome;
}

}  // namespace LoanRepayments
