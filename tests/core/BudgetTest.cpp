/*
 * Runs the budget code against a ledger database, from stored amounts to the texts shown to the
 * user. The fixture's helpers write records and budgets for account 7, and the tests read them
 * back as a BudgetMonth, which joins a BudgetStore plan with MonthSpending sums, or as finished
 * status and warning lines. The two plain tests at the middle need no ledger and feed values in
 * directly. Budgets are whole cents while records hold decimal yuan, so the expected numbers
 * differ by a factor of 100. Warnings are asked for after the records are stored, so the order of
 * save and question matters.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "core/backup/BackupRestore.h"
#include "core/backup/LedgerBackup.h"
#include "core/budget/BudgetCrossing.h"
#include "core/budget/BudgetMonth.h"
#include "core/budget/BudgetStatus.h"
#include "core/budget/BudgetStore.h"
#include "core/budget/BudgetWarnings.h"
#include "core/budget/MonthSpending.h"
#include "core/records/RecordBatch.h"
#include "core/records/RecordEdit.h"
#include "support/LoggedInContext.h"

namespace {

using BudgetStore::Kind;

// gtest builds a new fixture object for each test, so each starts with its own LoggedInContext.
// The helpers write as account 7 unless told otherwise; 8 serves as the other account that must
// stay separate.
class BudgetLedger : public ::testing::Test {
protected:
    // The login helper reports trouble through gtest failures, which would not stop the caller by
    // themselves. The wrapper turns a fatal one into a failed SetUp, and gtest then skips the test
    // body.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(ledger.logIn(7, QStringLiteral("家庭"))); }
    Database& db() { return ledger.context.ledgerDb(); }

    // The caller picks the id so that a later edit or delete can name the record. q1 takes the
    // income and q2 the expense, both in yuan. A failed ASSERT leaves only this helper, not the
    // test that called it.
    void insert(int id, const QString& time, const QString& category, double income, double expense,
                int userId = 7) {
        ASSERT_TRUE(db().execute(
            QStringLiteral("insert into main_brov (id, addtime, lb, q1, q2, fl, bs, userid, ljr) "
                           "values (?, ?, ?, ?, ?, '现金', '', ?, '')"),
            {id, time, category, income, expense, userId}));
    }
    // An empty month stores the monthly amount, which holds for each month without one of its own;
    // a month such as 2024-05 stores that month's own. The category is left empty for the total
    // and the income target.
    void set(Kind kind, const QString& category, const QString& month, qint64 cents) {
        ASSERT_TRUE(BudgetStore::setAmount(db(), 7, kind, category, month, cents));
    }
    // ASSERT cannot be used in a function that returns a value, so a failed read is recorded with
    // EXPECT and the month is built from an empty plan or empty sums instead of dereferencing an
    // empty optional.
    BudgetMonth month(const QString& m) {
        const auto plan = BudgetStore::monthPlan(db(), 7, m);
        const auto sums = MonthSpending::read(db(), 7, m);
        EXPECT_TRUE(plan && sums);
        return BudgetMonth(m, plan.value_or(BudgetStore::MonthPlan{}),
                           sums.value_or(MonthSpending::Sums{}), {});
    }
    // The spending per category of the month in cents, by an SQL GROUP BY of its own.
    QMap<QString, qint64> groupBy(const QString& m) {
        QMap<QString, qint64> result;
        // Refunds lower the spending because income is subtracted, so a pure income category comes
        // out negative. Rounding happens once, after the sum, so that fractions like 0.1 + 0.2
        // still give exactly 30 cents. The month is picked by the first seven characters of the
        // time, independently of the start and end bounds MonthSpending works with.
        RecordSet rs = db().query(
            QStringLiteral("select lb, cast(round((sum(q2) - sum(q1)) * 100) as integer) as c "
                           "from main_brov where userid = 7 and substr(addtime, 1, 7) = ? "
                           "group by lb"),
            {m});
        while (rs.next()) {
            result.insert(rs.textAt(0), rs.integer64(QStringLiteral("c")));
        }
        return result;
    }
    QMap<QString, qint64> spentOf(const BudgetMonth& m) {
        QMap<QString, qint64> result;
        for (const BudgetMonth::Line& line : m.lines()) {
            result.insert(line.category, line.spent);
        }
        return result;
    }
    // Sorted by name, so that two snapshots can be compared directly and a swapped table would
    // show even if the count stayed the same.
    QStringList tables() {
        QStringList names;
        RecordSet rs = db().query(
            QStringLiteral("select name from sqlite_master where type = 'table' order by name"));
        while (rs.next()) {
            names << rs.textAt(0);
        }
        return names;
    }

    LoggedInContext ledger;
};

// The budget table is created lazily: reads, and the removal of an amount that does not exist,
// must work without it and must not create it.
TEST_F(BudgetLedger, SideTableIsMadeOnlyByTheFirstBudget) {
    const QStringList five = tables();
    ASSERT_EQ(five.size(), 5);
    EXPECT_FALSE(BudgetStore::exists(db()));
    // Reading the plan, the status and the warnings leaves the ledger as it was.
    EXPECT_TRUE(BudgetStore::monthPlan(db(), 7, QStringLiteral("2024-05"))->isEmpty());
    EXPECT_TRUE(BudgetStatus::read(db(), 7, QStringLiteral("2024-05"))->text.isEmpty());
    // The change holds a real expense of 50 yuan, so the empty answer comes from the lack of
    // budgets and not from an empty change.
    BudgetWarnings::SaveChange change;
    change.added.append({QStringLiteral("2024-05-02 10:00:00"), QStringLiteral("餐饮"), 0, 50});
    EXPECT_TRUE(BudgetWarnings::crossedLines(db(), 7, QStringLiteral("2024-05"), change).isEmpty());
    // Removing a budget that was never set (a cell emptied) makes nothing either.
    EXPECT_TRUE(BudgetStore::setAmount(db(), 7, Kind::Category, QStringLiteral("餐饮"), QString(),
                                       std::nullopt));
    EXPECT_EQ(tables(), five);

    set(Kind::Category, QStringLiteral("餐饮"), QString(), 150000);
    EXPECT_TRUE(BudgetStore::exists(db()));
    EXPECT_EQ(tables().size(), 6);
}

// The budgets live in the ledger file, so its backup carries them.
TEST_F(BudgetLedger, BackupsCarryTheBudgets) {
    set(Kind::Category, QStringLiteral("餐饮"), QString(), 150000);
    set(Kind::Total, QString(), QStringLiteral("2024-05"), 300000);
    const QString folder = ledger.program.path() + QStringLiteral("/bak");
    const LedgerBackup::Outcome outcome = LedgerBackup::make(
        db(), folder, QDateTime(QDate(2024, 5, 20), QTime(10, 0)), ledger.context.folders());
    ASSERT_TRUE(outcome.ok);
    // The plan is read from the backup file through a second connection; reading it through db()
    // would only show the live ledger.
    Database copy;
    ASSERT_TRUE(copy.open(outcome.backupPath, false));
    const auto plan = BudgetStore::monthPlan(copy, 7, QStringLiteral("2024-05"));
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->categories.value(QStringLiteral("餐饮")), 150000);
    EXPECT_EQ(plan->total, 300000);

    // The restore of that backup brings them back (its side table and key are the program's).
    set(Kind::Category, QStringLiteral("餐饮"), QString(), 99900);
    EXPECT_EQ(
        BackupRestore::restore(ledger.context, BackupRestore::entryOf(outcome.backupPath), folder)
            .result,
        BackupRestore::Result::Restored);
    db().acceptReplacement();
    // The live amount was changed to 99900 after the backup, so reading 150000 here can only mean
    // that the backup's row replaced it.
    const auto restored = BudgetStore::monthPlan(db(), 7, QStringLiteral("2024-05"));
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->categories.value(QStringLiteral("餐饮")), 150000);
}

// Compares two independent calculations of the same spending, first on the stored records and
// again after each way of changing them, so a sum that failed to follow an edit or a deletion
// would differ.
TEST_F(BudgetLedger, SpendingEqualsAGroupByThroughEditsAndDeletions) {
    // Refunds (income in an expense category), another account's records, the month's edges,
    // amounts that binary floating point cannot hold.
    insert(1, QStringLiteral("2024-05-01 00:00:00"), QStringLiteral("餐饮"), 0, 35.5);
    insert(2, QStringLiteral("2024-05-12 12:30:00"), QStringLiteral("餐饮"), 20.1, 0);
    insert(3, QStringLiteral("2024-05-31 23:59:59"), QStringLiteral("餐饮"), 0, 0.1);
    insert(4, QStringLiteral("2024-05-20 09:00:00"), QStringLiteral("餐饮"), 0, 0.2);
    insert(5, QStringLiteral("2024-05-15 09:00:00"), QStringLiteral("交通"), 0, 12);
    insert(6, QStringLiteral("2024-05-15 09:00:00"), QStringLiteral("工资"), 8000, 0);
    insert(7, QStringLiteral("2024-05-16 09:00:00"), QStringLiteral("餐饮"), 0, 999, 8);
    // These two lie one second before May and on the first second after it. A bound that is off by
    // one would pull 77 or 66 yuan into May's 餐饮.
    insert(8, QStringLiteral("2024-04-30 23:59:59"), QStringLiteral("餐饮"), 0, 77);
    insert(9, QStringLiteral("2024-06-01 00:00:00"), QStringLiteral("餐饮"), 0, 66);
    insert(10, QStringLiteral("2024-05-03 08:00:00"), QStringLiteral("购物"), 0, 1234567.89);
    set(Kind::Category, QStringLiteral("餐饮"), QString(), 150000);

    const QStringList months = {QStringLiteral("2024-04"), QStringLiteral("2024-05"),
                                QStringLiteral("2024-06")};
    // Reads both sides anew on each call and covers the neighbouring months too, since a moved
    // record must leave one month and appear in another. The step name tells which change broke
    // the match.
    const auto check = [&](const char* step) {
        for (const QString& m : months) {
            const QMap<QString, qint64> expected = groupBy(m);
            // Only zeros that the GROUP BY lacks are dropped below. A category whose refunds
            // cancel its spending has a zero on both sides and is still compared.
            QMap<QString, qint64> shown = spentOf(month(m));
            // A budgeted category without records shows 0 spent.
            shown.removeIf(
                [&](auto it) { return it.value() == 0 && !expected.contains(it.key()); });
            EXPECT_EQ(shown, expected) << step << " " << m.toStdString();
        }
    };
    check("stored");
    // 35.5 - 20.1 + 0.1 + 0.2 = 15.7 yuan, hence 1570 cents; the 999 yuan of account 8 are left
    // out.
    EXPECT_EQ(month(QStringLiteral("2024-05")).line(QStringLiteral("餐饮"))->spent, 1570);

    // An edit moves a record to another category and another month.
    ASSERT_TRUE(RecordEdit::update(
        db(), 7, QStringLiteral("1"),
        {QStringLiteral("2024-06-02 10:00:00"), QStringLiteral("交通"), QStringLiteral("0"),
         QStringLiteral("40"), QStringLiteral("现金"), QString(), QString()}));
    check("edited");
    ASSERT_TRUE(db().execute(QStringLiteral("delete from main_brov where id in (2, 5)")));
    check("deleted");
    const BudgetMonth may = month(QStringLiteral("2024-05"));
    // Record 1 has moved to June and record 2 is deleted, which leaves 0.1 + 0.2 yuan. In binary
    // floating point that sum is slightly above 0.3, yet it must come out as exactly 30 cents.
    EXPECT_EQ(may.line(QStringLiteral("餐饮"))->spent, 30);
    // Record 5 was May's only 交通 record and the category has no budget, so nothing is left to make
    // a line from and the lookup gives a null pointer.
    EXPECT_EQ(may.line(QStringLiteral("交通")), nullptr);
    // 工资 is income; the total spending is that of the expense categories.
    EXPECT_FALSE(may.line(QStringLiteral("工资"))->expense);
    EXPECT_EQ(may.income(), 800000);
    // The 30 cents of 餐饮 plus 1234567.89 yuan of 购物. The 8000 yuan salary must not reduce this
    // figure.
    EXPECT_EQ(may.expenseSpent(), 30 + 123456789);
}

TEST_F(BudgetLedger, MonthOwnAmountsOverTheMonthlyOnes) {
    set(Kind::Category, QStringLiteral("餐饮"), QString(), 150000);
    set(Kind::Category, QStringLiteral("餐饮"), QStringLiteral("2024-02"), 250000);
    set(Kind::Category, QStringLiteral("交通"), QStringLiteral("2024-02"), 30000);
    set(Kind::Total, QString(), QString(), 300000);
    set(Kind::IncomeTarget, QString(), QStringLiteral("2024-03"), 900000);
    // An empty optional means that the plan has no such amount, which differs from an amount of 0.
    // For transport only its presence is compared below, not the value.
    struct Case {
        const char* month;
        qint64 food;
        std::optional<qint64> transport;
        qint64 total;
        std::optional<qint64> income;
    };
    // 餐饮 has both kinds of amount: February shows its own 250000, January and March fall back to
    // 150000. 交通 and the income target were set for one month only and must not leak into the
    // others.
    const Case cases[] = {
        {"2024-01", 150000, std::nullopt, 300000, std::nullopt},
        {"2024-02", 250000, 30000, 300000, std::nullopt},
        {"2024-03", 150000, std::nullopt, 300000, 900000},
    };
    for (const Case& c : cases) {
        const auto plan = BudgetStore::monthPlan(db(), 7, QString::fromLatin1(c.month));
        ASSERT_TRUE(plan);
        EXPECT_EQ(plan->categories.value(QStringLiteral("餐饮")), c.food) << c.month;
        EXPECT_EQ(plan->categories.contains(QStringLiteral("交通")), c.transport.has_value());
        EXPECT_EQ(plan->total, c.total);
        EXPECT_EQ(plan->incomeTarget, c.income) << c.month;
    }
    // Another account sees none of them; removing the month's own brings the monthly one back.
    EXPECT_TRUE(BudgetStore::monthPlan(db(), 8, QStringLiteral("2024-02"))->isEmpty());
    // An empty amount deletes the month's own row rather than storing 0, so February falls back
    // from 250000 to the monthly 150000.
    ASSERT_TRUE(BudgetStore::setAmount(db(), 7, Kind::Category, QStringLiteral("餐饮"),
                                       QStringLiteral("2024-02"), std::nullopt));
    EXPECT_EQ(BudgetStore::monthPlan(db(), 7, QStringLiteral("2024-02"))
                  ->categories.value(QStringLiteral("餐饮")),
              150000);
}

// Copying takes April's own amounts and writes them as May's own, next to what May already has.
TEST_F(BudgetLedger, CopyingThePreviousMonth) {
    set(Kind::Category, QStringLiteral("餐饮"), QString(), 150000);
    set(Kind::Category, QStringLiteral("餐饮"), QStringLiteral("2024-04"), 180000);
    set(Kind::Category, QStringLiteral("交通"), QStringLiteral("2024-04"), 30000);
    set(Kind::Category, QStringLiteral("购物"), QStringLiteral("2024-05"), 50000);
    set(Kind::Total, QString(), QStringLiteral("2024-04"), 400000);
    int copied = 0;
    ASSERT_TRUE(BudgetStore::copyPreviousMonth(db(), 7, QStringLiteral("2024-05"), &copied));
    // 餐饮, 交通 and the total are April's own amounts. The monthly 150000 of 餐饮 is not among the
    // copied ones, although it also applies to April.
    EXPECT_EQ(copied, 3);
    const auto may = BudgetStore::monthPlan(db(), 7, QStringLiteral("2024-05"));
    EXPECT_EQ(may->categories.value(QStringLiteral("餐饮")), 180000);
    EXPECT_EQ(may->categories.value(QStringLiteral("交通")), 30000);
    EXPECT_EQ(may->categories.value(QStringLiteral("购物")), 50000);  // kept
    EXPECT_EQ(may->total, 400000);
    // The monthly amount itself is untouched.
    EXPECT_EQ(BudgetStore::monthPlan(db(), 7, QStringLiteral("2024-07"))
                  ->categories.value(QStringLiteral("餐饮")),
              150000);
}

// The parser has two ways to return no amount: blank text sets the flag, which lets a caller tell
// an emptied cell from text that cannot be used.
TEST(BudgetAmounts, TextsAsTheEntryGridReadsThem) {
    struct Case {
        const char16_t* text;
        std::optional<qint64> cents;
        bool blank;
    };
    // Sums and products are worked out, full-width digits and a trailing 元 are accepted, and
    // fractions of a cent are rounded: 0.125 yuan is 12.5 cents and gives 13. Refused without the
    // blank flag are a negative result (5-10), a division by zero, plain words and an amount that
    // is too large. A 0 is a valid budget.
    const Case cases[] = {
        {u"1500", 150000, false},
        {u"1500.5", 150050, false},
        {u"0.125", 13, false},
        {u"1000+500", 150000, false},
        {u"１２００×２", 240000, false},
        {u"300元", 30000, false},
        {u"0", 0, false},
        {u"", std::nullopt, true},
        {u"  ", std::nullopt, true},
        {u"5-10", std::nullopt, false},
        {u"1/0", std::nullopt, false},
        {u"abc", std::nullopt, false},
        {u"10000000000000", std::nullopt, false},
    };
    for (const Case& c : cases) {
        bool blank = false;
        EXPECT_EQ(BudgetStore::centsFromText(QString::fromUtf16(c.text), &blank), c.cents)
            << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(blank, c.blank);
    }
}

// There are two levels, reaching 90 % and going over 100 %, and a line is told only when a save
// lifts the spending to a higher level than before. Hence 135000 of 150000 counts, while exactly
// 150000 is not yet over.
TEST(BudgetCrossing, LevelsAndTheLinesOfASave) {
    struct Case {
        qint64 before;
        qint64 after;
        qint64 budget;
        const char16_t* line;  // nullptr: nothing told
    };
    // All amounts are in cents. The percentage is cut to a whole number, so 150001 of 150000 still
    // reads 100%. With a budget of 0 there is no percentage to give, and the text names the amount
    // spent instead.
    const Case cases[] = {
        {100000, 138000, 150000, u"餐饮 本月已用 92%（预算 1500 元）"},
        {134999, 135000, 150000, u"餐饮 本月已用 90%（预算 1500 元）"},   // exactly 90 %
        {0, 134999, 150000, nullptr},                                     // just below
        {138000, 142500, 150000, nullptr},                                // stays above 90 %
        {138000, 150000, 150000, nullptr},                                // 100 % is not over
        {142500, 150001, 150000, u"餐饮 本月已用 100%（预算 1500 元）"},  // over by a cent
        {0, 165000, 150000, u"餐饮 本月已用 110%（预算 1500 元）"},       // both at once: told once
        {160000, 170000, 150000, nullptr},                                // stays over
        {160000, 140000, 150000, nullptr},                                // a refund lowers it
        {0, 1250, 0, u"餐饮 本月已用 12.5 元（预算 0 元）"},              // a budget of 0
        {0, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        BudgetStore::MonthPlan plan;
        plan.categories.insert(QStringLiteral("餐饮"), c.budget);
        MonthSpending::Sums before;
        MonthSpending::Sums after;
        // MonthSpending sums are in yuan, so the cents of the table are divided by 100 before they
        // go in.
        before[QStringLiteral("餐饮")].expense = double(c.before) / 100;
        after[QStringLiteral("餐饮")].expense = double(c.after) / 100;
        // Both months share the same plan and differ only in their spending, so the result depends
        // on the step from before to after alone.
        const QStringList lines = BudgetCrossing::crossedLines(
            BudgetMonth(QStringLiteral("2024-05"), plan, before, {}),
            BudgetMonth(QStringLiteral("2024-05"), plan, after, {}), true);
        const QStringList expected =
            c.line != nullptr ? QStringList{QString::fromUtf16(c.line)} : QStringList{};
        EXPECT_EQ(lines, expected) << c.before << " → " << c.after;
    }
}

// Follows one ledger through several saves, where each save starts from the level the previous one
// left behind.
TEST_F(BudgetLedger, EachSaveTellsWhatItCrossedOnce) {
    set(Kind::Category, QStringLiteral("餐饮"), QString(), 150000);
    set(Kind::Category, QStringLiteral("交通"), QString(), 20000);
    set(Kind::Total, QString(), QString(), 300000);
    insert(1, QStringLiteral("2024-05-01 08:00:00"), QStringLiteral("餐饮"), 0, 1200);
    const QString may = QStringLiteral("2024-05");
    // The batch is stored first, so the ledger already holds the new spending when the warnings
    // are read. The change built from the same time and rows is what lets the state before the
    // save be worked out: 1380 stored less 180 added gives 1200.
    const auto save = [&](const QString& time, const QList<EntryRow>& rows) {
        const BatchOutcome outcome = RecordBatch::save(db(), 7, time, rows);
        EXPECT_TRUE(outcome.committed);
        return BudgetWarnings::crossedLines(db(), 7, may, BudgetWarnings::ofBatch(time, rows));
    };
    const EntryRow food{QStringLiteral("餐饮"), QString(), QStringLiteral("180"),
                        QStringLiteral("现金"), QString(), QString()};
    const auto row = [](const char16_t* category, const char* expense) {
        return EntryRow{QString::fromUtf16(category), QString(), QString::fromLatin1(expense),
                        QStringLiteral("现金"),       QString(), QString()};
    };
    // 1200 → 1380 of 1500: 92 %.
    EXPECT_EQ(save(QStringLiteral("2024-05-10 12:00:00"), {row(u"餐饮", "180")}),
              QStringList{QStringLiteral("餐饮 本月已用 92%（预算 1500 元）")});
    // 95 %: still above 90 %, nothing new.
    EXPECT_TRUE(save(QStringLiteral("2024-05-11 12:00:00"), {row(u"餐饮", "50")}).isEmpty());
    // One batch crossing two budgets: over 100 % and 90 %.
    EXPECT_EQ(save(QStringLiteral("2024-05-12 12:00:00"),
                   {row(u"餐饮", "100"), row(u"交通", "190"), row(u"购物", "10")}),
              (QStringList{QStringLiteral("交通 本月已用 95%（预算 200 元）"),
                           QStringLiteral("餐饮 本月已用 102%（预算 1500 元）")}));
    // 1531 of 1500 was already over at 1530, so the same level is not told again.
    EXPECT_TRUE(save(QStringLiteral("2024-05-13 12:00:00"), {row(u"餐饮", "1")}).isEmpty());

    // An edit that moves an April record into May's 交通 with a larger amount: 交通 goes over
    // and so does the total; April, which lost the record, crosses nothing.
    insert(20, QStringLiteral("2024-04-03 08:00:00"), QStringLiteral("餐饮"), 0, 1000);
    // 交通 rises from 190 to 1690 yuan, 845 % of 200. May's total goes from 1731 to 3231 of 3000,
    // which is 107.7 % and is shown as 107%. It passes both levels in one step and still gives a
    // single line.
    const RecordChange moved{QStringLiteral("2024-05-20 08:00:00"),
                             QStringLiteral("交通"),
                             QStringLiteral("0"),
                             QStringLiteral("1500"),
                             QStringLiteral("现金"),
                             QString(),
                             QString()};
    ASSERT_TRUE(RecordEdit::update(db(), 7, QStringLiteral("20"), moved));
    // The old values must be passed along because the update has already overwritten them in the
    // ledger. The old time carries a weekday instead of a clock time, as opposed to the new one,
    // and must still be read as April.
    EXPECT_EQ(
        BudgetWarnings::crossedLines(
            db(), 7, may,
            BudgetWarnings::ofEdit(QStringLiteral("2024-04-03 星期三"), QStringLiteral("餐饮"),
                                   QStringLiteral("0"), QStringLiteral("1000"), moved)),
        (QStringList{QStringLiteral("交通 本月已用 845%（预算 200 元）"),
                     QStringLiteral("总预算 本月已用 107%（预算 3000 元）")}));
    // A save in another month names it.
    insert(21, QStringLiteral("2024-03-03 08:00:00"), QStringLiteral("交通"), 0, 300);
    // May is still passed as the current month while the record lies in March, so the line names
    // 2024年03月 where the others say 本月. The monthly budget of 200 applies to March as well, and
    // 300 is 150 % of it.
    EXPECT_EQ(
        BudgetWarnings::crossedLines(
            db(), 7, may,
            BudgetWarnings::ofBatch(QStringLiteral("2024-03-03 08:00:00"), {row(u"交通", "300")})),
        QStringList{QStringLiteral("交通 2024年03月已用 150%（预算 200 元）")});
}

// Walks one month through the choice of budget: none, the sum of the category budgets, the monthly
// total, then the month's own total. The records stay the same, so each change of text comes from
// the budget alone.
TEST_F(BudgetLedger, StatusTexts) {
    const QString may = QStringLiteral("2024-05");
    insert(1, QStringLiteral("2024-05-01 08:00:00"), QStringLiteral("餐饮"), 0, 2000.5);
    insert(2, QStringLiteral("2024-05-02 08:00:00"), QStringLiteral("交通"), 0, 150);
    insert(3, QStringLiteral("2024-05-02 08:00:00"), QStringLiteral("工资"), 9000, 0);
    EXPECT_EQ(BudgetStatus::read(db(), 7, may)->text, QString());  // no budget: nothing
    // Category budgets only: their sum, spent in those categories.
    set(Kind::Category, QStringLiteral("餐饮"), QString(), 250000);
    auto status = BudgetStatus::read(db(), 7, may);
    // 交通 has no budget, so its 150 yuan are left out here: 2500 - 2000.50 = 499.50.
    EXPECT_EQ(status->text, QStringLiteral("本月预算 2500.00 元，已用 2000.50 元，剩余 499.50 元"));
    EXPECT_FALSE(status->exceeded);
    // A total: every expense category's spending counts, the salary does not.
    set(Kind::Total, QString(), QString(), 300000);
    status = BudgetStatus::read(db(), 7, may);
    // With a total the 150 yuan of 交通 count too: 2000.50 + 150 = 2150.50, which leaves 849.50 of
    // 3000.
    EXPECT_EQ(status->text, QStringLiteral("本月预算 3000.00 元，已用 2150.50 元，剩余 849.50 元"));
    set(Kind::Total, QString(), may, 200000);
    status = BudgetStatus::read(db(), 7, may);
    // May's own 2000 takes the place of the monthly 3000. Once the spending is higher, the text
    // gives the excess as a positive amount under 超支 instead of a negative remainder.
    EXPECT_EQ(status->text, QStringLiteral("本月预算 2000.00 元，已用 2150.50 元，超支 150.50 元"));
    EXPECT_TRUE(status->exceeded);
    EXPECT_EQ(BudgetStatus::read(db(), 8, may)->text, QString());  // another account
}

// Guards the speed of the query, not its result: a month must be found by a range on the time
// index, without touching the table rows.
TEST_F(BudgetLedger, TheMonthsAggregateReadsTheTimeIndexOnly) {
    // The values are bound in the order of the statement: start of the month, end of the month,
    // account.
    RecordSet rs =
        db().query(QStringLiteral("EXPLAIN QUERY PLAN ") + MonthSpending::statementText(),
                   {MonthSpending::monthStart(QStringLiteral("2024-05")),
                    MonthSpending::monthEnd(QStringLiteral("2024-05")), 7});
    QStringList plan;
    while (rs.next()) {
        plan << rs.text(QStringLiteral("detail"));
    }
    ASSERT_FALSE(plan.isEmpty());
    // COVERING means that SQLite finds each column it needs in the index admin3. Adding a column
    // to the statement that the index lacks, or wrapping addtime in a function, would change this
    // text and fail the test. SQLite prints >? for >= as well, so the text does not show whether
    // the start is included.
    EXPECT_TRUE(plan.join(QLatin1Char('|'))
                    .contains(QStringLiteral(
                        "SEARCH main_brov USING COVERING INDEX admin3 (addtime>? AND addtime<?)")))
        << plan.join(QLatin1Char('|')).toStdString();
}

}  // namespace
