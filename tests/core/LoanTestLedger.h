#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

#include "core/loans/LoanQuery.h"
#include "core/store/Database.h"
#include "core/store/Schema.h"
#include "support/CoreApp.h"
#include "support/TempProgramDir.h"

// A temporary ledger file with the loan and repayment tables, and helpers to fill them.
struct LoanTestLedger {
    TempProgramDir dir;
    Database db;

    LoanTestLedger() {
        ensureCoreApp();
        Schema::createLedgerFile(path());
        db.open(path(), false);
        for (const QString& statement : Schema::upgradeStatements()) {
            db.execute(statement);  // jk_main and hk_list come from the start-up statements
        }
    }

    QString path() const { return dir.path() + QStringLiteral("/zb.brov"); }

    // Inserts a loan; QVariant() texts store NULL. outstanding defaults to the amount.
    qint64 addLoan(int userId, const QString& time, const QVariant& name, const QString& kind,
                   double amount, std::optional<double> outstanding = std::nullopt,
                   const QVariant& order = QString(), const QVariant& account = QString(),
                   const QVariant& remark = QString()) {
        qint64 id = 0;
        db.execute(QStringLiteral("INSERT INTO jk_main (userid, name, jktime, ddh, lc, qqqq1, "
                                  "qqqq2, fl, bs) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {userId, name, time, order, kind, amount, outstanding.value_or(amount), account,
                    remark},
                   &id);
        return id;
    }

    qint64 addRepayment(int userId, qint64 loanId, double amount) {
        qint64 id = 0;
        db.execute(
            QStringLiteral("INSERT INTO hk_list (userid, name, jkid, hktime, hkqqqq, fl, bs) "
                           "VALUES (?, '', ?, '2024-05-20 10:00:00', ?, '现金', '')"),
            {userId, loanId, amount}, &id);
        return id;
    }

    // The ids of a loaded list, top to bottom.
    static QList<qint64> ids(const LoanList& list) {
        QList<qint64> result;
        for (int row = 0; row < list.rows.size(); ++row) {
            result << list.rows.id(row);
        }
        return result;
    }

    int loanCount() {
        RecordSet rs = db.query(QStringLiteral("SELECT count(*) AS n FROM jk_main"));
        return rs.next() ? rs.integer(QStringLiteral("n")) : -1;
    }
};
