/*
 * Builds an SQLite ledger with records, loans and repayments of two accounts, and boils its state
 * down to strings and numbers that a test can compare before and after a change. Call start()
 * first: it logs the accounts in and enables the log. fillSample() then writes through
 * addRecord(), addLoan() and plain SQL, and the remaining helpers read back over the same db().
 */
#pragma once

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QString>
#include <QStringList>

#include <cstring>
#include <string>

#include "core/history/ChangeHistory.h"
#include "core/history/ChangeJournal.h"
#include "core/store/Database.h"
#include "support/LoggedInContext.h"

// A started ledger with account 7 logged in beside account 8, some records and loans of both, and
// what the change history tests read of it: a digest of every stored value of the five tables.
struct ChangeHistoryTestLedger : LoggedInContext {
    // newest() reads only kUser's history, while contentHash() takes in the rows of both accounts,
    // so a change that spills over into kOther's data shows up in the digest.
    static constexpr int kUser = 7;
    static constexpr int kOther = 8;

    // A fatal failure ends only this function, so callers wrap start() in ASSERT_NO_FATAL_FAILURE
    // too, or they would go on with a half-prepared ledger.
    void start() {
        ASSERT_NO_FATAL_FAILURE(logIn(kUser, QStringLiteral("家庭")));
        ASSERT_NO_FATAL_FAILURE(addAccount(kOther, QStringLiteral("公司")));
        ASSERT_NO_FATAL_FAILURE(enableLog());
    }
    Database& db() { return context.ledgerDb(); }

    // The QVariant parameters let a caller choose the type bound to each column. EXPECT is used
    // because ASSERT macros do not compile in a function that returns a value.
    qint64 addRecord(int userId, const QVariant& time, const QVariant& category,
                     const QVariant& income, const QVariant& expense,
                     const QVariant& remark = QString()) {
        qint64 id = 0;
        EXPECT_TRUE(db().execute(
            QStringLiteral("insert into main_brov (addtime, lb, q1, q2, fl, bs, userid, ljr) "
                           "values (?, ?, ?, ?, '现金', ?, ?, '我')"),
            {time, category, income, expense, remark, userId}, &id));
        return id;
    }
    // The amount is bound twice, as the loan's amount and as what is outstanding, so a new loan
    // counts as wholly unpaid and passes brokenLoans().
    qint64 addLoan(int userId, const QString& name, const QString& kind, double amount) {
        qint64 id = 0;
        EXPECT_TRUE(db().execute(
            QStringLiteral("insert into jk_main (userid, name, jktime, ddh, lc, qqqq1, qqqq2, fl, "
                           "bs) values (?, ?, '2024-03-01 00:00:00', 'D-1', ?, ?, ?, '现金', '')"),
            {userId, name, kind, amount, amount}, &id));
        return id;
    }

    // Records with values of every storage class: NULL, numbers stored as text, a number needing
    // all 17 digits, a large integer, a REAL in the DATETIME column, a BLOB in a text column.
    void fillSample() {
        addRecord(kUser, QStringLiteral("2024-05-01 08:00:00"), QStringLiteral("餐饮"), 0, 12.5);
        addRecord(kUser, QStringLiteral("2024-05-02 09:30:00"), QStringLiteral("工资"),
                  QStringLiteral("8000"), QStringLiteral(""), QVariant());
        // 0.1 + 0.2 is 0.30000000000000004 as a double; a copy rounded to 15 digits would come
        // back as 0.3 and change the digest.
        addRecord(kUser, QStringLiteral("2024-05-03 10:00:00"), QVariant(), 0.1 + 0.2,
                  QStringLiteral("abc"), QStringLiteral("备注"));
        // The integer is 2^53 + 1, which no double can hold: a detour through one gives
        // 9007199254740992.
        addRecord(kUser, 45000.25, QStringLiteral("交通"), Q_INT64_C(9007199254740993), 3);
        // The length is passed because the first byte is zero, where a plain C string would end.
        addRecord(kUser, QStringLiteral("2024-05-04 11:00:00"), QStringLiteral("购物"), 0, 99.99,
                  QByteArray("\x00\x01\xff", 3));
        addRecord(kOther, QStringLiteral("2024-05-01 08:00:00"), QStringLiteral("餐饮"), 0, 7);
        const qint64 loan = addLoan(kUser, QStringLiteral("张三"), QStringLiteral("借出"), 1000);
        EXPECT_TRUE(db().execute(
            QStringLiteral("insert into hk_list (userid, name, jkid, hktime, hkqqqq, fl, bs) "
                           "values (?, '张三', ?, '2024-04-01 10:00:00', 300.3, '现金', '')"),
            {kUser, loan}));
        // Completes the repayment inserted above: 1000 - 300.3 leaves 699.7 outstanding. Without
        // it brokenLoans() would list this loan.
        EXPECT_TRUE(db().execute(
            QStringLiteral("update jk_main set qqqq2 = qqqq1 - 300.3 where id = ?"), {loan}));
        addLoan(kUser, QStringLiteral("李四"), QStringLiteral("借入"), 500);
        addLoan(kOther, QStringLiteral("王五"), QStringLiteral("借出"), 80);
    }

    // Every stored value of the five tables, with its storage class and every bit of a number.
    std::string contentHash() {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (const char* table : {"admin_brov", "main_brov", "orlwen_set", "jk_main", "hk_list"}) {
            QStringList columns;
            // The columns are read from the schema, so a new column enters the digest by itself.
            // Each one yields two result columns, its type at an even index and its value right
            // after.
            RecordSet info = db().query(QStringLiteral("select name from pragma_table_info(?)"),
                                        {QString::fromLatin1(table)});
            while (info.next()) {
                columns << QStringLiteral("typeof(%1), %1").arg(info.textAt(0));
            }
            hash.addData(QByteArray(table));
            // A fixed row order keeps the digest independent of how SQLite happens to walk the
            // table.
            Statement rows(db(), QStringLiteral("select ") + columns.join(QStringLiteral(", ")) +
                                     QStringLiteral(" from ") + QString::fromLatin1(table) +
                                     QStringLiteral(" order by id"));
            Statement::RowReader reader(rows);
            while (reader.step()) {
                for (int i = 0; i < columns.size() * 2; i += 2) {
                    const std::string_view type = reader.utf8(i);
                    hash.addData(QByteArrayView(type.data(), qsizetype(type.size())));
                    const Statement::Cell cell = reader.cell(i + 1);
                    // Numbers are hashed as their raw bytes in memory, so digests compare only
                    // between machines of the same byte order.
                    if (type == "integer") {
                        const qint64 value = reader.integer(i + 1);
                        hash.addData(
                            QByteArrayView(reinterpret_cast<const char*>(&value), sizeof value));
                    } else if (type == "real") {
                        hash.addData(QByteArrayView(reinterpret_cast<const char*>(&cell.number),
                                                    sizeof cell.number));
                    } else {
                        // Text, blobs and NULL end here; the type name hashed before tells a NULL
                        // from an empty text.
                        hash.addData(
                            QByteArrayView(cell.bytes.data(), qsizetype(cell.bytes.size())));
                    }
                    hash.addData(QByteArrayView("\x1f", 1));
                }
            }
        }
        return hash.result().toHex().toStdString();
    }

    // Loans whose outstanding amount is not their amount less their repayments, joined.
    std::string brokenLoans() {
        QStringList broken;
        // A sum over no rows is NULL and would make the whole difference NULL, hence the coalesce
        // for loans without repayments.
        RecordSet rs = db().query(
            QStringLiteral("select id, qqqq1 - (select coalesce(sum(hkqqqq), 0) from hk_list "
                           "where jkid = jk_main.id) - qqqq2 from jk_main"));
        while (rs.next()) {
            // Decimal amounts such as 300.3 are inexact in binary, so a tiny remainder is not a
            // broken loan.
            if (std::abs(rs.realAt(1)) > 1e-9) {
                broken << rs.textAt(0);
            }
        }
        return broken.join(u',').toStdString();
    }

    // The tables' names in order, joined.
    std::string tables() {
        QStringList names;
        RecordSet rs = db().query(
            QStringLiteral("select name from sqlite_master where type = 'table' order by name"));
        while (rs.next()) {
            names << rs.textAt(0);
        }
        return names.join(u',').toStdString();
    }

    // Relies on entries() listing the latest entry first; without history it returns a default
    // Entry.
    ChangeHistory::Entry newest() {
        const QList<ChangeHistory::Entry> all = ChangeHistory::entries(db(), kUser, {});
        return all.isEmpty() ? ChangeHistory::Entry{} : all.first();
    }
    // -1 means the query gave no row, which a count of 0 does not.
    int count(const QString& sql) {
        RecordSet rs = db().query(sql);
        return rs.next() ? static_cast<int>(rs.integerAt(0)) : -1;
    }
};
