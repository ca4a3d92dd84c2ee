#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

#include <optional>

#include "RecordQueryTestLedger.h"
#include "core/recordlist/ListStatusTexts.h"
#include "core/recordlist/RecordListController.h"
#include "support/ForeignLock.h"
#include "support/LoggedInContext.h"

namespace {

// A started program folder with the ledger account 7 logged in, the operation log on and a
// fixed clock, and the record list of that account.
struct ControllerLedger : ::testing::Test, LoggedInContext {
    std::unique_ptr<RecordListController> list;

    void SetUp() override {
        ensureCoreApp();
        ASSERT_NO_FATAL_FAILURE(logIn(7, QStringLiteral("家庭")));
        ASSERT_NO_FATAL_FAILURE(enableLog());
        context.now = [] { return QDateTime(QDate(2024, 5, 20), QTime(14, 30)); };
        list = std::make_unique<RecordListController>(context);
    }
    void TearDown() override { list.reset(); }

    qint64 add(const char* time, const char* category, double income, double expense,
               int owner = 7) {
        qint64 id = 0;
        context.ledgerDb().execute(
            QStringLiteral("insert into main_brov (addtime, lb, q1, q2, fl, userid) "
                           "values (?, ?, ?, ?, ?, ?)"),
            {QString::fromLatin1(time), QString::fromUtf8(category), income, expense,
             QStringLiteral("现金"), owner},
            &id);
        return id;
    }
    void addMany(int count, const char* time, const char* category) {
        Transaction tx(context.ledgerDb());
        for (int i = 0; i < count; ++i) {
            add(time, category, 1, 0);
        }
        tx.commit();
    }
    QStringList storedCategories() {
        QStringList rows;
        RecordSet rs = context.ledgerDb().query(
            QStringLiteral("select lb from main_brov where userid = 7 order by addtime desc"));
        while (rs.next()) {
            rows << rs.text("lb");
        }
        return rows;
    }
    // The deletions' entries are checked without the account.
    QStringList logRows() { return logNamesAndDetails(); }
    QStringList shownCategories() const {
        QStringList rows;
        for (int r = 0; r < list->model().rowCount(); ++r) {
            rows << list->model().text(r, RecordListModel::CategoryColumn);
        }
        return rows;
    }

    // Runs the event loop until no load, deletion or after-load step is left (or a generous
    // guard expires, which the caller's checks then reveal). The check is queued, so a load
    // that a deletion's end starts is seen.
    bool waitIdle() {
        QEventLoop loop;
        const auto check = [this, &loop] {
            if (list->isIdle()) {
                loop.quit();
            }
        };
        QObject::connect(list.get(), &RecordListController::finished, &loop, check,
                         Qt::QueuedConnection);
        QObject::connect(list.get(), &RecordListController::deletionEnded, &loop, check,
                         Qt::QueuedConnection);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        if (!list->isIdle()) {
            loop.exec();
        }
        return list->isIdle();
    }
};

// Records what the controller reports, in order, while it lives.
struct Reports {
    QStringList events;
    QObject receiver;
    explicit Reports(RecordListController& list) {
        QObject::connect(&list, &RecordListController::commandsEnabledChanged, &receiver,
                         [this](bool on) { events << (on ? "enabled" : "disabled"); });
        QObject::connect(&list, &RecordListController::loaded, &receiver,
                         [this](const QString& text) { events << "loaded: " + text; });
        QObject::connect(&list, &RecordListController::finished, &receiver,
                         [this] { events << QStringLiteral("finished"); });
        QObject::connect(&list, &RecordListController::deletionEnded, &receiver,
                         [this](bool deleted) { events << (deleted ? "deleted" : "not deleted"); });
    }
};

}  // namespace

// A load fills the list from the filter on a worker, reports its totals, and then the
// after-load step colours the rows the colouring mode picks.
TEST_F(ControllerLedger, ALoadGivesTheTotalsTextAndTheAfterLoadStepColoursTheRows) {
    add("2024-05-20 08:00:00", "餐饮", 0, 12.5);
    add("2024-05-19 08:00:00", "工资", 100, 0);
    add("2024-05-18 08:00:00", "交通", 0, 3);
    add("2024-05-20 09:00:00", "别人的", 1000, 0, 8);
    context.settings().colourMode = 1;
    context.settings().foreColor = 0x0000FF;
    context.settings().backColor = 0x00FF00;
    Reports reports(*list);

    list->showRange(QuickRange::Last7Days);
    EXPECT_TRUE(list->isLoading());
    EXPECT_EQ(list->message(), ListStatusTexts::loadingText());
    EXPECT_EQ(list->filterStatus(), (FilterStatus{QStringLiteral("最近7天的账目"), 110}));
    ASSERT_TRUE(waitIdle());

    const QString totals = QStringLiteral(
        "当前记录总收入：100.00 元（平均每天收入：14.29元），总支出：15.50 "
        "元（平均每天支出：2.21元），结余：84.50 元（总平均每天收入：12.07元）");
    EXPECT_EQ(reports.events,
              QStringList({"disabled", "enabled", "loaded: " + totals, "finished"}));
    EXPECT_EQ(list->message(), totals);
    EXPECT_EQ(shownCategories(), QStringList({"餐饮", "工资", "交通"}));
    const RowStyle highlight{0x0000FF, 0x00FF00};
    for (int row = 0; row < 3; ++row) {
        const RowStyle shown = list->model().rowStyleAt(list->model().rowStyle(row));
        EXPECT_EQ(shown == highlight, row % 2 == 0) << row;
    }
}

// The deletion runs on the thread pool in one transaction: the rows leave the list and the
// ledger together, or, when any record refuses to go, nothing leaves either.
TEST_F(ControllerLedger, ADeletionRemovesRowsFromTheListAndTheLedgerAllOrNothing) {
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "a record refuses to go" : "every record goes");
        context.ledgerDb().execute(QStringLiteral("delete from main_brov"));
        context.logDb().execute(QStringLiteral("delete from log_orlwen"));
        add("2024-05-04 08:00:00", "甲", 1, 0);
        const qint64 guarded = add("2024-05-03 08:00:00", "乙", 2, 0);
        add("2024-05-02 08:00:00", "丙", 3, 0);
        add("2024-05-01 08:00:00", "丁", 4, 0);
        context.ledgerDb().execute(QStringLiteral("drop trigger if exists keep"));
        if (refused) {
            ASSERT_TRUE(context.ledgerDb().execute(
                QStringLiteral("create trigger keep before delete on main_brov when old.id = %1 "
                               "begin select raise(abort, 'kept'); end")
                    .arg(guarded)));
        }
        list->showRange(QuickRange::AllRecords);
        ASSERT_TRUE(waitIdle());
        Reports reports(*list);

        ASSERT_TRUE(list->deleteRows({0, 1, 3}));
        EXPECT_TRUE(list->isDeleting());
        EXPECT_EQ(list->filterStatus().text, ListStatusTexts::deletingText());
        EXPECT_FALSE(list->beginDeletion());  // one deletion at a time
        ASSERT_TRUE(waitIdle());

        if (refused) {
            EXPECT_EQ(reports.events, QStringList({"disabled", "enabled", "not deleted"}));
            EXPECT_EQ(shownCategories(), QStringList({"甲", "乙", "丙", "丁"}));
            EXPECT_EQ(storedCategories(), QStringList({"甲", "乙", "丙", "丁"}));
            EXPECT_EQ(list->filterStatus().text, QStringLiteral("所有记录"));
            EXPECT_EQ(list->message(), ListStatusTexts::deleteFailedText());
            EXPECT_TRUE(logRows().isEmpty());
        } else {
            EXPECT_EQ(reports.events, QStringList({"disabled", "enabled", "deleted"}));
            EXPECT_EQ(shownCategories(), QStringList({"丙"}));
            EXPECT_EQ(list->model().text(0, RecordListModel::NumberColumn), QStringLiteral("3"));
            EXPECT_EQ(storedCategories(), QStringList({"丙"}));
            EXPECT_TRUE(list->filterStatus().text.startsWith(
                QStringLiteral("选择的 3 个记录已删除完毕！共耗时：")));
            EXPECT_EQ(list->filterStatus().width, 70);
            EXPECT_EQ(list->message(), ListStatusTexts::deleteSucceededText());
            EXPECT_EQ(logRows(), QStringList({QStringLiteral("删除记录|共删除了3个记录")}));
        }
    }
}

// Steps of a deletion that deletes nothing: none selected, or the user said no.
TEST_F(ControllerLedger, ADeletionThatDeletesNothingEndsAtOnce) {
    add("2024-05-04 08:00:00", "甲", 1, 0);
    list->showRange(QuickRange::AllRecords);
    ASSERT_TRUE(waitIdle());
    Reports reports(*list);
    EXPECT_FALSE(list->deleteRows({}));
    ASSERT_TRUE(list->beginDeletion());
    list->cancelDeletion();
    EXPECT_TRUE(list->isIdle());
    EXPECT_EQ(reports.events, QStringList({"disabled", "enabled", "not deleted", "disabled",
                                           "enabled", "not deleted"}));
    EXPECT_EQ(storedCategories(), QStringList({"甲"}));
    EXPECT_EQ(list->filterStatus().text, QStringLiteral("所有记录"));
}

// A load asked for while a deletion runs waits for the deletion's end and then shows the
// ledger as the deletion left it; a deletion asked for while a load runs does not start.
TEST_F(ControllerLedger, ALoadAskedDuringADeletionRunsAfterIt) {
    add("2024-05-20 08:00:00", "今天甲", 1, 0);
    add("2024-05-20 07:00:00", "今天乙", 1, 0);
    add("2024-05-01 08:00:00", "早", 1, 0);
    list->showRange(QuickRange::AllRecords);
    EXPECT_FALSE(list->beginDeletion());
    EXPECT_FALSE(list->deleteRows({0}));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(storedCategories().size(), 3);

    Reports reports(*list);
    ASSERT_TRUE(list->deleteRows({0}));
    list->showRange(QuickRange::Today);
    EXPECT_FALSE(list->isLoading());
    EXPECT_EQ(list->filterStatus().text, QStringLiteral("今天的账目"));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(reports.events.first(3), QStringList({"disabled", "enabled", "deleted"}));
    EXPECT_EQ(reports.events.mid(3),
              QStringList({"disabled", "enabled", "loaded: " + list->message(), "finished"}));
    EXPECT_EQ(shownCategories(), QStringList({"今天乙"}));
    EXPECT_EQ(list->message(),
              QStringLiteral("当前记录总收入：1.00 元，总支出：0.00 元，结余：1.00 元"));
}

// A load started while another runs supersedes it: only the newer one reaches the list.
TEST_F(ControllerLedger, ANewerLoadSupersedesAnOlderOne) {
    addMany(20000, "2023-01-01 08:00:00", "old");
    add("2024-05-20 08:00:00", "today", 7, 0);
    Reports reports(*list);
    list->showRange(QuickRange::AllRecords);
    list->showRange(QuickRange::Today);
    ASSERT_TRUE(waitIdle());
    const QString totals =
        QStringLiteral("当前记录总收入：7.00 元，总支出：0.00 元，结余：7.00 元");
    EXPECT_EQ(reports.events,
              QStringList({"disabled", "disabled", "enabled", "loaded: " + totals, "finished"}));
    EXPECT_EQ(shownCategories(), QStringList({"today"}));
    EXPECT_EQ(list->filterStatus().text, QStringLiteral("今天的账目"));
}

// The edit window's record: the chosen row's id and texts, and the row rewritten in place.
TEST_F(ControllerLedger, AnEditedRecordIsRewrittenInPlace) {
    add("2024-05-02 08:00:00", "交通", 0, 3);
    const qint64 id = add("2024-05-01 08:30:00", "工资", 100, 0);
    list->showRange(QuickRange::AllRecords);
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(list->chooseRecordToEdit(2));
    ASSERT_TRUE(list->chooseRecordToEdit(1));
    EXPECT_EQ(list->editRecordId(), QString::number(id));
    EXPECT_EQ(list->editRecordTexts(),
              QStringList({"2024-05-01 08:30:00", "工资", "100", "0", "现金", "", ""}));
    QStringList texts = list->editRecordTexts();
    texts[6] = QStringLiteral("五月");
    list->recordEdited(texts);
    EXPECT_EQ(list->model().text(1, RecordListModel::RemarkColumn), QStringLiteral("五月"));
    EXPECT_EQ(list->model().text(0, RecordListModel::RemarkColumn), QString());
    EXPECT_EQ(list->message(), ListStatusTexts::editSucceededText());
}

// A load whose query fails says so in the status bar: a busy or damaged ledger is not an empty
// one with 0.00 totals.
TEST_F(ControllerLedger, ALoadThatCannotReadTheLedgerSaysSo) {
    add("2024-05-20 08:00:00", "餐饮", 0, 12.5);
    const QString path = program.dataDir() + QStringLiteral("zb.brov");
    const struct {
        const char* name;
        bool otherHolds;     // another connection holds an exclusive lock meanwhile
        const char* ownSql;  // run on the program's connection
    } cases[] = {
        {"another program holds the ledger", true, nullptr},
        {"the records table is missing", false, "drop table main_brov"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<ForeignLock> other;
        if (c.otherHolds) {
            other.emplace(path, ForeignLock::Kind::Exclusive);
            ASSERT_TRUE(other->holding());
        }
        if (c.ownSql != nullptr) {
            ASSERT_TRUE(context.ledgerDb().execute(QString::fromLatin1(c.ownSql)));
        }
        context.ledgerDb().setBusyTimeout(100);
        Reports reports(*list);
        list->showRange(QuickRange::AllRecords);
        ASSERT_TRUE(waitIdle());
        other.reset();
        const QString failed = QStringLiteral("数据加载失败，账本数据库可能正忙或已损坏！");
        EXPECT_EQ(list->message(), failed);
        EXPECT_EQ(reports.events,
                  QStringList({"disabled", "enabled", "loaded: " + failed, "finished"}));
        EXPECT_EQ(list->filterStatus().text, QStringLiteral("所有记录"));
        EXPECT_EQ(list->model().rowCount(), 0);
    }
}

// A header click on a list that holds its whole filter sorts the rows where they are: no load
// (commands stay enabled, the totals stay), titles marked, numbers from 1, colours redone. Once a
// record was edited, or while a load runs, the click asks the ledger again.
TEST_F(ControllerLedger, AHeaderClickSortsTheWholeListInMemoryElseLoadsAgain) {
    add("2024-05-20 08:00:00", "餐饮", 0, 12.5);
    add("2024-05-19 08:00:00", "工资", 100, 0);
    add("2024-05-18 08:00:00", "交通", 0, 3);
    context.settings().colourMode = 1;
    list->showRange(QuickRange::AllRecords);
    ASSERT_TRUE(waitIdle());
    const QString totals = list->message();
    const FilterStatus status = list->filterStatus();
    // Written behind the list's back: an in-memory sort cannot see it, a load would.
    add("2024-05-17 08:00:00", "额外", 0, 50);

    Reports reports(*list);
    list->setSortColumn(RecordListModel::ExpenseColumn);
    EXPECT_FALSE(list->isLoading());
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(reports.events, QStringList{"finished"});
    EXPECT_EQ(shownCategories(), QStringList({"餐饮", "交通", "工资"}));
    EXPECT_EQ(list->model().headerData(5, Qt::Horizontal).toString(), QStringLiteral("支出 ↓"));
    EXPECT_EQ(list->model().text(0, RecordListModel::NumberColumn), QStringLiteral("1"));
    EXPECT_EQ(list->message(), totals);
    EXPECT_EQ(list->filterStatus(), status);
    const RowStyle highlight{context.settings().foreColor, context.settings().backColor};
    EXPECT_EQ(list->model().rowStyleAt(list->model().rowStyle(0)), highlight);

    list->setSortColumn(RecordListModel::ExpenseColumn);  // again: ascending
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(shownCategories(), QStringList({"工资", "交通", "餐饮"}));

    QStringList texts = list->model().rowTexts(0);
    ASSERT_TRUE(list->chooseRecordToEdit(0));
    list->recordEdited(texts);
    list->setSortColumn(RecordListModel::CategoryColumn);
    EXPECT_TRUE(list->isLoading());
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(list->model().rowCount(), 4);  // the ledger was asked again
    // A click while a load runs loads in the newest order.
    list->showRange(QuickRange::AllRecords);
    list->setSortColumn(RecordListModel::IncomeColumn);
    list->setSortColumn(RecordListModel::IncomeColumn);
    EXPECT_TRUE(list->isLoading());
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(list->model().headerData(4, Qt::Horizontal).toString(), QStringLiteral("收入 ↑"));
    EXPECT_EQ(list->model().text(3, RecordListModel::CategoryColumn), QStringLiteral("工资"));
}
