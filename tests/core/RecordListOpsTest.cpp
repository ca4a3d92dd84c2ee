/*
 * Tests the operations behind the record list: choosing the rows to highlight, wording the totals
 * and deletion messages, and deleting records from the ledger. The first two kinds work on a
 * filled model or on plain numbers and need no database. Deletion runs against a test ledger,
 * where the tests look at what is left in the table afterwards, since the return value alone
 * doesn't show which records went.
 */
#include <gtest/gtest.h>

#include "RecordQueryTestLedger.h"
#include "core/recordlist/RecordListOps.h"

namespace {

// Ids count up from 1 in list order. The times pass through fromLatin1(), so they must be plain
// ASCII; texts such as "昨天" would be garbled.
void fill(RecordListModel& model, const QList<std::tuple<const char*, double, double>>& rows) {
    qint64 id = 1;
    for (const auto& [time, income, expense] : rows) {
        model.appendRecord(id++, QString::fromLatin1(time), QStringLiteral("餐饮"), income, expense,
                           QStringLiteral("现金"), QString(), QString());
    }
}

}  // namespace

TEST(RecordListOps, ColouringModesPickTheirRows) {
    // The rows are deliberately out of date order: 05-03 returns at the end, so grouping by
    // neighbouring rows and grouping by date give different answers.
    const auto rows = QList<std::tuple<const char*, double, double>>{
        {"2024-05-03 20:00:00", 0, 5}, {"2024-05-03 08:00:00", 10, 0},
        {"2024-05-02 09:00:00", 0, 0}, {"2024-05-01 23:00:00", 1e-8, 3},
        {"2024-05-01 07:00:00", 0, 0}, {"2024-05-03 07:00:00", 2, 2}};
    RecordListModel model;
    qint64 id = 1;
    for (const auto& [time, income, expense] : rows) {
        model.appendRecord(id++, QString::fromLatin1(time), QStringLiteral("餐饮"), income, expense,
                           QStringLiteral("现金"), QString(), QString());
    }
    struct Case {
        int mode;
        QVector<int> rows;
    };
    // Mode 1 takes every other row starting with the first, 2 alternates by runs of equal dates, 3
    // takes rows with an expense and 4 rows with an income. Mode 0 and the unknown modes 5 and -1
    // highlight nothing. Row 5 has both an income and an expense, so it appears under 3 and 4.
    const Case cases[] = {
        {0, {}},
        {1, {0, 2, 4}},
        // Runs: 05-03 plain, 05-02 highlighted, 05-01 plain, 05-03 again (not adjacent) a new
        // run, highlighted.
        {2, {2, 5}},
        {3, {0, 3, 5}},
        {4, {1, 5}},  // 1e-8 counts as zero
        {5, {}},
        {-1, {}},
    };
    // The choice must not depend on how times are displayed, so each case is repeated under the
    // three time modes on the same model.
    for (const char* mode : {"a", "b", "c"}) {
        model.setTimeMode(QString::fromLatin1(mode));
        for (const Case& c : cases) {
            EXPECT_EQ(RecordListOps::rowsToHighlight(c.mode, model), c.rows)
                << "colouring " << c.mode << " time mode " << mode;
        }
    }
    // Dates read from times of other forms and from a row the edit window rewrote.
    RecordListModel mixed;
    mixed.setTimeMode(QStringLiteral("b"));
    fill(mixed, {{"2024-05-03 20:00:00", 0, 1},
                 {"2024/5/3 8:00", 0, 0},
                 {"2024-05-02 09:00:00", 0, 0},
                 {"2024-05-02 08:00:00", 0, 0}});
    // Amounts of an edited row are judged from their texts, whatever notation was typed:
    // "0.00000001" is small enough to count as zero, while "1e-3" is 0.001 and counts as an
    // expense.
    mixed.setRowTexts(
        3, {QStringLiteral("2024-05-01 08:00:00"), QStringLiteral("餐饮"),
            QStringLiteral("0.00000001"), QStringLiteral("1e-3"), QString(), QString(), QString()});
    // Rows 0 and 1 spell the same day differently and form one plain run, row 2 is the highlighted
    // run of 05-02, and row 3 now belongs to 05-01 and starts a plain one. Had the edit been
    // ignored, row 3 would join row 2 and be highlighted too.
    EXPECT_EQ(RecordListOps::rowsToHighlight(2, mixed), (QVector<int>{2}));
    EXPECT_EQ(RecordListOps::rowsToHighlight(3, mixed), (QVector<int>{0, 3}));
    EXPECT_EQ(RecordListOps::rowsToHighlight(4, mixed), (QVector<int>{}));

    // Mode 1 with five rows: rows 1, 3 and 5 counting from 1.
    model.removeRowAt(5);
    EXPECT_EQ(RecordListOps::rowsToHighlight(1, model), (QVector<int>{0, 2, 4}));
}

TEST(RecordListOps, TotalsTextsWithAndWithoutAverages) {
    // The arguments are income, expense and a number of days. With 0 days or 1 day the averages
    // are left out; for 1 they would only repeat the totals, and for 0 they would divide by zero.
    EXPECT_EQ(RecordListOps::totalsText(0, 0, 0),
              QStringLiteral("当前记录总收入：0.00 元，总支出：0.00 元，结余：0.00 元"));
    EXPECT_EQ(RecordListOps::totalsText(112.5, 0, 1),
              QStringLiteral("当前记录总收入：112.50 元，总支出：0.00 元，结余：112.50 元"));
    EXPECT_EQ(
        RecordListOps::totalsText(0, 0, 31),
        QStringLiteral("当前记录总收入：0.00 元（平均每天收入：0.00元），总支出：0.00 元（平均每天"
                       "支出：0.00元），结余：0.00 元（总平均每天收入：0.00元）"));
    // The averages are 1000 / 20 = 50.00, 1500.5 / 20 = 75.025 shown as 75.03, and -500.5 / 20 =
    // -25.025 shown as -25.03. The balance and its average keep their minus sign.
    EXPECT_EQ(RecordListOps::totalsText(1000, 1500.5, 20),
              QStringLiteral("当前记录总收入：1000.00 元（平均每天收入：50.00元），总支出：1500.50 "
                             "元（平均每天支出：75.03元），结余：-500.50 元（总平均每天收入：-25."
                             "03元）"));
    // Negative and zero day counts (a date search with the boxes the wrong way) give no averages.
    EXPECT_FALSE(RecordListOps::totalsText(1, 1, -3).contains(QStringLiteral("平均")));
}

TEST(RecordListOps, SelectionTotals) {
    RecordListModel model;
    fill(model, {{"2024-05-01 08:00:00", 10, 0},
                 {"2024-05-01 08:00:00", 0, 2.5},
                 {"2024-05-01 08:00:00", 99, 0}});
    // Rows 0 and 1 give 10 - 2.5 = 7.50. The 99 of row 2 is not selected and must stay out of the
    // sum.
    EXPECT_EQ(RecordListOps::selectionTotalsText(model, {0, 1}),
              QStringLiteral("选择的 2 行账目中，总收入：10.00元，总支出：2.50元，结余：7.50元"));
    // Fewer than two selected rows give a request to select more instead of a total, both for one
    // row and for none.
    EXPECT_EQ(RecordListOps::selectionTotalsText(model, {2}),
              QStringLiteral("最少要选择两行账目才能统计的"));
    EXPECT_EQ(RecordListOps::selectionTotalsText(model, {}),
              QStringLiteral("最少要选择两行账目才能统计的"));
    // The balance of one row is written like a list cell, "-2.5", without the two fixed decimals
    // of the totals.
    EXPECT_EQ(RecordListOps::balanceText(model, 1), QStringLiteral("-2.5"));
}

TEST(RecordListOps, DeleteTexts) {
    // The second argument is in milliseconds and is shown in seconds with two decimals: 1234
    // becomes 1.23, and 5 is 0.005, rounded up to 0.01.
    EXPECT_EQ(RecordListOps::deletedText(3, 1234),
              QStringLiteral("选择的 3 个记录已删除完毕！共耗时：1.23秒"));
    EXPECT_EQ(RecordListOps::deletedText(1, 5),
              QStringLiteral("选择的 1 个记录已删除完毕！共耗时：0.01秒"));
    EXPECT_EQ(RecordListOps::deleteQuestionText(3),
              QStringLiteral("您确定要删除选择好的这3个记录吗？删除后无法恢复的！"));
    EXPECT_EQ(RecordListOps::deleteLogDetails(3), QStringLiteral("共删除了3个记录"));
}

TEST(RecordListOps, DeleteRemovesOnlyTheLedgersOwnRecords) {
    TestLedger ledger;
    QList<qint64> mine;
    // Grouping the inserts in one transaction spares a separate commit for each of the 1203
    // records.
    Transaction tx(ledger.db);
    for (int i = 0; i < 1203; ++i) {  // more ids than one statement takes
        mine << ledger.add(1, "2024-05-01 08:00:00", "餐饮", 0, 1);
    }
    // Committed before the delete, so that deleteRecords() starts on a connection with no
    // transaction open.
    tx.commit();
    const qint64 keep = ledger.add(1, "2024-05-01 08:00:00", "餐饮", 0, 1);
    const qint64 theirs = ledger.add(2, "2024-05-01 08:00:00", "餐饮", 0, 1);
    // The id list also holds a record of user 2, while the call acts for user 1. That record must
    // stay, and the call still succeeds: an id that belongs to someone else is passed over and is
    // no error.
    ASSERT_TRUE(RecordListOps::deleteRecords(ledger.db, 1, QList<qint64>(mine) << theirs));
    RecordSet rs = ledger.db.query(QStringLiteral("SELECT id FROM main_brov ORDER BY id"));
    QList<qint64> left;
    while (rs.next()) {
        left << rs.integer64(QStringLiteral("id"));
    }
    // Two records are left for different reasons: "keep" belongs to user 1 but was not in the
    // list, "theirs" was in the list but belongs to user 2.
    EXPECT_EQ(left, (QList<qint64>{keep, theirs}));
    // An empty list is a success with nothing to do.
    EXPECT_TRUE(RecordListOps::deleteRecords(ledger.db, 1, {}));
}

TEST(RecordListOps, AFailedDeleteLeavesEveryRecord) {
    TestLedger ledger;
    QList<qint64> ids;
    Transaction tx(ledger.db);
    for (int i = 0; i < 800; ++i) {
        ids << ledger.add(1, "2024-05-01 08:00:00", "餐饮", 0, 1);
    }
    tx.commit();
    // The 700th record refuses to go: it is in the second statement, after the first 500 went.
    ASSERT_TRUE(ledger.db.execute(
        QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON main_brov WHEN old.id = %1 "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END")
            .arg(ids.at(699))));
    // RAISE(ABORT) undoes only the statement that hit the trigger and leaves an open transaction
    // open. The 500 records removed by the first statement come back only if deleteRecords() rolls
    // the whole transaction back.
    EXPECT_FALSE(RecordListOps::deleteRecords(ledger.db, 1, ids));
    RecordSet rs = ledger.db.query(QStringLiteral("SELECT count(*) AS n FROM main_brov"));
    ASSERT_TRUE(rs.next());
    EXPECT_EQ(rs.integer(QStringLiteral("n")), 800);
    // A transaction left open after the failure would take in later writes on this connection, so
    // the failed call has to end it.
    EXPECT_FALSE(ledger.db.inTransaction());
}
