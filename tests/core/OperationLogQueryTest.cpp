/*
 * These tests check how operation log entries are filtered, ordered and shown. The plain tests
 * cover the texts and ranges that LogQuery works out without a ledger. The LogLedger tests insert
 * rows at chosen times and for chosen accounts, load them through a LogFilter and compare the rows
 * that come back, newest first. The last test runs two searches through LogLoader, waits in an
 * event loop for the delivery and hands the result to LogListModel.
 */
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

#include "core/oplog/LogListModel.h"
#include "core/oplog/LogLoader.h"
#include "core/oplog/LogQuery.h"
#include "core/oplog/OperationLog.h"
#include "support/CoreApp.h"
#include "support/LoggedInContext.h"

namespace {

// A text that does not fit this pattern gives an invalid QDateTime instead of an error, so every
// literal passed in needs its time part down to the second.
QDateTime at(const char* text) {
    return QDateTime::fromString(QString::fromUtf8(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Account 7 logged in with the log on; entries of account 7 and of account 8 at fixed times.
struct LogLedger : ::testing::Test, LoggedInContext {
    void SetUp() override {
        ensureCoreApp();
        // A failed ASSERT inside a helper only leaves that helper. The wrapper makes SetUp return
        // too, so the log is not switched on after a failed login.
        ASSERT_NO_FATAL_FAILURE(logIn(7, QStringLiteral("家庭")));
        enableLog();
    }
    // Inserts into the table directly instead of through writeLogEntry, which takes no time or
    // account. A failed insert is recorded as a fatal failure but only returns from this function;
    // the test body runs on.
    void add(const char* time, const char* name, const char* details, int userId = 7) {
        ASSERT_TRUE(context.logDb().execute(
            QStringLiteral(
                "insert into log_orlwen (addtime, name, nl, userid) values (?, ?, ?, ?)"),
            {QString::fromUtf8(time), QString::fromUtf8(name), QString::fromUtf8(details),
             userId}));
    }
    // "time|name|details" of each entry loaded, in list order.
    QStringList loaded(const LogFilter& filter) {
        QStringList rows;
        for (const LogEntry& entry : LogQuery::load(context, filter)) {
            // Empty details leave a bar at the end, as in "2024-05-17 23:59:59|关闭账本|", so the
            // expected texts carry it too.
            rows << entry.time + u'|' + entry.name + u'|' + entry.details;
        }
        return rows;
    }
    // The defaults set no condition besides the time range: "所有" lets entries of every name
    // through, and an empty keyword adds no test of the details.
    static LogFilter range(const char* from, const char* to, const char* item = "所有",
                           const char* keyword = "") {
        return {false, at(from), at(to), QString::fromUtf8(item), QString::fromUtf8(keyword)};
    }
    // The remaining fields keep their default values, so a load with this filter has no usable
    // range or item to fall back on.
    static LogFilter all() { return {.all = true}; }
};

}  // namespace

// The range runs from midnight on the first of the month to the last second of the given day,
// whatever the time of day. The cases include the first second of a month, where both ends fall on
// the same day, and the last second of a leap day, which must not move on to March.
TEST(LogQueryTexts, OpeningRangeIsFirstOfMonthToEndOfToday) {
    struct Case {
        const char* now;
        const char* from;
        const char* to;
    } cases[] = {
        {"2024-05-17 14:03:09", "2024-05-01 00:00:00", "2024-05-17 23:59:59"},
        {"2024-05-01 00:00:00", "2024-05-01 00:00:00", "2024-05-01 23:59:59"},
        {"2024-02-29 23:59:59", "2024-02-01 00:00:00", "2024-02-29 23:59:59"},
        {"2023-12-31 08:00:00", "2023-12-01 00:00:00", "2023-12-31 23:59:59"},
    };
    for (const Case& c : cases) {
        const auto [from, to] = LogQuery::openingRange(at(c.now));
        EXPECT_EQ(from, at(c.from)) << c.now;
        EXPECT_EQ(to, at(c.to)) << c.now;
    }
}

TEST(LogQueryTexts, StatusOfTheFilterInForce) {
    EXPECT_EQ(LogQuery::statusText({false, at("2024-05-01 00:00:00"), at("2024-05-17 23:59:59"),
                                    QStringLiteral("所有"), QString()}),
              QStringLiteral("筛选：2024-05-01 00:00:00 到 2024-05-17 23:59:59 项目：所有 内容："));
    // Item and keyword are copied in as they are. With no keyword, as above, the label "内容：" still
    // stands at the end with nothing after it.
    EXPECT_EQ(LogQuery::statusText({false, at("2024-05-01 00:00:00"), at("2024-05-17 23:59:59"),
                                    QStringLiteral("修改设置"), QStringLiteral("高级")}),
              QStringLiteral(
                  "筛选：2024-05-01 00:00:00 到 2024-05-17 23:59:59 项目：修改设置 内容：高级"));
    EXPECT_EQ(LogQuery::statusText({.all = true}), QStringLiteral("所有日志"));
    EXPECT_EQ(LogQuery::kLoadingText, QStringLiteral("正在读取日志中……"));
    EXPECT_EQ(LogQuery::kLoadedText, QStringLiteral("日志读取完成！"));
}

TEST(LogQueryTexts, ItemListOffersEveryNameTheProgramWrites) {
    const QStringList items = LogQuery::itemChoices();
    EXPECT_EQ(items.first(), QStringLiteral("所有"));
    for (const char* name :
         {"登录账本", "关闭账本", "添加收支", "修改收支", "删除记录", "导出表格", "查看对比图表",
          "查看项目图表", "编辑收支类别", "编辑收支账户", "编辑经手人", "编辑备注", "修改设置",
          "添加借款", "修改借款", "删除借款", "还款登记", "取消还款"}) {
        EXPECT_TRUE(items.contains(QString::fromUtf8(name))) << name;
    }
    // The 18 names above and "所有" make 19, so an extra or repeated choice fails here although the
    // loop would not notice it.
    EXPECT_EQ(items.size(), 19);
}

TEST_F(LogLedger, OnlyThisAccountNewestFirstBothEndsIncluded) {
    add("2024-05-01 00:00:00", "登录账本", "");
    add("2024-05-10 12:00:00", "添加收支", "共 1 笔，+0元，-12元");
    add("2024-05-10 12:00:00", "删除记录", "共删除了1个记录");  // same second, written later
    add("2024-05-17 23:59:59", "关闭账本", "");
    add("2024-05-18 00:00:00", "登录账本", "");     // after the range
    add("2024-04-30 23:59:59", "关闭账本", "");     // before it
    add("2024-05-12 09:00:00", "登录账本", "", 8);  // another account

    // Both ends of the range count, to the second. The two entries of 12:00:00 tie on time, and
    // the one inserted later comes first.
    const QStringList expected{
        "2024-05-17 23:59:59|关闭账本|", "2024-05-10 12:00:00|删除记录|共删除了1个记录",
        "2024-05-10 12:00:00|添加收支|共 1 笔，+0元，-12元", "2024-05-01 00:00:00|登录账本|"};
    EXPECT_EQ(loaded(range("2024-05-01 00:00:00", "2024-05-17 23:59:59")), expected);

    const QStringList everything = loaded(all());
    // Seven entries were added and one belongs to account 8, which leaves six.
    EXPECT_EQ(everything.size(), 6);
    EXPECT_EQ(everything.first(), QStringLiteral("2024-05-18 00:00:00|登录账本|"));
    // This entry was inserted sixth but has the oldest time, so the list goes by time first and
    // not by the order of writing.
    EXPECT_EQ(everything.last(), QStringLiteral("2024-04-30 23:59:59|关闭账本|"));
    for (const QString& row : everything) {
        EXPECT_FALSE(row.startsWith(QStringLiteral("2024-05-12"))) << "account 8's entry listed";
    }
}

TEST_F(LogLedger, ItemMatchesTheNameExactlyAndAllIgnoresTheOtherConditions) {
    add("2024-05-02 10:00:00", "修改设置", "修改高级设置");
    add("2024-05-03 10:00:00", "修改设置", "修改超级设置");
    add("2024-05-04 10:00:00", "修改设置", "修改账本信息");
    add("2024-05-05 10:00:00", "修改收支", "原收入：0元，改成收入：0元；原支出：5元，改成支出：6");
    add("2024-05-06 10:00:00", "修改设置", "修改高级设置", 8);

    EXPECT_EQ(loaded(range("2024-05-01 00:00:00", "2024-05-31 23:59:59", "修改设置")),
              (QStringList{"2024-05-04 10:00:00|修改设置|修改账本信息",
                           "2024-05-03 10:00:00|修改设置|修改超级设置",
                           "2024-05-02 10:00:00|修改设置|修改高级设置"}));
    // "修改" is the start of both names in the table, yet it finds nothing: the item is compared
    // whole, unlike the keyword.
    EXPECT_TRUE(loaded(range("2024-05-01 00:00:00", "2024-05-31 23:59:59", "修改")).isEmpty());

    // "所有日志" keeps no range, item or keyword of an earlier search.
    LogFilter everything = range("2024-05-05 00:00:00", "2024-05-05 01:00:00", "登录账本", "x");
    // As a plain search this filter would find nothing, since no entry lies in that hour. With the
    // flag set, the four entries of account 7 come back.
    everything.all = true;
    EXPECT_EQ(loaded(everything).size(), 4);
}

TEST_F(LogLedger, KeywordIsBoundAndMatchesAnywhereInTheDetails) {
    add("2024-05-02 10:00:00", "导出表格", "/home/a/100%收入.xls");
    add("2024-05-03 10:00:00", "导出表格", "/home/a/b_c.csv");
    add("2024-05-04 10:00:00", "导出表格", "/home/a/it's.csv");
    add("2024-05-05 10:00:00", "导出表格", "/home/a/ABC.csv");
    add("2024-05-06 10:00:00", "登录账本", "");

    struct Case {
        const char* keyword;
        QList<int> days;  // the days of the entries found, newest first
    } cases[] = {
        {"收入", {2}},
        {"abc", {5}},            // ASCII letters without regard to case
        {"it's", {4}},           // a quote is a plain character of the bound value
        {"'", {4}},              // a lone quote
        {"' or '1'='1", {}},     // no injection: nothing contains this text
        {"100%", {2}},           // the details' own % is matched too
        {"%", {6, 5, 4, 3, 2}},  // % keeps its wildcard meaning, as in the record list
        {"b_c", {3}},            // and their own _
        {"_", {5, 4, 3, 2}},     // _ is any one character: the empty details do not match
        {"xls\"", {}},           // a double quote is plain as well
        {"", {6, 5, 4, 3, 2}},   // no keyword: no condition, empty details included
    };
    for (const Case& c : cases) {
        QList<int> days;
        for (const LogEntry& entry : LogQuery::load(
                 context, range("2024-05-01 00:00:00", "2024-05-31 23:59:59", "所有", c.keyword))) {
            // Characters 8 and 9 of "2024-05-06 10:00:00" are the day, here "06", read as 6. Every
            // entry lies in the same month on a day of its own, so the day identifies it.
            days << entry.time.mid(8, 2).toInt();
        }
        EXPECT_EQ(days, c.days) << c.keyword;
    }
}

TEST_F(LogLedger, LogOffShowsNothing) {
    add("2024-05-02 10:00:00", "登录账本", "");
    // Shows that the entry can be found at first, so the empty results below come from the switch
    // and not from a missing row.
    ASSERT_EQ(loaded(all()).size(), 1);

    context.setLogSwitch(QStringLiteral("否"));
    EXPECT_TRUE(loaded(all()).isEmpty());
    EXPECT_TRUE(loaded(range("2024-05-01 00:00:00", "2024-05-31 23:59:59")).isEmpty());

    // The switch goes back on before the database is closed, so the last empty result is due to
    // the closed database alone.
    context.setLogSwitch(QStringLiteral("是"));
    context.logDb().close();
    EXPECT_TRUE(loaded(all()).isEmpty());
}

TEST_F(LogLedger, EntriesWrittenByTheProgramAreFoundByTheirItem) {
    writeLogEntry(context, QStringLiteral("编辑经手人"));
    writeLogEntry(context, QStringLiteral("编辑备注"));
    // These entries get no time from the test, so the range is built from the current time, after
    // both writes, and reaches to the end of today.
    const auto [from, to] = LogQuery::openingRange(QDateTime::currentDateTime());
    for (const char* item : {"编辑经手人", "编辑备注"}) {
        const QList<LogEntry> found =
            LogQuery::load(context, {false, from, to, QString::fromUtf8(item), QString()});
        // Exactly one hit per item also shows that the other entry, written just as recently, is
        // filtered out.
        ASSERT_EQ(found.size(), 1) << item;
        EXPECT_EQ(found.first().name, QString::fromUtf8(item));
    }
}

TEST_F(LogLedger, NewestSearchWinsAndTheModelNumbersRowsInListOrder) {
    add("2024-05-02 10:00:00", "登录账本", "");
    add("2024-05-03 10:00:00", "修改设置", "修改高级设置");
    add("2024-05-04 10:00:00", "修改设置", "修改超级设置");

    LogLoader loader(context);
    QList<QList<LogEntry>> delivered;
    QEventLoop wait;
    // With wait as the context object the lambda runs in this thread, and the connection ends when
    // wait is destroyed. The list it fills is declared earlier and so outlives it.
    QObject::connect(&loader, &LogLoader::loaded, &wait, [&](const QList<LogEntry>& entries) {
        delivered.append(entries);
        wait.quit();
    });
    loader.start(all());
    // The two filters would give different results, three entries and two, so the rows checked
    // below also tell which search was delivered.
    loader.start(range("2024-05-01 00:00:00", "2024-05-31 23:59:59", "修改设置"));
    EXPECT_TRUE(loader.isLoading());
    // Limits the wait to a minute. If nothing arrives, the loop ends with an empty list and the
    // count below fails instead of the test hanging.
    QTimer::singleShot(60000, &wait, &QEventLoop::quit);
    wait.exec();
    // Both workers have ended and their results have been delivered: only the last one came.
    context.threadPool().waitForDone();
    QCoreApplication::processEvents();
    ASSERT_EQ(delivered.size(), 1);
    EXPECT_FALSE(loader.isLoading());

    LogListModel model;
    model.setEntries(delivered.first());
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.headerData(LogListModel::DetailsColumn, Qt::Horizontal).toString(),
              QStringLiteral("操作内容"));
    // Numbers count from 1 by position in the list: the newest entry, though inserted last, is
    // number 1.
    EXPECT_EQ(model.index(0, LogListModel::NumberColumn).data().toString(), QStringLiteral("1"));
    EXPECT_EQ(model.index(1, LogListModel::NumberColumn).data().toString(), QStringLiteral("2"));
    EXPECT_EQ(model.index(0, LogListModel::DetailsColumn).data().toString(),
              QStringLiteral("修改超级设置"));
    EXPECT_EQ(model.index(0, LogListModel::TimeColumn).data().toString(),
              QStringLiteral("2024-05-04 10:00:00"));
}
