#include <gtest/gtest.h>

#include "RecordQueryTestLedger.h"
#include "core/recordlist/DateRanges.h"
#include "core/recordlist/KeywordSearch.h"

namespace {

QDateTime at(const char* text) {
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Ledger 1 holds a, b, c, d; ledger 2 holds x, y with the same categories and times.
struct TwoLedgers : ::testing::Test {
    TestLedger ledger;
    RecordListModel model;
    qint64 a = 0, b = 0, c = 0, d = 0, x = 0, y = 0;
    void SetUp() override {
        a = ledger.add(1, "2024-05-03 08:00:00", "餐饮", 0, 30, "现金", "午饭");
        b = ledger.add(1, "2024-04-10 09:00:00", "餐饮", 0, 12.5, "现金", QVariant());
        c = ledger.add(1, "2024-05-10 10:00:00", "工资", 5000, 0, "银行卡", "");
        d = ledger.add(1, "2024-03-01 10:00:00", "交通", 0, 4, "支付宝", "地铁 餐饮附近");
        x = ledger.add(2, "2024-05-03 08:00:00", "餐饮", 0, 99, "现金", "别人的午饭");
        y = ledger.add(2, "2024-05-11 08:00:00", "工资", 9000, 0, "现金", "");
    }
    QList<qint64> load(RecordFilter& filter, bool negated = false, SortState sort = {}) {
        RecordLoader loader(ledger.db, model);
        loader.loadNow(RecordQuery::prepareLoad(filter, sort, negated, 1));
        return TestLedger::ids(model);
    }
};

}  // namespace

TEST_F(TwoLedgers, EveryFilterStaysInsideTheLoggedInLedger) {
    RecordFilter filter;
    EXPECT_EQ(load(filter), (QList<qint64>{c, a, b, d}));  // addtime descending

    // Keyword search, then a date search joined by "或者": the keyword matches or the date
    // falls in May, and the other ledger's May records and 餐饮 records never appear.
    KeywordSearch::apply(filter, QStringLiteral("收支类别"), QStringLiteral("包含"),
                         QStringLiteral("餐饮"));
    EXPECT_EQ(load(filter), (QList<qint64>{a, b}));
    DateRanges::searchByDate(filter, QStringLiteral("或者"), at("2024-05-01 00:00:00"),
                             at("2024-05-31 23:59:59"), QString());
    EXPECT_EQ(load(filter), (QList<qint64>{c, a, b}));

    DateRanges::searchByDate(filter, QStringLiteral("并且"), at("2024-05-01 00:00:00"),
                             at("2024-05-31 23:59:59"), QString());
    EXPECT_EQ(load(filter), (QList<qint64>{a}));

    // A quick range ignores the keyword search (its join is empty) ...
    DateRanges::applyRange(QuickRange::ThisMonth, at("2024-05-20 12:00:00"), filter);
    EXPECT_EQ(load(filter), (QList<qint64>{c, a}));
    // ... and a date search after it combines with the saved keyword again.
    DateRanges::searchByDate(filter, QStringLiteral("并且"), at("2024-04-01 00:00:00"),
                             at("2024-05-31 23:59:59"), QString());
    EXPECT_EQ(load(filter), (QList<qint64>{a, b}));
}

TEST_F(TwoLedgers, DateBoundsAreInclusiveAndLast7DaysKeepsTheClockTime) {
    RecordFilter filter;
    DateRanges::searchByDate(filter, QStringLiteral("并且"), at("2024-05-03 08:00:00"),
                             at("2024-05-10 10:00:00"), QString());
    EXPECT_EQ(load(filter), (QList<qint64>{c, a}));
    // Seven days back at the same clock time, both ends included.
    DateRanges::applyRange(QuickRange::Last7Days, at("2024-05-10 08:00:00"), filter);
    EXPECT_EQ(load(filter), (QList<qint64>{a}));
    DateRanges::applyRange(QuickRange::Last7Days, at("2024-05-10 10:00:00"), filter);
    EXPECT_EQ(load(filter), (QList<qint64>{c}));
}

TEST_F(TwoLedgers, NotContainingListsEmptyAndMissingRemarks) {
    RecordFilter filter;
    KeywordSearch::apply(filter, QStringLiteral("备注"), QStringLiteral("不包含"),
                         QStringLiteral("午饭"));
    // b's remark is NULL, c's is empty: both are listed.
    EXPECT_EQ(load(filter, true), (QList<qint64>{c, b, d}));
    EXPECT_TRUE(filter.savedKeyword.negated);
    EXPECT_EQ(filter.savedKeyword.field, QStringLiteral("bs"));
    EXPECT_EQ(load(filter, false), (QList<qint64>{a}));

    // A refused search (empty keyword) still changed mode and keyword: a header click loads
    // every record whose field is not NULL, or none with "不包含".
    EXPECT_FALSE(
        KeywordSearch::apply(filter, QStringLiteral("备注"), QStringLiteral("包含"), QString()));
    EXPECT_EQ(load(filter, false), (QList<qint64>{c, a, d}));
    EXPECT_EQ(load(filter, true), (QList<qint64>{}));
}

TEST(RecordQuery, KeywordsAreBoundAndTheirWildcardsKeepTheirMeaning) {
    TestLedger ledger;
    RecordListModel model;
    const qint64 percent = ledger.add(1, "2024-05-06 00:00:00", "餐饮", 0, 1, "现金", "100%纯");
    const qint64 under = ledger.add(1, "2024-05-05 00:00:00", "餐饮", 0, 1, "现金", "a_b");
    const qint64 quote = ledger.add(1, "2024-05-04 00:00:00", "餐饮", 0, 1, "现金", "it's");
    const qint64 slash = ledger.add(1, "2024-05-03 00:00:00", "餐饮", 0, 1, "现金", "c:\\dir");
    const qint64 axb = ledger.add(1, "2024-05-02 00:00:00", "餐饮", 0, 1, "现金", "axb");
    const qint64 none = ledger.add(1, "2024-05-01 00:00:00", "餐饮", 0, 1, "现金", QVariant());
    struct Case {
        QString keyword;
        QList<qint64> expected;
    };
    const Case cases[] = {
        {QStringLiteral("%"), {percent, under, quote, slash, axb}},  // "%" matches all
        {QStringLiteral("a_b"), {under, axb}},                       // "_" is any one character
        {QStringLiteral("'"), {quote}},
        {QStringLiteral("it's"), {quote}},
        {QStringLiteral("\\"), {slash}},
        {QStringLiteral("'); DELETE FROM main_brov; --"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword.toStdString());
        RecordFilter filter;
        KeywordSearch::apply(filter, QStringLiteral("备注"), QStringLiteral("包含"), c.keyword);
        const BuiltQuery q = RecordQuery::prepareLoad(filter, SortState{}, false, 1);
        if (c.keyword.size() > 2) {
            EXPECT_FALSE(q.sql.contains(c.keyword));
        }
        EXPECT_TRUE(q.params.contains(c.keyword));
        RecordLoader loader(ledger.db, model);
        EXPECT_TRUE(loader.loadNow(q).ok);
        EXPECT_EQ(TestLedger::ids(model), c.expected);
    }
    // The NULL remark is listed by "不包含 %" only if '' does not match '%%%' — it does match,
    // so nothing is listed.
    RecordFilter filter;
    KeywordSearch::apply(filter, QStringLiteral("备注"), QStringLiteral("不包含"),
                         QStringLiteral("%"));
    EXPECT_EQ(ledger.loadNow(model, filter, {}, true).rows, 0);
    KeywordSearch::apply(filter, QStringLiteral("备注"), QStringLiteral("不包含"),
                         QStringLiteral("_"));
    ledger.loadNow(model, filter, {}, true);
    EXPECT_EQ(TestLedger::ids(model), (QList<qint64>{none}));
}

TEST(RecordQuery, EachListColumnSortsByItsField) {
    TestLedger ledger;
    RecordListModel model;
    const qint64 r1 = ledger.add(1, "2024-05-02 00:00:00", "B类", 30, 1, "乙", "y", "张三");
    const qint64 r2 = ledger.add(1, "2024-05-03 00:00:00", "A类", 10, 3, "丙", "z", "李四");
    const qint64 r3 = ledger.add(1, "2024-05-01 00:00:00", "C类", 20, 2, "甲", "x", "王五");
    struct Case {
        int column;
        QList<qint64> descending;
    };
    const Case cases[] = {{1, {r3, r2, r1}}, {2, {r2, r1, r3}}, {3, {r3, r1, r2}},
                          {4, {r1, r3, r2}}, {5, {r2, r3, r1}}, {6, {r3, r1, r2}},
                          {7, {r3, r2, r1}}, {8, {r2, r1, r3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        SortState sort;
        sort.setSortColumn(c.column);
        ledger.loadNow(model, RecordFilter{}, sort);
        EXPECT_EQ(TestLedger::ids(model), c.descending);
        sort.setSortColumn(c.column);
        ledger.loadNow(model, RecordFilter{}, sort);
        QList<qint64> ascending(c.descending.rbegin(), c.descending.rend());
        EXPECT_EQ(TestLedger::ids(model), ascending);
        EXPECT_EQ(model.headerData(c.column, Qt::Horizontal).toString(),
                  RecordQuery::columnTitles(sort).at(c.column));
        EXPECT_TRUE(
            model.headerData(c.column, Qt::Horizontal).toString().endsWith(QStringLiteral(" ↑")));
    }
}

// The list's usual loads walk the time index in its order: SQLite sorts no row (a sort of 10^6
// rows on every load is what the in-memory tie order exists to avoid). A sort by another
// column needs SQLite's sort and keeps the full order in SQL.
TEST(RecordQuery, TimeOrdersWalkTheTimeIndexWithoutASort) {
    TestLedger ledger;
    ledger.add(1, "2024-05-02 00:00:00", "B类", 30, 1);
    RecordFilter byKeyword;
    byKeyword.mode = QStringLiteral("备注");
    byKeyword.keyword = QStringLiteral("午饭");
    RecordFilter byDate;
    byDate.mode = QStringLiteral("time");
    byDate.dateFrom = QStringLiteral("2024-05-01 00:00:00");
    byDate.dateTo = QStringLiteral("2024-05-31 23:59:59");
    struct Case {
        int timeClicks;  // none, descending, ascending; -1: sorted by 类别
        RecordFilter filter;
        bool sorts;
    };
    const Case cases[] = {{0, RecordFilter{}, false}, {1, RecordFilter{}, false},
                          {2, RecordFilter{}, false}, {0, byKeyword, false},
                          {0, byDate, false},         {-1, RecordFilter{}, true}};
    for (const Case& c : cases) {
        SortState sort;
        for (int i = 0; i < c.timeClicks; ++i) {
            sort.setSortColumn(RecordListModel::TimeColumn);
        }
        if (c.timeClicks < 0) {
            sort.setSortColumn(RecordListModel::CategoryColumn);
        }
        const BuiltQuery q = RecordQuery::build(c.filter, sort, false, 1);
        SCOPED_TRACE(q.sql.toStdString());
        EXPECT_EQ(q.equalTimesByIdInMemory, !c.sorts);
        Statement plan(ledger.db, QStringLiteral("EXPLAIN QUERY PLAN ") + q.sql, q.params);
        QString details;
        while (plan.step()) {
            details += plan.textAt(3) + QLatin1Char('\n');
        }
        ASSERT_FALSE(details.isEmpty());
        EXPECT_EQ(details.contains(QStringLiteral("TEMP B-TREE")), c.sorts)
            << details.toStdString();
        if (!c.sorts) {
            EXPECT_TRUE(details.contains(QStringLiteral("admin3"))) << details.toStdString();
        }
    }
}
