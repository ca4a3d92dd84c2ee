/*
 * Checks the steps around editing one record: the time and amounts the edit window starts with,
 * the update itself and the text for the log. The database tests put rows of accounts 7 and 8 in
 * main_brov and act as account 7, so that each lookup has to match both the id and the owner. A
 * record that cannot be found that way leaves the ledger unchanged, or leaves the list's texts in
 * the window.
 */
#include <gtest/gtest.h>

#include "core/records/RecordEdit.h"
#include "support/LoggedInContext.h"

TEST(RecordEdit, StartingTimeForEachTimeDisplay) {
    // Passed in instead of read from the clock, so the result is fixed. The single-digit seconds
    // show that the time is padded: 5 becomes "05".
    const QTime now(15, 20, 5);
    struct Case {
        const char16_t* shown;
        const char16_t* expected;
    };
    const Case cases[] = {
        {u"2024-05-01 08:30:00", u"2024-05-01 08:30:00"},  // date and time: kept
        {u"2024-05-01 星期三", u"2024-05-01 15:20:05"},    // date and weekday
        {u"2024-05-01", u"2024-05-01 15:20:05"},           // date only
    };
    for (const Case& c : cases) {
        // Compared as std::string so that gtest prints readable text on a failure.
        EXPECT_EQ(RecordEdit::startingRecordTime(QString::fromUtf16(c.shown), now).toStdString(),
                  QString::fromUtf16(c.expected).toStdString());
    }
}

TEST(RecordEdit, LogText) {
    // The first two arguments are the old and the new income, and the next two stand for the
    // expense.
    EXPECT_EQ(RecordEdit::logText(QStringLiteral("10"), QStringLiteral("60"), QStringLiteral("0"),
                                  QStringLiteral("0")),
              QStringLiteral("原收入：10元，改成收入：60元；原支出：0元，改成支出：0"));
}

TEST(RecordEdit, UpdatesOnlyTheAccountsRecord) {
    LoggedInContext ledger;
    // A fatal failure inside a helper returns only from that helper; the macro ends the test as
    // well.
    ASSERT_NO_FATAL_FAILURE(ledger.logIn(7, QStringLiteral("家庭")));
    Database& db = ledger.context.ledgerDb();
    // The two records differ only in id and owner, so a refusal for record 2 can only come from
    // its account.
    ASSERT_TRUE(db.execute(QStringLiteral(
        "insert into main_brov (id, addtime, lb, q1, q2, fl, bs, userid, ljr) values "
        "(1, '2024-05-01 08:30:00', '餐饮', 0, 12, '现金', '', 7, ''), "
        "(2, '2024-05-01 08:30:00', '餐饮', 0, 12, '现金', '', 8, '')")));
    // Order: time, category, income, expense, account, handler, remark. The values differ from
    // those stored, so the checks below notice a field that was left out or written to the wrong
    // column.
    const RecordChange change{QStringLiteral("2024-05-02 09:00:00"),
                              QStringLiteral("工资"),
                              QStringLiteral("60"),
                              QStringLiteral("0"),
                              QStringLiteral("银行卡"),
                              QStringLiteral("张三"),
                              QStringLiteral("公司午餐")};
    EXPECT_TRUE(RecordEdit::update(db, 7, QStringLiteral("1"), change));
    RecordSet rs = db.query(QStringLiteral("select * from main_brov where id = 1"));
    ASSERT_TRUE(rs.next());
    EXPECT_EQ(rs.text("addtime"), QStringLiteral("2024-05-02 09:00:00"));
    EXPECT_EQ(rs.text("lb"), QStringLiteral("工资"));
    EXPECT_EQ(rs.real("q1"), 60.0);
    EXPECT_EQ(rs.real("q2"), 0.0);
    EXPECT_EQ(rs.text("fl"), QStringLiteral("银行卡"));
    EXPECT_EQ(rs.text("ljr"), QStringLiteral("张三"));
    EXPECT_EQ(rs.text("bs"), QStringLiteral("公司午餐"));

    // Another account's record, a missing record and a malformed id are refused.
    EXPECT_FALSE(RecordEdit::update(db, 7, QStringLiteral("2"), change));
    EXPECT_FALSE(RecordEdit::update(db, 7, QStringLiteral("99"), change));
    EXPECT_FALSE(RecordEdit::update(db, 7, QStringLiteral("1 or 1=1"), change));
    // A refusal must also leave the other account's row as it was, so it is read back.
    RecordSet other = db.query(QStringLiteral("select lb from main_brov where id = 2"));
    ASSERT_TRUE(other.next());
    EXPECT_EQ(other.text("lb"), QStringLiteral("餐饮"));
}

// The edit window shows what is stored: an amount stored as text ("" for one left empty) as it
// is, a stored number as the list shows it.
TEST(RecordEdit, ShownAmountsAreTheStoredOnes) {
    LoggedInContext ledger;
    ASSERT_NO_FATAL_FAILURE(ledger.logIn(7, QStringLiteral("家庭")));
    Database& db = ledger.context.ledgerDb();
    // SQLite keeps '' as text even in a numeric column, so the rows hold all three kinds the edit
    // window must tell apart: text, number and NULL.
    ASSERT_TRUE(db.execute(QStringLiteral(
        "insert into main_brov (id, addtime, lb, q1, q2, fl, bs, userid, ljr) values "
        "(1, '2024-05-01 08:30:00', '餐饮', '', 12.5, '', '', 7, ''), "
        "(2, '2024-05-01 08:30:00', '餐饮', 3, null, '', '', 7, ''), "
        "(3, '2024-05-01 08:30:00', '餐饮', '', '', '', '', 8, '')")));
    // The list's texts, as the main window hands them over.
    const RecordEdit::AmountTexts listed{QStringLiteral("listed income"),
                                         QStringLiteral("listed expense")};
    struct Case {
        const char* id;
        const char* income;
        const char* expense;
    };
    const Case cases[] = {
        {"1", "", "listed expense"},                // "" stays "", a number keeps the list's text
        {"2", "listed income", ""},                 // NULL is nothing stored
        {"3", "listed income", "listed expense"},   // another account's record
        {"99", "listed income", "listed expense"},  // gone meanwhile
        {"x", "listed income", "listed expense"},
    };
    for (const Case& c : cases) {
        // Each amount is decided by itself. Record 1 has '' as income, which gives "", and the
        // number 12.5 as expense, which keeps the list's text. When no record of account 7
        // matches, both of the list's texts come back.
        const RecordEdit::AmountTexts shown =
            RecordEdit::shownAmounts(db, 7, QString::fromLatin1(c.id), listed);
        EXPECT_EQ(shown.income.toStdString(), c.income) << "record " << c.id;
        EXPECT_EQ(shown.expense.toStdString(), c.expense) << "record " << c.id;
    }
}
