#include <gtest/gtest.h>

#include <QCoreApplication>

#include "RecordQueryTestLedger.h"

namespace {

// A filter left at its defaults restricts nothing, so the query returns the whole ledger of the
// user.
RecordFilter allRecords() {
    return RecordFilter{};
}

// The mode is the label of the field to search, such as "备注", and the word is looked for inside
// that field.
RecordFilter keyword(const QString& label, const QString& word) {
    RecordFilter f;
    f.mode = label;
    f.keyword = word;
    return f;
}

}  // namespace

TEST(RecordLoader, WorkerDeliversEveryRowInBatchesInQueryOrderWithTotals) {
    TestLedger ledger;
    for (int i = 0; i < 25; ++i) {
        // Income is 10 for odd i, which is 12 of the 25 records, so the totals come to 12 * 10 =
        // 120 and 25 * 2.5 = 62.5. For every third record the last value is NULL, so rows with a
        // missing text travel through the batches as well.
        ledger.add(1, QString::asprintf("2024-05-%02d 08:00:00", i + 1), "餐饮", i % 2 ? 10 : 0,
                   2.5, "现金", QString::asprintf("第%d笔", i),
                   i % 3 ? QVariant("小王") : QVariant());
    }
    // A record of user 2 with a large income: if the query let it through, both the row count and
    // the income total would show it.
    ledger.add(2, "2024-05-30 08:00:00", "餐饮", 1000, 0);
    RecordListModel model;
    // Nine leftover titles, so the header check after start() proves that they were replaced.
    model.setColumnTitles(QStringList(9, QStringLiteral("旧")));
    RecordLoader loader(ledger.db, model);
    loader.setBatchSize(4);
    int batches = 0;
    // Connected before start(), so that no batch goes uncounted. 25 rows at four a batch come to
    // seven; the check below asks for five and leaves the exact split open.
    QObject::connect(&loader, &RecordLoader::rowsLoaded, [&](quint64, int) { ++batches; });

    SortState sort;
    // Column 4 is the income. Choosing it sorts descending, which the arrow in the title and the
    // order of the rows both have to show.
    sort.setSortColumn(4);
    const quint64 request = loader.start(RecordQuery::build(allRecords(), sort, false, 1));
    // start() empties the list and writes the titles at once.
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.headerData(4, Qt::Horizontal).toString(), QStringLiteral("收入 ↓"));
    // No events have been processed since start(), so the request still counts as running.
    EXPECT_TRUE(loader.isLoading());

    const LoadResult result = TestLedger::waitFor(loader, request);
    EXPECT_FALSE(loader.isLoading());
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.rows, 25);
    EXPECT_DOUBLE_EQ(result.income, 120);
    EXPECT_DOUBLE_EQ(result.expense, 62.5);
    EXPECT_GE(batches, 5);
    ASSERT_EQ(model.rowCount(), 25);
    // The numbers run from 1 to 25 across the batches; a count that began again with each batch
    // would fail at the fifth row.
    for (int r = 0; r < 25; ++r) {
        EXPECT_EQ(model.text(r, RecordListModel::NumberColumn), QString::number(r + 1));
    }
    // Income descending: the twelve records with 10 first.
    EXPECT_EQ(model.text(11, RecordListModel::IncomeColumn), QStringLiteral("10"));
    // Row 12 is the first of the 13 records without income, directly after the twelve with 10.
    EXPECT_EQ(model.text(12, RecordListModel::IncomeColumn), QStringLiteral("0"));

    // The same rows through the window-thread path.
    RecordListModel direct;
    RecordLoader(ledger.db, direct).loadNow(RecordQuery::build(allRecords(), sort, false, 1));
    ASSERT_EQ(direct.rowCount(), 25);
    // Comparing the ids as well as the texts means that records with equal income must come in the
    // same order on both paths.
    for (int r = 0; r < 25; ++r) {
        EXPECT_EQ(direct.rowTexts(r), model.rowTexts(r));
        EXPECT_EQ(direct.recordId(r), model.recordId(r));
    }
}

TEST(RecordLoader, NullAndTextAmountsShowZeroAndLeaveTheTotalsIntact) {
    TestLedger ledger;
    // Each of these records has at least one amount that is no number. They count as 0: the
    // incomes add up to 0 + 0 + 12.5 + 100 = 112.5 and the expenses to 30 + 0 + 0 + 0 = 30.
    ledger.add(1, "2024-05-03 00:00:00", "餐饮", QVariant(), 30);
    ledger.add(1, "2024-05-02 00:00:00", "餐饮", "abc", QVariant());
    ledger.add(1, "2024-05-01 00:00:00", "餐饮", 12.5, "十元");
    // A time another program wrote in its own form, NULL texts elsewhere.
    ledger.db.execute(
        QStringLiteral("INSERT INTO main_brov (addtime, lb, q1, q2, fl, bs, userid) "
                       "VALUES ('2023/4/1', NULL, 100, 0, NULL, NULL, 1)"));
    RecordListModel model;
    const LoadResult result = ledger.loadNow(model, allRecords());
    EXPECT_TRUE(result.ok);
    EXPECT_DOUBLE_EQ(result.income, 112.5);
    EXPECT_DOUBLE_EQ(result.expense, 30);
    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.text(0, RecordListModel::IncomeColumn), QStringLiteral("0"));
    EXPECT_EQ(model.text(1, RecordListModel::IncomeColumn), QStringLiteral("0"));
    EXPECT_EQ(model.text(1, RecordListModel::ExpenseColumn), QStringLiteral("0"));
    EXPECT_EQ(model.text(2, RecordListModel::ExpenseColumn), QStringLiteral("0"));
    // The oldest record comes last. Its NULL texts turn into empty cells, and its time is shown in
    // the form it was written in.
    EXPECT_EQ(model.rowTexts(3),
              (QStringList{QStringLiteral("2023/4/1"), QString(), QStringLiteral("100"),
                           QStringLiteral("0"), QString(), QString(), QString()}));
}

TEST(RecordLoader, TextsSurviveTheRoundTripAcrossBatches) {
    TestLedger ledger;
    // Remarks that are easy to damage on the way: a space, characters of two code units, 500
    // characters in a row, and quotes, a backslash and the SQL wildcards.
    const QString remarks[] = {QStringLiteral("午饭 和同事"), QStringLiteral("😀表情 𠀀"),
                               QString(500, QChar(u'长')), QStringLiteral("a'b\"c\\d%e_f")};
    for (int i = 0; i < 12; ++i) {
        // The dates fall as i rises, so with the newest record first, row i of the list is record
        // i. The fields repeat in different rhythms (2, 3 and 4), so a text that lands in the
        // wrong row shows up.
        ledger.add(1, QString::asprintf("2024-05-%02d 08:00:00", 20 - i),
                   i % 2 ? QStringLiteral("交通") : QStringLiteral("餐饮"), 0, 1,
                   i % 3 ? QStringLiteral("支付宝") : QStringLiteral("现金"), remarks[i % 4],
                   QStringLiteral("经手%1").arg(i % 2));
    }
    RecordListModel model;
    RecordLoader loader(ledger.db, model);
    // Twelve rows at five a batch leave a last batch of only two, which must arrive like the full
    // ones.
    loader.setBatchSize(5);
    const LoadResult result =
        TestLedger::waitFor(loader, loader.start(RecordQuery::build(allRecords(), {}, false, 1)));
    ASSERT_EQ(result.rows, 12);
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(model.text(i, RecordListModel::RemarkColumn), remarks[i % 4]);
        EXPECT_EQ(model.text(i, RecordListModel::CategoryColumn),
                  i % 2 ? QStringLiteral("交通") : QStringLiteral("餐饮"));
        EXPECT_EQ(model.text(i, RecordListModel::AccountColumn),
                  i % 3 ? QStringLiteral("支付宝") : QStringLiteral("现金"));
        EXPECT_EQ(model.text(i, RecordListModel::HandlerColumn),
                  QStringLiteral("经手%1").arg(i % 2));
    }
}

// Hundreds of distinct texts in the string columns, met again later in the load: each keeps
// its own number (the loader's table of strings grows several times on the way).
TEST(RecordLoader, ManyDistinctTextsKeepTheirOwnValues) {
    TestLedger ledger;
    const auto category = [](int i) { return QStringLiteral("类别%1").arg(i % 300); };
    const auto account = [](int i) { return QStringLiteral("账户-%1-很长的名字").arg(i % 170); };
    for (int i = 0; i < 600; ++i) {
        ledger.add(1, QString::asprintf("2024-05-01 08:%02d:%02d", i / 60, i % 60), category(i), 0,
                   1, account(i), QVariant(), QString::number(i % 7));
    }
    RecordListModel model;
    RecordLoader loader(ledger.db, model);
    loader.setBatchSize(64);
    ASSERT_EQ(
        TestLedger::waitFor(loader, loader.start(RecordQuery::build(allRecords(), {}, false, 1)))
            .rows,
        600);
    for (int r = 0; r < 600; ++r) {
        const int i = 599 - r;  // newest first
        ASSERT_EQ(model.text(r, RecordListModel::CategoryColumn), category(i)) << r;
        ASSERT_EQ(model.text(r, RecordListModel::AccountColumn), account(i)) << r;
        ASSERT_EQ(model.text(r, RecordListModel::HandlerColumn), QString::number(i % 7)) << r;
    }
}

// Names of every length up to 40 bytes, each beside names of its length that differ from it in
// the first, a middle or the last byte only: the loader tells short names apart by whole-word
// reads of their bytes, so a byte read wrongly would merge two of them.
TEST(RecordLoader, NamesThatDifferInOneByteKeepTheirOwnValues) {
    TestLedger ledger;
    QStringList names;
    for (int length = 1; length <= 40; ++length) {
        const QString base(length, QLatin1Char('a'));
        names << base;
        for (const int at : {0, length / 2, length - 1}) {
            QString other = base;
            other[at] = QLatin1Char('b');
            if (!names.contains(other)) {
                names << other;
            }
        }
    }
    for (int i = 0; i < names.size(); ++i) {
        ledger.add(1, QString::asprintf("2024-05-01 08:%02d:%02d", i / 60, i % 60), names[i], 0, 1,
                   names[names.size() - 1 - i], QVariant(), names[i]);
    }
    RecordListModel model;
    RecordLoader loader(ledger.db, model);
    ASSERT_EQ(
        TestLedger::waitFor(loader, loader.start(RecordQuery::build(allRecords(), {}, false, 1)))
            .rows,
        names.size());
    for (int r = 0; r < names.size(); ++r) {
        const auto i = static_cast<int>(names.size()) - 1 - r;  // newest first
        ASSERT_EQ(model.text(r, RecordListModel::CategoryColumn), names[i]) << r;
        ASSERT_EQ(model.text(r, RecordListModel::AccountColumn), names[names.size() - 1 - i]) << r;
        ASSERT_EQ(model.text(r, RecordListModel::HandlerColumn), names[i]) << r;
    }
}

TEST(RecordLoader, ANewerLoadSupersedesTheRunningOne) {
    TestLedger ledger;
    {
        // The block ends the transaction before the loader reads, and one commit keeps 20000
        // inserts quick.
        Transaction tx(ledger.db);
        for (int i = 0; i < 20000; ++i) {
            ledger.add(1, "2024-05-01 08:00:00", "餐饮", 0, 1, "现金", "旧的");
        }
        tx.commit();
    }
    const qint64 only = ledger.add(1, "2024-06-01 08:00:00", "工资", 7, 0, "现金", "新的");
    RecordListModel model;
    RecordLoader loader(ledger.db, model);
    // 20000 rows in batches of 50 are 400 batches, enough for the first load to be still under way
    // when the second one starts.
    loader.setBatchSize(50);
    QList<quint64> finishedRequests;
    QObject::connect(&loader, &RecordLoader::finished,
                     [&](const LoadResult& r) { finishedRequests << r.request; });
    QList<quint64> batchRequests;
    QObject::connect(&loader, &RecordLoader::rowsLoaded,
                     [&](quint64 request, int) { batchRequests << request; });

    const quint64 first = loader.start(RecordQuery::build(allRecords(), {}, false, 1));
    // Let the first load put some rows into the list.
    QEventLoop wait;
    // The first batch ends the wait. The timer after it limits the wait to 60 seconds, so if no
    // batch comes the test fails at the row count instead of hanging.
    QObject::connect(&loader, &RecordLoader::rowsLoaded, &wait, &QEventLoop::quit);
    QTimer::singleShot(60000, &wait, &QEventLoop::quit);
    wait.exec();
    ASSERT_GT(model.rowCount(), 0);

    // The word "新" occurs only in the remark of the last record; the 20000 others say "旧的". A
    // single row left over from the first load would therefore show in the id list.
    const quint64 second = loader.start(
        RecordQuery::build(keyword(QStringLiteral("备注"), QStringLiteral("新")), {}, false, 1));
    const LoadResult result = TestLedger::waitFor(loader, second);
    // Give any stale batch still queued its chance to arrive.
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(result.rows, 1);
    EXPECT_DOUBLE_EQ(result.income, 7);
    EXPECT_EQ(TestLedger::ids(model), QList<qint64>{only});
    // Only the second request reports an end. A superseded load stays silent, so a listener never
    // receives totals for rows that are no longer in the list.
    EXPECT_EQ(finishedRequests, QList<quint64>{second});
    // Batches of the first request are expected before the second begins. Counting starts at the
    // first batch of the second request, and none of the first may follow it.
    const qsizetype staleAfterSecond = std::count(
        batchRequests.begin() + batchRequests.indexOf(second), batchRequests.end(), first);
    EXPECT_EQ(staleAfterSecond, 0);
}

TEST(RecordLoader, AQueryThatCannotRunLoadsNothingWithZeroTotals) {
    TestLedger ledger;
    ledger.add(1, "2024-05-01 08:00:00", "餐饮", 5, 1);
    // Without its table the query cannot run, which exercises the failure path with a connection
    // that is otherwise working.
    ledger.db.execute(QStringLiteral("DROP TABLE main_brov"));
    RecordListModel model;
    // A row from before the load: it must be gone afterwards, so a failed load leaves an empty
    // list and no outdated records.
    model.appendRecord(1, QStringLiteral("2024-05-01 08:00:00"), "x", 1, 1, "x", "x", "x");
    RecordLoader loader(ledger.db, model);
    // Waiting works here because a failed load also reports finished. Otherwise a caller would
    // wait for good and isLoading() would stay true.
    const LoadResult result =
        TestLedger::waitFor(loader, loader.start(RecordQuery::build(allRecords(), {}, false, 1)));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.rows, 0);
    EXPECT_EQ(result.income, 0);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(loader.isLoading());
}

TEST(RecordLoader, DestroyingTheLoaderDuringALoadStopsTheWorker) {
    TestLedger ledger;
    {
        Transaction tx(ledger.db);
        for (int i = 0; i < 5000; ++i) {
            ledger.add(1, "2024-05-01 08:00:00", "餐饮", 0, 1);
        }
        tx.commit();
    }
    // The model is declared outside the block so that it outlives the loader and can be examined
    // after the loader is gone.
    RecordListModel model;
    {
        RecordLoader loader(ledger.db, model);
        // 5000 rows at ten a batch keep the worker busy when the block ends and the destructor
        // runs right after start().
        loader.setBatchSize(10);
        loader.start(RecordQuery::build(allRecords(), {}, false, 1));
    }
    // Batches the worker had already queued would be delivered here. They must not reach the model
    // once their loader is destroyed.
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(model.rowCount(), 0);
    // The connection is free again.
    EXPECT_TRUE(ledger.db.execute(QStringLiteral("DELETE FROM main_brov")));
}

// The list's query orders by the time alone and the loader orders equal times by the id: the
// rows must come exactly as "time, then id descending" would list them, also when a run of
// equal times is split by the ends of chunks and batches. The categories make the time index
// hold the equal times in another order than the ids; NULL, number and odd text times form
// runs of their own.
TEST(RecordLoader, EqualTimesArriveInIdDescendingOrderAcrossBatches) {
    TestLedger ledger;
    const char* const categories[] = {"丁", "甲", "丙", "乙", "戊"};
    for (int round = 0; round < 3; ++round) {
        for (int t = 0; t < 4; ++t) {
            for (int k = 0; k < 5; ++k) {
                ledger.add(1, QString::asprintf("2024-05-0%d 08:00:00", t + 1),
                           categories[(k + round + t) % 5], k, 0);
            }
        }
        ledger.add(1, QString(), "甲", 1, 0);
        ledger.add(1, "2024-05-02 8:00", "乙", 1, 0);
    }
    ledger.db.execute(
        QStringLiteral("INSERT INTO main_brov (addtime, lb, userid) VALUES "
                       "(20240501, '丙', 1), (20240501.0, '甲', 1)"));
    const auto expected = [&ledger](const char* order) {
        QList<qint64> ids;
        Statement st(ledger.db,
                     QStringLiteral("SELECT id FROM main_brov WHERE userid = 1 ORDER BY ") +
                         QLatin1String(order));
        while (st.step()) {
            ids << st.integerAt(0);
        }
        return ids;
    };

    struct Case {
        int sortClicks;  // clicks on the time column: none, descending, ascending
        const char* order;
    };
    const Case cases[] = {
        {0, "addtime DESC, id DESC"}, {1, "addtime DESC, id DESC"}, {2, "addtime ASC, id DESC"}};
    for (const Case& c : cases) {
        SortState sort;
        for (int i = 0; i < c.sortClicks; ++i) {
            sort.setSortColumn(RecordListModel::TimeColumn);
        }
        const BuiltQuery query = RecordQuery::build(allRecords(), sort, false, 1);
        EXPECT_TRUE(query.equalTimesByIdInMemory);
        const QList<qint64> want = expected(c.order);
        ASSERT_EQ(want.size(), 68);
        for (int batchSize : {1, 3, 4, 7, 4096}) {
            SCOPED_TRACE(::testing::Message() << c.order << ", batch " << batchSize);
            RecordListModel model;
            RecordLoader loader(ledger.db, model);
            loader.setBatchSize(batchSize);
            int batches = 0;
            QObject::connect(&loader, &RecordLoader::rowsLoaded, [&](quint64, int) { ++batches; });
            const LoadResult result = TestLedger::waitFor(loader, loader.start(query));
            EXPECT_EQ(result.rows, 68);
            EXPECT_EQ(TestLedger::ids(model), want);
            if (batchSize < 7) {
                EXPECT_GT(batches, 3);
            }

            RecordListModel direct;
            RecordLoader now(ledger.db, direct);
            now.setBatchSize(batchSize);
            now.loadNow(query);
            EXPECT_EQ(TestLedger::ids(direct), want);
        }
    }
}

// Remarks are decoded from UTF-8 by the loader: well-formed texts as they are, each byte that
// starts no well-formed sequence as U+FFFD with the text after it kept, a sequence cut short
// at the end as one U+FFFD.
TEST(RecordLoader, MalformedUtf8RemarksShowReplacementCharactersAndKeepTheRest) {
    struct Case {
        const char* hex;
        const char16_t* shown;
    };
    const Case cases[] = {
        {"61E9A49062", u"a餐b"},
        {"F09F9880", u"😀"},
        {"61E9A4", u"a\uFFFD\uFFFD"},       // cut short at the end: a mark a byte, as Qt reads it
        {"E978", u"\uFFFDx"},               // cut short by a plain letter, kept
        {"C0AF41", u"\uFFFD\uFFFDA"},       // overlong, then a stray continuation byte
        {"EDA080", u"\uFFFD\uFFFD\uFFFD"},  // a UTF-16 surrogate
        {"FF61F4908080", u"\uFFFDa\uFFFD\uFFFD\uFFFD\uFFFD"},  // not a lead; above U+10FFFF
    };
    TestLedger ledger;
    for (size_t i = 0; i < std::size(cases); ++i) {
        ledger.db.execute(QStringLiteral("INSERT INTO main_brov (addtime, lb, userid, bs) VALUES "
                                         "(?, '餐饮', 1, CAST(X'%1' AS TEXT))")
                              .arg(QLatin1String(cases[i].hex)),
                          {QString::asprintf("2024-05-%02d 08:00:00", 28 - static_cast<int>(i))});
    }
    RecordListModel model;
    ledger.loadNow(model, allRecords());
    ASSERT_EQ(model.rowCount(), static_cast<int>(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(model.text(static_cast<int>(i), RecordListModel::RemarkColumn),
                  QString::fromUtf16(cases[i].shown))
            << cases[i].hex;
    }
}

// Long runs of one time (imported bills may share a time): a text or NULL time is read again
// on its own in id order, a number time is held whole; either way the rows, their totals and
// their count are those of "time, then id descending", and no row is listed twice.
TEST(RecordLoader, LongRunsOfEqualTimesKeepTheIdOrderAndEveryRowOnce) {
    TestLedger ledger;
    {
        Transaction tx(ledger.db);
        const char* const categories[] = {"乙", "甲", "丙"};
        for (int i = 0; i < 6000; ++i) {
            const int kind = i % 4;
            const QVariant time = kind == 0   ? QVariant(QStringLiteral("2024-05-02 08:00:00"))
                                  : kind == 1 ? QVariant()
                                  : kind == 2 ? QVariant(20240501)
                                              : QVariant(QString::asprintf("2024-06-01 %05d", i));
            ledger.db.execute(QStringLiteral("INSERT INTO main_brov (addtime, lb, q1, userid) "
                                             "VALUES (?, ?, ?, 1)"),
                              {time, QString::fromUtf8(categories[i % 3]), i % 10});
        }
        ledger.add(2, "2024-05-02 08:00:00", "甲", 1000, 0);
        tx.commit();
    }
    QList<qint64> want;
    Statement st(ledger.db, QStringLiteral("SELECT id FROM main_brov WHERE userid = 1 "
                                           "ORDER BY addtime DESC, id DESC"));
    while (st.step()) {
        want << st.integerAt(0);
    }
    ASSERT_EQ(want.size(), 6000);
    for (int batchSize : {100, 4096}) {
        SCOPED_TRACE(batchSize);
        RecordListModel model;
        RecordLoader loader(ledger.db, model);
        loader.setBatchSize(batchSize);
        const LoadResult result = TestLedger::waitFor(
            loader, loader.start(RecordQuery::build(allRecords(), {}, false, 1)));
        EXPECT_TRUE(result.ok);
        EXPECT_EQ(result.rows, 6000);
        EXPECT_DOUBLE_EQ(result.income, 4.5 * 6000);
        EXPECT_EQ(TestLedger::ids(model), want);
    }
}

// A ledger whose texts SQLite keeps as UTF-16 (made so by another program): the loader reads its
// texts' bytes as they are stored only where they are UTF-8, so these are shown right too.
TEST(RecordLoader, TextsOfAUtf16LedgerAreShownAsStored) {
    TempProgramDir dir;
    ensureCoreApp();
    const QString path = dir.path() + QStringLiteral("/utf16.brov");
    Database db;
    ASSERT_TRUE(db.open(path, true));
    ASSERT_TRUE(db.execute(QStringLiteral("PRAGMA encoding = 'UTF-16le'")));
    ASSERT_TRUE(
        db.execute(QStringLiteral("CREATE TABLE main_brov (id INTEGER PRIMARY KEY UNIQUE, addtime "
                                  "DATETIME, lb VARCHAR (30), q1 DOUBLE, q2 DOUBLE, fl VARCHAR "
                                  "(50), bs TEXT, userid INT, ljr varchar(30))")));
    ASSERT_TRUE(
        db.execute(QStringLiteral("INSERT INTO main_brov (addtime, lb, q1, q2, fl, bs, "
                                  "userid, ljr) VALUES ('2024-05-01 08:00:00', '餐饮', 0, "
                                  "12.5, '现金', '和同事一起吃午饭', 1, '自己'), ('五月', "
                                  "'工资', 100, 0, '工商银行卡', '', 1, '老婆')")));
    RecordListModel model;
    RecordLoader loader(db, model);
    ASSERT_EQ(
        TestLedger::waitFor(loader, loader.start(RecordQuery::build(allRecords(), {}, false, 1)))
            .rows,
        2);
    const QStringList expected[] = {
        {QStringLiteral("五月"), QStringLiteral("工资"), QStringLiteral("100"), QStringLiteral("0"),
         QStringLiteral("工商银行卡"), QStringLiteral("老婆"), QString()},
        {QStringLiteral("2024-05-01 08:00:00"), QStringLiteral("餐饮"), QStringLiteral("0"),
         QStringLiteral("12.5"), QStringLiteral("现金"), QStringLiteral("自己"),
         QStringLiteral("和同事一起吃午饭")},
    };
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(model.rowTexts(row), expected[row]) << row;
    }
}
