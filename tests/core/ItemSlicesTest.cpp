#include <gtest/gtest.h>

#include "RecordQueryTestLedger.h"
#include "core/charts/ItemSlices.h"

using ChartPages::Slice;
using ItemSlices::Amount;
using ItemSlices::Grouping;

namespace {

struct ItemLedger : TestLedger {
    ItemLedger() {
        add(1, "2024-03-01 00:00:00", "餐饮", 0, 30);
        add(1, "2024-03-02 12:00:00", "工资", 8000, 0, "银行卡");
        add(1, "2024-03-03 09:00:00", "", 0, 12.5);  // no category
        add(1, "2024-03-04 09:00:00", QString(), 0, 2.5, QString());
        add(1, "2024-03-05 09:00:00", "餐饮", QVariant(), 20.25);
        add(1, "2024-03-31 23:59:59", "交通", 0, 4);    // the range's last second
        add(1, "2024-04-01 00:00:00", "交通", 0, 100);  // after the range
        add(2, "2024-03-10 10:00:00", "餐饮", 0, 999);  // another ledger
        // A NULL category (as an older file may hold).
        db.execute(
            QStringLiteral("INSERT INTO main_brov (addtime, lb, q1, q2, userid) VALUES "
                           "('2024-03-06 10:00:00', NULL, 0, 1, 1)"));
    }

    QList<Slice> sum(Grouping grouping, Amount amount, const QString& from = "2024-03-01 00:00:00",
                     const QString& to = "2024-03-31 23:59:59") {
        return ItemSlices::sum(db, {1, from, to, grouping, amount});
    }
};

}  // namespace

TEST(ItemSlices, SlicesFollowTheNamesOrderAndKeepZeroSums) {
    ItemLedger ledger;
    const QString unknown = QStringLiteral("Orlwen未知");
    // Empty and missing categories make one slice named Orlwen未知, first as they sort first;
    // income 0 of the expense categories stays a slice of 0; the other ledger and the record
    // after the range never count; the record at the range's last second does.
    EXPECT_EQ(ledger.sum(Grouping::Category, Amount::Expense),
              (QList<Slice>{{unknown, 16}, {"交通", 4}, {"工资", 0}, {"餐饮", 50.25}}));
    EXPECT_EQ(ledger.sum(Grouping::Category, Amount::Income),
              (QList<Slice>{{unknown, 0}, {"交通", 0}, {"工资", 8000}, {"餐饮", 0}}));
    // By money account: the record without one joins the records of NULL accounts.
    EXPECT_EQ(ledger.sum(Grouping::Account, Amount::Expense),
              (QList<Slice>{{unknown, 3.5}, {"现金", 66.75}, {"银行卡", 0}}));
}

TEST(ItemSlices, ARangeWithoutRecordsGivesNoSlices) {
    ItemLedger ledger;
    // The start after the end: an empty pie, not an error.
    EXPECT_TRUE(
        ledger
            .sum(Grouping::Category, Amount::Expense, "2024-03-31 00:00:00", "2024-03-01 00:00:00")
            .isEmpty());
    EXPECT_TRUE(
        ledger
            .sum(Grouping::Category, Amount::Expense, "2030-01-01 00:00:00", "2030-12-31 23:59:59")
            .isEmpty());
    // A stop requested before the end gives nothing either.
    std::stop_source stop;
    stop.request_stop();
    Transaction tx(ledger.db);
    for (int i = 0; i < 10000; ++i) {
        ledger.add(1, "2024-03-15 10:00:00", "餐饮", 0, 1);
    }
    tx.commit();
    EXPECT_TRUE(ItemSlices::sum(ledger.db,
                                {1, "2024-03-01 00:00:00", "2024-03-31 23:59:59",
                                 Grouping::Category, Amount::Expense},
                                stop.get_token())
                    .isEmpty());
}

TEST(ItemSlices, ANameShownAsTheUnknownOneJoinsItOnlyWhereTheyMeet) {
    // A category literally named Orlwen未知 stays a slice of its own while another name sorts
    // between it and the empty names, and is one slice with them once it sorts right after.
    TestLedger ledger;
    ledger.add(1, "2024-03-01 10:00:00", "", 0, 1);
    ledger.add(1, "2024-03-01 10:00:00", "Orlwen未知", 0, 2);
    ledger.add(1, "2024-03-01 10:00:00", "A", 0, 4);
    EXPECT_EQ(ItemSlices::sum(ledger.db, {1, "2024-03-01 00:00:00", "2024-03-01 23:59:59",
                                          Grouping::Category, Amount::Expense}),
              (QList<Slice>{{"Orlwen未知", 1}, {"A", 4}, {"Orlwen未知", 2}}));
    ASSERT_TRUE(ledger.db.execute(QStringLiteral("DELETE FROM main_brov WHERE lb = 'A'")));
    EXPECT_EQ(ItemSlices::sum(ledger.db, {1, "2024-03-01 00:00:00", "2024-03-01 23:59:59",
                                          Grouping::Category, Amount::Expense}),
              (QList<Slice>{{"Orlwen未知", 3}}));
}

TEST(ItemSlices, HandlersAreSlicesAsCategoriesAre) {
    // A household's month by family member: the records without a handler (empty, or NULL as
    // in rows written before the column existed) are one slice Orlwen未知, first; the other
    // ledger and the record after the range never count.
    TestLedger ledger;
    const QString cash = QStringLiteral("现金");
    ledger.add(1, "2024-03-01 08:00:00", "工资", 9000, 0, cash, QString(), "爸爸");
    ledger.add(1, "2024-03-02 18:30:00", "餐饮", 0, 86.5, cash, QString(), "妈妈");
    ledger.add(1, "2024-03-03 12:00:00", "零食", 0, 12, cash, QString(), "小明");
    ledger.add(1, "2024-03-04 12:00:00", "交通", 0, 30, cash, QString(), "爸爸");
    ledger.add(1, "2024-03-05 12:00:00", "餐饮", 0, 7.5, cash, QString(), "");
    ledger.add(1, "2024-03-06 12:00:00", "餐饮", 0, 2.5, cash, QString(), QVariant());
    ledger.add(1, "2024-03-07 12:00:00", "奖金", 500, 0, cash, QString(), "妈妈");
    ledger.add(1, "2024-04-01 00:00:00", "餐饮", 0, 100, cash, QString(), "小明");  // after
    ledger.add(2, "2024-03-10 10:00:00", "餐饮", 0, 999, cash, QString(), "爸爸");  // other
    const QString unknown = QStringLiteral("Orlwen未知");
    const struct {
        Amount amount;
        QList<Slice> expected;
    } cases[] = {
        // Byte order of the UTF-8 names: 妈 (E5 A6 88), 小 (E5 B0 8F), 爸 (E7 88 B8).
        {Amount::Expense, {{unknown, 10}, {"妈妈", 86.5}, {"小明", 12}, {"爸爸", 30}}},
        {Amount::Income, {{unknown, 0}, {"妈妈", 500}, {"小明", 0}, {"爸爸", 9000}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ItemSlices::sum(ledger.db, {1, "2024-03-01 00:00:00", "2024-03-31 23:59:59",
                                              Grouping::Handler, c.amount}),
                  c.expected)
            << (c.amount == Amount::Income ? "income" : "expense");
    }
}
