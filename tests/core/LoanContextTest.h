#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include "core/store/Database.h"
#include "support/LoggedInContext.h"

// A started ledger with account 7 logged in and account 8 beside it, for the loan tests.
struct LoanContextTest : ::testing::Test, LoggedInContext {
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(logIn(7, QStringLiteral("家庭")));
        addAccount(8, QStringLiteral("公司"));
    }
    Database& db() { return context.ledgerDb(); }

    // Inserts a loan as a fresh one (outstanding = amount) and gives its id.
    qint64 addLoan(int userId, const QString& name, const QString& kind, double amount) {
        qint64 id = 0;
        EXPECT_TRUE(db().execute(
            QStringLiteral("insert into jk_main (userid, name, jktime, ddh, lc, qqqq1, qqqq2, fl, "
                           "bs) values (?, ?, '2024-03-01 00:00:00', 'D-1', ?, ?, ?, '现金', '')"),
            {userId, name, kind, amount, amount}, &id));
        return id;
    }
    double outstanding(qint64 loanId) {
        RecordSet rs =
            db().query(QStringLiteral("select qqqq2 from jk_main where id = ?"), {loanId});
        return rs.next() ? rs.real(QStringLiteral("qqqq2")) : -99999;
    }
    // Loans whose outstanding amount is not their amount less their repayments.
    QStringList brokenInvariant() {
        QStringList broken;
        RecordSet rs = db().query(
            QStringLiteral("select id, qqqq1, qqqq2, (select coalesce(sum(hkqqqq), 0) from hk_list "
                           "where jkid = jk_main.id) as repaid from jk_main"));
        while (rs.next()) {
            const double expected = rs.real("qqqq1") - rs.real("repaid");
            if (std::abs(rs.real("qqqq2") - expected) > 1e-9) {
                broken << rs.text("id") + QStringLiteral(": ") + rs.text("qqqq2") +
                              QStringLiteral(" != ") + QString::number(expected);
            }
        }
        return broken;
    }
    int repaymentCount() {
        RecordSet rs = db().query(QStringLiteral("select count(*) as n from hk_list"));
        return rs.next() ? rs.integer("n") : -1;
    }
};
