#include <gtest/gtest.h>

#include <QVariant>

#include "RecordQueryTestLedger.h"
#include "core/recordlist/RecordRowOrder.h"

namespace {

// Records of one ledger with everything SQLite orders in its own way: equal values in every
// column (so the tie order shows), NULLs, empty texts, amounts stored as texts, negative and
// integer amounts, times that are not of the stored pattern or are numbers, and Chinese, ASCII,
// emoji and supplementary-plane texts (UTF-8 byte order differs from UTF-16 order there).
struct SortLedger {
    TestLedger ledger;

    SortLedger() {
        const QVariant texts[] = {QStringLiteral("餐饮"),
                                  QStringLiteral("交通"),
                                  QString(""),
                                  QVariant(),
                                  QStringLiteral("Apple"),
                                  QStringLiteral("apple"),
                                  QStringLiteral("😀表情"),
                                  QStringLiteral("𠀀古字"),
                                  QStringLiteral("！全角"),
                                  QStringLiteral("餐饮 午饭")};
        const QVariant amounts[] = {12.5, 0.0, -3.0, QVariant(), QString(""), QStringLiteral("abc"),
                                    5,    5.0, 1e9,  -0.0};
        const QString times[] = {QStringLiteral("2024-05-01 08:00:00"),
                                 QStringLiteral("2024-05-01 08:00:00"),
                                 QStringLiteral("2023-12-31 23:59:59"),
                                 QStringLiteral("2024/5/1 8:30"),
                                 QString(""),
                                 QStringLiteral("2024-05-02 00:00:00")};
        for (int i = 0; i < 60; ++i) {
            add(times[i % 6], texts[i % 10], amounts[i % 10], amounts[(i * 7 + 3) % 10],
                texts[(i * 3 + 1) % 10], texts[(i / 2) % 10], texts[(i * 5 + 2) % 10]);
        }
        // Stored as they are: NULL times, a time that is a number, BLOBs.
        exec(
            "INSERT INTO main_brov (addtime, lb, q1, q2, fl, bs, userid, ljr) VALUES "
            "(NULL, '交通', 1, 2, '现金', NULL, 1, NULL), "
            "(20240501, X'E4BAA4', X'00', 7, X'61', X'E4BAA4', 1, 'x'), "
            "(NULL, NULL, NULL, NULL, NULL, NULL, 1, NULL)");
        // Another account's record never shows.
        add(times[0], texts[0], 1, 1, texts[0], texts[0], texts[0], 2);
    }

    void add(const QString& time, const QVariant& category, const QVariant& income,
             const QVariant& expense, const QVariant& account, const QVariant& remark,
             const QVariant& handler, int user = 1) {
        ledger.db.execute(
            QStringLiteral("INSERT INTO main_brov (addtime, lb, q1, q2, fl, bs, userid, ljr) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {time, category, income, expense, account, remark, user, handler});
    }

    void exec(const char* sql) { ledger.db.execute(QString::fromUtf8(sql)); }

    // The ids in the order the list's query gives for this sort.
    QList<qint64> queryOrder(int column, bool ascending) {
        RecordListModel model;
        SortState sort{column, ascending};
        ledger.loadNow(model, RecordFilter{}, sort);
        return TestLedger::ids(model);
    }
};

}  // namespace

TEST(RecordRowOrder, EveryColumnAndDirectionGivesTheQueryOrder) {
    SortLedger fixture;
    // Loaded in the default order, and loaded sorted by another column (the rows then are not
    // stored in the default order, so the tie order must be worked out).
    for (const SortState loadedAs : {SortState{}, SortState{RecordListModel::RemarkColumn, true}}) {
        RecordListModel model;
        fixture.ledger.loadNow(model, RecordFilter{}, loadedAs);
        ASSERT_EQ(model.rowCount(), 63);
        for (int column = RecordListModel::NumberColumn; column <= RecordListModel::RemarkColumn;
             ++column) {
            for (const bool ascending : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << "loaded by " << loadedAs.column << ", column " << column
                             << (ascending ? " ascending" : " descending"));
                ASSERT_TRUE(model.sortRows(column, ascending));
                EXPECT_EQ(TestLedger::ids(model), fixture.queryOrder(column, ascending));
                EXPECT_EQ(model.text(0, RecordListModel::NumberColumn), QStringLiteral("1"));
                EXPECT_EQ(model.text(62, RecordListModel::NumberColumn), QStringLiteral("63"));
            }
        }
    }
}

TEST(RecordRowOrder, SortAfterDeletionShowsOnlyTheRowsLeftNumberedAgain) {
    SortLedger fixture;
    RecordListModel model;
    fixture.ledger.loadNow(model, RecordFilter{});
    const QList<qint64> gone{model.recordId(3), model.recordId(4), model.recordId(40)};
    ASSERT_EQ(model.removeRowsById(gone), 3);
    // Deleting keeps the running numbers of the others, gaps and all.
    EXPECT_EQ(model.text(3, RecordListModel::NumberColumn), QStringLiteral("6"));
    EXPECT_EQ(model.text(37, RecordListModel::NumberColumn), QStringLiteral("40"));
    EXPECT_EQ(model.text(38, RecordListModel::NumberColumn), QStringLiteral("42"));

    ASSERT_TRUE(model.sortRows(RecordListModel::ExpenseColumn, true));
    QList<qint64> expected = fixture.queryOrder(RecordListModel::ExpenseColumn, true);
    for (qint64 id : gone) {
        expected.removeOne(id);
    }
    EXPECT_EQ(TestLedger::ids(model), expected);
    EXPECT_EQ(model.text(59, RecordListModel::NumberColumn), QStringLiteral("60"));

    // Every row deleted: none is left, and a sort shows none again.
    EXPECT_EQ(model.removeRowsById(TestLedger::ids(model)), 60);
    EXPECT_EQ(model.rowCount(), 0);
    ASSERT_TRUE(model.sortRows(RecordListModel::TimeColumn, false));
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(RecordRowOrder, TextsCompareInCodePointOrder) {
    using RecordRowOrder::compareTexts;
    // U+FF01 sorts below U+20000 in UTF-8 and code point order, above it in UTF-16 units.
    EXPECT_TRUE(compareTexts(u"！", u"𠀀") < 0);
    EXPECT_TRUE(compareTexts(u"餐饮", u"餐饮 午饭") < 0);
    EXPECT_TRUE(compareTexts(u"Apple", u"apple") < 0);
    EXPECT_TRUE(compareTexts(u"😀", u"😀") == 0);
    EXPECT_TRUE(compareTexts(u"😀", u"\uFFFD") > 0);
}
