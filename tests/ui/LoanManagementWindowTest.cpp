#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTableView>
#include <QToolBar>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <memory>

#include "LoggedInLedger.h"
#include "core/loans/LoanSort.h"
#include "core/recordlist/RecordListController.h"
#include "core/startup/LedgerEvents.h"
#include "core/text/Gb18030.h"
#include "support/FileBytes.h"
#include "support/ForeignLock.h"
#include "ui/common/ChoiceComboFiller.h"
#include "ui/common/ElidedLabel.h"
#include "ui/loans/AddLoansWindow.h"
#include "ui/loans/EditLoanWindow.h"
#include "ui/loans/LoanManagementWindow.h"
#include "ui/loans/RepaymentWindow.h"
#include "ui/mainwin/MainWindow.h"

namespace {

// Account 3 "家庭" with the log on, "now" fixed at 2024-05-17 14:03:09, and loans of today, of
// other days and of another account.
struct Ledger : LoggedInLedger {
    Ledger() {
        enableLog();
        context.now = [] { return QDateTime(QDate(2024, 5, 17), QTime(14, 3, 9)); };
        add("2024-05-16 23:59:59", "昨天", "借出", 10, 10);
        zhang = add("2024-05-17 00:00:00", "张三", "借出", 500, 500, "D-1", "现金", "饭钱");
        li = add("2024-05-17 09:30:00", "李四", "借入", 3000.5, 1000, "", "银行卡", "房租");
        wang = add("2024-05-17 23:59:59", "王五", "借出", 80, 0, "", "微信", "已还清");
        add("2024-05-18 00:00:00", "明天", "借入", 20, 20);
        add("2024-04-02 10:00:00", "O'Brien", "借入", 66.6, -3.4, "", "支付宝", "多还了");
        add("2024-05-17 12:00:00", "别人家", "借出", 999, 999, "", "", "", 4);
        // 李四 has repaid a part.
        QVERIFY(context.ledgerDb().execute(
            QStringLiteral("insert into hk_list (userid, name, jkid, hktime, hkqqqq, fl, bs) "
                           "values (3, '李四', ?, '2024-05-17 10:00:00', 2000.5, '银行卡', '')"),
            {li}));
    }
    qint64 add(const char* time, const char* name, const char* kind, double amount,
               double outstanding, const char* order = "", const char* account = "",
               const char* remark = "", int userId = 3) {
        qint64 id = 0;
        context.ledgerDb().execute(
            QStringLiteral("insert into jk_main (userid, name, jktime, ddh, lc, qqqq1, qqqq2, fl, "
                           "bs) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {userId, QString::fromUtf8(name), QString::fromUtf8(time), QString::fromUtf8(order),
             QString::fromUtf8(kind), amount, outstanding, QString::fromUtf8(account),
             QString::fromUtf8(remark)},
            &id);
        return id;
    }
    qint64 zhang = 0;
    qint64 li = 0;
    qint64 wang = 0;
};

template <typename T>
T* named(const QWidget& window, const char* name) {
    T* child = window.findChild<T*>(QString::fromLatin1(name));
    if (child == nullptr) {
        qWarning("no child %s", name);
    }
    return child;
}

struct View {
    explicit View(LoanManagementWindow& w)
        : window(w),
          dateRadio(named<QRadioButton>(w, "loanDateRadio")),
          from(named<QDateEdit>(w, "loanFrom")),
          to(named<QDateEdit>(w, "loanTo")),
          keywordRadio(named<QRadioButton>(w, "loanKeywordRadio")),
          keyword(named<QLineEdit>(w, "loanKeyword")),
          search(named<QPushButton>(w, "loanSearch")),
          lent(named<QCheckBox>(w, "loanLentBox")),
          borrowed(named<QCheckBox>(w, "loanBorrowedBox")),
          all(named<QPushButton>(w, "loanAll")),
          unsettled(named<QPushButton>(w, "loanUnsettled")),
          settled(named<QPushButton>(w, "loanSettled")),
          list(named<QTableView>(w, "loanList")),
          menu(named<QMenu>(w, "loanMenu")),
          status0(named<QLabel>(w, "loanStatus0")),
          status1(named<QLabel>(w, "loanStatus1")) {}

    // The names of the rows, top to bottom.
    QStringList names() const {
        QStringList texts;
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            texts << list->model()->index(row, 2).data().toString();
        }
        return texts;
    }
    QStringList cells(int row) const {
        QStringList texts;
        for (int column = 0; column < list->model()->columnCount(); ++column) {
            texts << list->model()->index(row, column).data().toString();
        }
        return texts;
    }
    int rowOf(const QString& name) const { return static_cast<int>(names().indexOf(name)); }

    // Runs an action that loads and waits until the list shows it.
    void load(const std::function<void()>& action) const {
        QSignalSpy shown(&window, &LoanManagementWindow::loansShown);
        action();
        QVERIFY(!search->isEnabled());
        QVERIFY(shown.wait());
        QVERIFY(search->isEnabled());
    }

    // A right-click on the list at a point of the viewport.
    void rightClick(const QPoint& at) const {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &event);
    }
    QPoint rowPoint(int row) const {
        return list->visualRect(list->model()->index(row, 2)).center();
    }

    LoanManagementWindow& window;
    QRadioButton* dateRadio;
    QDateEdit* from;
    QDateEdit* to;
    QRadioButton* keywordRadio;
    QLineEdit* keyword;
    QPushButton* search;
    QCheckBox* lent;
    QCheckBox* borrowed;
    QPushButton* all;
    QPushButton* unsettled;
    QPushButton* settled;
    QTableView* list;
    QMenu* menu;
    QLabel* status0;
    QLabel* status1;
};

// Runs work on the modal window that the next step opens, once it is up, then closes it.
template <typename Window>
void onNextModal(bool* opened, std::function<void(Window&)> work) {
    QTimer::singleShot(0, [opened, work] {
        QWidget* modal = nullptr;
        *opened =
            QTest::qWaitFor([&] { return (modal = QApplication::activeModalWidget()) != nullptr; });
        auto* window = qobject_cast<Window*>(modal);
        *opened = window != nullptr;
        if (window != nullptr) {
            work(*window);
        }
        if (modal != nullptr && modal->isVisible()) {
            modal->close();
        }
    });
}

void waitForRepayments(RepaymentWindow& window) {
    QSignalSpy loaded(&window, &RepaymentWindow::repaymentsLoaded);
    QVERIFY(loaded.wait());
}

// "删除记录" of the popup menu on the selected row, waiting until the ledger has been asked
// about repayments and the refusal or the question has been shown.
void askToDelete(LoanManagementWindow& window) {
    QSignalSpy checked(&window, &LoanManagementWindow::deletionChecked);
    named<QAction>(window, "loanDeleteAction")->trigger();
    QVERIFY(checked.wait());
}

// A shown register that has finished its first load.
std::unique_ptr<LoanManagementWindow> openRegister(Ledger& ledger) {
    auto window = std::make_unique<LoanManagementWindow>(ledger.context, ledger.prompter);
    QSignalSpy shown(window.get(), &LoanManagementWindow::loansShown);
    window->show();
    if (!shown.wait()) {
        qWarning("first load did not end");
    }
    return window;
}

}  // namespace

class LoanManagementWindowTest : public QObject {
    Q_OBJECT
private slots:
    void opensOnTodaysLoansOfTheAccount();
    void controlsInTheirOrderAndNeverCut();
    void fiveViewsAndTheirStatusTexts();
    void focusTicksTheRadioOfItsBox();
    void popupMenuOnlyOnALoanRow();
    void deletionAsksTheLedgerAboutRepayments();
    void exportWritesTheListAndLogsWithThePrefix();
    void titleClicksSortInPlaceWithOneSwitch();
    void mainWindowOpensRegisters();
    void loanWindowsOpenFromTheRegister();
    void repaymentsKeepTheRowAndDecideDeletion();
    void busyLedgerIsSaidWithoutAQuestion();
};

void LoanManagementWindowTest::opensOnTodaysLoansOfTheAccount() {
    Ledger ledger;
    LoanManagementWindow window(ledger.context, ledger.prompter);
    View view(window);
    QCOMPARE(window.windowTitle(), QStringLiteral("【Orlwen记账本】 借还款管理"));
    // Until the first load ends, part 1 shows the hint.
    QCOMPARE(view.status1->text(),
             QStringLiteral("借给别人为借出，借给自己为借入。借还款不计入流水账。"));
    QVERIFY(!view.search->isEnabled());
    QSignalSpy shown(&window, &LoanManagementWindow::loansShown);
    window.show();
    QVERIFY(shown.wait());

    QVERIFY(view.dateRadio->isChecked());
    QCOMPARE(view.from->text(), QStringLiteral("2024-05-17"));
    QCOMPARE(view.to->text(), QStringLiteral("2024-05-17"));
    QVERIFY(view.lent->isChecked() && view.borrowed->isChecked());
    QCOMPARE(view.status0->text(),
             QStringLiteral("根据借款时间从 2024-05-17 到 2024-05-17 的筛选"));
    QCOMPARE(view.status1->text(),
             QStringLiteral("当前记录总借出：580.00 元，总未还入：500.00 元，总借入：3000.50 "
                            "元，总未还出：1000.00 元"));
    // Today's loans, from 00:00:00 to 23:59:59, newest first; not another account's.
    QCOMPARE(view.names(), (QStringList{"王五", "李四", "张三"}));
    QCOMPARE(view.cells(1), (QStringList{QString::number(ledger.li), "2", "李四", "2024-05-17", "",
                                         "借入", "3000.5", "1000", "银行卡", "房租"}));

    const QStringList titles{"id",   "序号",     "名字",     "借款日期", "订单号",
                             "类型", "借款金额", "未还金额", "收支账户", "备注"};
    const int widths[] = {0, 60, 90, 120, 120, 55, 100, 100, 120, 200};
    for (int column = 0; column < titles.size(); ++column) {
        QCOMPARE(view.list->model()->headerData(column, Qt::Horizontal).toString(),
                 titles.at(column));
        if (column > 0) {
            QCOMPARE(view.list->columnWidth(column), widths[column]);
        }
    }
    QVERIFY(view.list->isColumnHidden(0));

    // The list follows the window: 8 narrower and 100 lower.
    window.resize(900, 560);
    QTRY_COMPARE(view.list->size(), QSize(892, 460));

    // Loans changed elsewhere (a revert in the change history) are read again.
    QVERIFY(ledger.context.ledgerDb().execute(
        QStringLiteral("update jk_main set name = '李四四' where id = ?"), {ledger.li}));
    ledger.context.ledgerEvents().announceRecordsChanged();
    QVERIFY(shown.wait());
    QCOMPARE(view.names(), (QStringList{"王五", "李四四", "张三"}));
}

// The controls above the list read, left to right and row by row, and take focus in the order
// 添加新借款, 修改借款信息, 还款信息登记, the date search, the keyword search and 搜索, the kind
// boxes and the view buttons. In the usual font and in a large one, at the first size and at any
// size asked for, every control has the room its text needs and stays clear of the list, and the
// list stays clear of the status bar, whose first part shows its texts whole.
void LoanManagementWindowTest::controlsInTheirOrderAndNeverCut() {
    const QFont usual = QApplication::font();
    QFont large = usual;
    large.setPointSizeF(usual.pointSizeF() * 1.6);
    const auto restoreFont = qScopeGuard([&] { QApplication::setFont(usual); });

    for (const bool largeFont : {false, true}) {
        QApplication::setFont(largeFont ? large : usual);
        Ledger ledger;
        auto window = std::make_unique<LoanManagementWindow>(ledger.context, ledger.prompter);
        View view(*window);
        const QByteArray font = largeFont ? "large font" : "usual font";
        QVERIFY2(!qobject_cast<ElidedLabel*>(view.status0)->isElided(), font);  // the welcome
        QSignalSpy shown(window.get(), &LoanManagementWindow::loansShown);
        window->show();
        QVERIFY(shown.wait());
        QVERIFY2(!qobject_cast<ElidedLabel*>(view.status0)->isElided(), font);  // the date range

        const char* const order[] = {
            "loanAdd",         "loanEdit",         "loanRepay",     "loanDateRadio", "loanFrom",
            "loanTo",          "loanKeywordRadio", "loanKeyword",   "loanSearch",    "loanLentBox",
            "loanBorrowedBox", "loanAll",          "loanUnsettled", "loanSettled"};
        QList<QWidget*> controls;
        for (const char* name : order) {
            controls << named<QWidget>(*window, name);
        }

        // Focus order: the focus chain from the window meets the controls in the list's order.
        QList<QWidget*> chain;
        for (QWidget* w = window->nextInFocusChain(); w != window.get();
             w = w->nextInFocusChain()) {
            if (controls.contains(w)) {
                chain << w;
            }
        }
        QCOMPARE(chain, controls);

        for (const QSize asked : {QSize(1005, 650), QSize(600, 400)}) {
            window->resize(asked);
            QTest::qWait(0);  // let the layouts settle
            const QRect whole(QPoint(0, 0), window->size());
            const QRect list = view.list->geometry();
            const QByteArray where = font + " at " + QByteArray::number(window->width());
            // The list is the window less 8 wide and less 100 high wherever the font leaves the
            // room for it.
            if (!largeFont) {
                QCOMPARE(list.size(), window->size() - QSize(8, 100));
            }
            QVERIFY2(list.height() > 0, where);
            const QWidget* bar = view.status0->parentWidget();
            QVERIFY2(!list.intersects(bar->geometry()), where);
            QRect previous;
            for (qsizetype at = 0; at < controls.size(); ++at) {
                const QWidget* control = controls.at(at);
                const QRect place(control->mapTo(window.get(), QPoint(0, 0)), control->size());
                const QByteArray what = QByteArray(order[at]) + ", " + where;
                QVERIFY2(control->isVisible() && whole.contains(place), what);
                QVERIFY2(!place.intersects(list), what);
                QVERIFY2(place.width() >= control->minimumSizeHint().width() &&
                             place.height() >= control->minimumSizeHint().height(),
                         what);
                // Reading order: to the right on the same row, or on a row below.
                if (previous.isValid()) {
                    const bool sameRow =
                        place.top() < previous.bottom() && previous.top() < place.bottom();
                    QVERIFY2(sameRow ? place.left() >= previous.right()
                                     : place.top() > previous.bottom(),
                             what);
                }
                previous = place;
            }
        }
    }
}

void LoanManagementWindowTest::fiveViewsAndTheirStatusTexts() {
    Ledger ledger;
    auto window = openRegister(ledger);
    View view(*window);

    const struct {
        const char* what;
        std::function<void()> action;
        const char* status;
        QStringList names;
    } cases[] = {
        {"date range",
         [&] {
             view.from->setDate(QDate(2024, 4, 1));
             view.to->setDate(QDate(2024, 5, 16));
             QTest::mouseClick(view.search, Qt::LeftButton);
         },
         "根据借款时间从 2024-04-01 到 2024-05-16 的筛选",
         {"昨天", "O'Brien"}},
        {"keyword with a quote",
         [&] {
             view.keywordRadio->setChecked(true);
             view.keyword->setText(QStringLiteral("'"));
             QTest::mouseClick(view.search, Qt::LeftButton);
         },
         "根据关键字搜索： '",
         {"O'Brien"}},
        {"keyword %",
         [&] {
             view.keyword->setText(QStringLiteral("%"));
             QTest::keyClick(view.keyword, Qt::Key_Return);
         },
         "根据关键字搜索： %",
         {"明天", "王五", "李四", "张三", "昨天", "O'Brien"}},
        {"all of both kinds",
         [&] { QTest::mouseClick(view.all, Qt::LeftButton); },
         "查看所有记录",
         {"明天", "王五", "李四", "张三", "昨天", "O'Brien"}},
        {"unsettled lent",
         [&] {
             view.borrowed->setChecked(false);
             QTest::mouseClick(view.unsettled, Qt::LeftButton);
         },
         "查看所有未还清的借出",
         {"张三", "昨天"}},
        {"settled borrowed",
         [&] {
             view.lent->setChecked(false);
             view.borrowed->setChecked(true);
             QTest::mouseClick(view.settled, Qt::LeftButton);
         },
         "查看所有已还清的借入",
         {"O'Brien"}},
        {"all with neither kind ticked",
         [&] {
             view.lent->setChecked(false);
             view.borrowed->setChecked(false);
             QTest::mouseClick(view.all, Qt::LeftButton);
         },
         "查看所有记录",
         {"明天", "王五", "李四", "张三", "昨天", "O'Brien"}},
        {"settled of both kinds",
         [&] { QTest::mouseClick(view.settled, Qt::LeftButton); },
         "查看所有已还清的记录",
         {"王五", "O'Brien"}},
    };
    for (const auto& c : cases) {
        view.load(c.action);
        QVERIFY2(view.status0->text() == QString::fromUtf8(c.status), c.what);
        QVERIFY2(view.names() == c.names, c.what);
        QVERIFY2(view.lent->isChecked() || view.borrowed->isChecked(), c.what);
    }
    // Neither box ticked has ticked both again.
    QVERIFY(view.lent->isChecked() && view.borrowed->isChecked());
    // The kind boxes play no part in the searches.
    view.lent->setChecked(false);
    view.load([&] {
        view.dateRadio->setChecked(true);
        QTest::mouseClick(view.search, Qt::LeftButton);
    });
    QCOMPARE(view.names(), (QStringList{"昨天", "O'Brien"}));
    QCOMPARE(view.status1->text(),
             QStringLiteral("当前记录总借出：10.00 元，总未还入：10.00 元，总借入：66.60 "
                            "元，总未还出：-3.40 元"));

    // A reload asked from outside shows the current view again, with the ledger's changes.
    ledger.add("2024-05-01 08:00:00", "新来的", "借入", 5, 5);
    QSignalSpy shown(window.get(), &LoanManagementWindow::loansShown);
    window->requestReload(10);
    QVERIFY(shown.wait());
    QCOMPARE(view.names(), (QStringList{"昨天", "新来的", "O'Brien"}));
}

void LoanManagementWindowTest::focusTicksTheRadioOfItsBox() {
    Ledger ledger;
    auto window = openRegister(ledger);
    View view(*window);
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    view.keyword->setFocus();
    QTRY_VERIFY(view.keywordRadio->isChecked());
    view.to->setFocus();
    QTRY_VERIFY(view.dateRadio->isChecked());
    view.keyword->setFocus();
    QTRY_VERIFY(view.keywordRadio->isChecked());
    view.from->setFocus();
    QTRY_VERIFY(view.dateRadio->isChecked());
}

void LoanManagementWindowTest::popupMenuOnlyOnALoanRow() {
    Ledger ledger;
    auto window = openRegister(ledger);
    View view(*window);
    QStringList items;
    for (const QAction* action : view.menu->actions()) {
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    QCOMPARE(items, (QStringList{"删除记录", "-", "导出表格"}));

    // Below the last row: nothing.
    view.rightClick(QPoint(20, view.list->viewport()->height() - 5));
    QVERIFY(!view.menu->isVisible());
    QCOMPARE(window->selectedLoanId(), 0);
    // On a row: that row is selected and the menu shows.
    view.rightClick(view.rowPoint(1));
    QTRY_VERIFY(view.menu->isVisible());
    QCOMPARE(window->selectedLoanId(), ledger.li);
    view.menu->close();

    // An empty list has no row to show it on.
    view.load([&] {
        view.keywordRadio->setChecked(true);
        view.keyword->setText(QStringLiteral("没有这个人"));
        QTest::mouseClick(view.search, Qt::LeftButton);
    });
    view.rightClick(QPoint(20, 10));
    QVERIFY(!view.menu->isVisible());
}

void LoanManagementWindowTest::deletionAsksTheLedgerAboutRepayments() {
    Ledger ledger;
    auto window = openRegister(ledger);
    View view(*window);
    const auto deleteRow = [&](int row) {
        view.list->selectRow(row);
        askToDelete(*window);
    };

    // 李四 has a repayment: refused before any question.
    deleteRow(view.rowOf(QStringLiteral("李四")));
    QCOMPARE(ledger.prompter.shown.size(), 1);
    QCOMPARE(ledger.prompter.shown[0].title, QStringLiteral("Orlwen提醒您："));
    QCOMPARE(ledger.prompter.lastText(),
             QStringLiteral("该借款记录有还款信息，无法删除，请取消所有还款后再删除。"));

    // 张三's cells say nothing was repaid, but another register has registered a repayment
    // since this list was loaded.
    const int zhangRow = view.rowOf(QStringLiteral("张三"));
    QCOMPARE(view.cells(zhangRow).at(6), view.cells(zhangRow).at(7));
    QVERIFY(ledger.context.ledgerDb().execute(
        QStringLiteral("insert into hk_list (userid, name, jkid, hktime, hkqqqq) "
                       "values (3, '张三', ?, '2024-05-17 15:00:00', 100)"),
        {ledger.zhang}));
    deleteRow(zhangRow);
    QCOMPARE(ledger.prompter.lastText(),
             QStringLiteral("该借款记录有还款信息，无法删除，请取消所有还款后再删除。"));

    // Once it is cancelled: asked, answered No, nothing happens.
    QVERIFY(ledger.context.ledgerDb().execute(QStringLiteral("delete from hk_list where jkid = ?"),
                                              {ledger.zhang}));
    ledger.prompter.queueAnswer(QMessageBox::No);
    deleteRow(zhangRow);
    QCOMPARE(ledger.prompter.shown.last().buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(ledger.prompter.lastText(),
             QStringLiteral("是否要删除[张三]的这笔借款记录？删除后无法恢复哦。"));

    // Answered Yes: deleted, logged, and the list reloads without it.
    const qsizetype prompts = ledger.prompter.shown.size();
    QSignalSpy finished(window.get(), &LoanManagementWindow::deletionFinished);
    QSignalSpy shown(window.get(), &LoanManagementWindow::loansShown);
    deleteRow(zhangRow);
    QVERIFY(finished.wait());
    QCOMPARE(finished.at(0).at(0).value<LoanDeletion::Outcome>(), LoanDeletion::Outcome::Deleted);
    QCOMPARE(ledger.prompter.shown.size(), prompts + 1);  // only the question
    QCOMPARE(ledger.logTexts().last(), QStringLiteral("删除借款|2024-05-17借出给 张三 的 500 元"));
    QVERIFY(shown.wait());
    QCOMPARE(view.names(), (QStringList{"王五", "李四"}));
    RecordSet rs = ledger.context.ledgerDb().query(
        QStringLiteral("select count(*) as n from jk_main where id = ?"), {ledger.zhang});
    QVERIFY(rs.next());
    QCOMPARE(rs.integer(QStringLiteral("n")), 0);

    deleteRow(view.rowOf(QStringLiteral("王五")));
    QVERIFY(finished.wait());
    QCOMPARE(ledger.logTexts().last(), QStringLiteral("删除借款|2024-05-17借出给 王五 的 80 元"));
    // A borrowed loan logs the other form.
    ledger.add("2024-05-17 08:00:00", "赵六", "借入", 12.5, 12.5);
    view.load([&] { QTest::mouseClick(view.search, Qt::LeftButton); });
    deleteRow(view.rowOf(QStringLiteral("赵六")));
    QVERIFY(finished.wait());
    QCOMPARE(ledger.logTexts().last(),
             QStringLiteral("删除借款|2024-05-17从 赵六 那借入的 12.5 元"));
}

void LoanManagementWindowTest::exportWritesTheListAndLogsWithThePrefix() {
    Ledger ledger;
    auto window = openRegister(ledger);
    View view(*window);
    const QString path = ledger.dir.path() + QStringLiteral("/借款 5月.csv");
    ledger.prompter.queueSaveFile(path);

    view.rightClick(view.rowPoint(0));
    QTRY_VERIFY(view.menu->isVisible());
    view.menu->close();
    named<QAction>(*window, "loanExportAction")->trigger();
    QTRY_COMPARE(ledger.prompter.shown.size(), 1);
    QCOMPARE(ledger.prompter.asked.size(), 1);
    QCOMPARE(ledger.prompter.asked[0].title, QStringLiteral("Orlwen记账本导出表格"));
    QCOMPARE(ledger.prompter.lastText(), QStringLiteral("导出表格成功！"));
    QCOMPARE(ledger.logTexts().last(), QStringLiteral("导出表格|导出借款表格：") + path);

    // What the list shows, the hidden id left out.
    const QStringList lines = fromGb18030(readFileBytes(path)).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.mid(0, 4),
             (QStringList{"序号,名字,借款日期,订单号,类型,借款金额,未还金额,收支账户,备注",
                          "1,王五,2024-05-17,,借出,80,0,微信,已还清",
                          "2,李四,2024-05-17,,借入,3000.5,1000,银行卡,房租",
                          "3,张三,2024-05-17,D-1,借出,500,500,现金,饭钱"}));
}

void LoanManagementWindowTest::titleClicksSortInPlaceWithOneSwitch() {
    Ledger ledger;
    ledger.add("2024-05-17 11:00:00", "甲", "借出", 12.9, 12.9);
    ledger.add("2024-05-17 10:00:00", "乙", "借出", 12.1, 12.1);
    auto window = openRegister(ledger);
    View view(*window);
    QCOMPARE(view.names(), (QStringList{"王五", "甲", "乙", "李四", "张三"}));
    QHeaderView* header = view.list->horizontalHeader();
    const auto clickTitle = [&](int column) {
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(column) + 10, header->height() / 2));
    };

    const bool descending = LoanSort::program().nextDescending();  // kept for the program run
    clickTitle(6);                                                 // 借款金额
    const QStringList down{"李四", "张三", "王五", "甲", "乙"};
    const QStringList up{"甲", "乙", "王五", "张三", "李四"};  // 12.9 and 12.1 keep their order
    QCOMPARE(view.names(), descending ? down : up);
    // The next click, on any column, goes the other way.
    clickTitle(6);
    QCOMPARE(view.names(), descending ? (QStringList{"甲", "乙", "王五", "张三", "李四"})
                                      : (QStringList{"李四", "张三", "王五", "甲", "乙"}));
    // Rows keep their cells, numbers included.
    QCOMPARE(view.cells(view.rowOf(QStringLiteral("甲"))).at(1), QStringLiteral("2"));
    QCOMPARE(LoanSort::program().nextDescending(), descending);
}

void LoanManagementWindowTest::mainWindowOpensRegisters() {
    Ledger ledger;
    MainWindow main(ledger.context, ledger.prompter);
    main.show();
    QVERIFY(QTest::qWaitFor([&] { return main.controller().isIdle(); }));
    QAction* tool = named<QAction>(main, "loanTool");
    QVERIFY(tool->isEnabled());
    tool->trigger();
    tool->trigger();
    const QList<LoanManagementWindow*> registers = main.findChildren<LoanManagementWindow*>();
    QCOMPARE(registers.size(), 2);
    for (LoanManagementWindow* w : registers) {
        QVERIFY(w->isVisible() && w->isWindow());
        QTRY_VERIFY(
            named<QLabel>(*w, "loanStatus1")->text().startsWith(QStringLiteral("当前记录")));
    }
}

// The three buttons open the loan-entry windows: the add window not modal, the edit and repayment
// windows modal and only for a selected loan; a double-click opens the repayment window too.
void LoanManagementWindowTest::loanWindowsOpenFromTheRegister() {
    Ledger ledger;
    auto window = openRegister(ledger);
    View view(*window);
    view.list->clearSelection();
    for (const auto& [button, text] : {std::pair{"loanEdit", "请先选择要修改的记录！"},
                                       {"loanRepay", "请先选择要还款的记录！"}}) {
        QTest::mouseClick(named<QPushButton>(*window, button), Qt::LeftButton);
        QCOMPARE(ledger.prompter.lastText(), QString::fromUtf8(text));
    }
    QCOMPARE(named<QPushButton>(*window, "loanAdd")->text(), QStringLiteral("添加新借款"));
    QCOMPARE(named<QPushButton>(*window, "loanEdit")->text(), QStringLiteral("修改借款信息"));
    QCOMPARE(named<QPushButton>(*window, "loanRepay")->text(), QStringLiteral("还款信息登记"));

    QTest::mouseClick(named<QPushButton>(*window, "loanAdd"), Qt::LeftButton);
    auto* add = window->findChild<AddLoansWindow*>();
    QVERIFY(add != nullptr);
    QTRY_VERIFY(add->isVisible());
    QVERIFY(!add->isModal());
    add->close();

    // The edit window of 张三: a new amount shows in the row, and part 1 says so.
    const int zhangRow = view.rowOf(QStringLiteral("张三"));
    view.list->selectRow(zhangRow);
    bool opened = false;
    onNextModal<EditLoanWindow>(&opened, [](EditLoanWindow& edit) {
        QSignalSpy read(&edit, &EditLoanWindow::loanRead);
        QVERIFY(!edit.isReading() || read.wait());
        edit.amountBox()->setText(QStringLiteral("650"));
        QSignalSpy finished(&edit, &EditLoanWindow::saveFinished);
        QTest::mouseClick(edit.saveButton(), Qt::LeftButton);
        QVERIFY(finished.wait());
    });
    QSignalSpy rewritten(window.get(), &LoanManagementWindow::loanRowRewritten);
    QTest::mouseClick(named<QPushButton>(*window, "loanEdit"), Qt::LeftButton);
    QVERIFY(opened);
    QVERIFY(!rewritten.isEmpty() || rewritten.wait());
    QCOMPARE(view.cells(zhangRow).mid(6, 2), QStringList({"650", "650"}));
    QCOMPARE(view.status1->text(), QStringLiteral("修改成功"));

    opened = false;
    onNextModal<RepaymentWindow>(&opened, [](RepaymentWindow&) {});
    // A double-click is a press, a release and the double-click event that follows them.
    QTest::mouseClick(view.list->viewport(), Qt::LeftButton, {}, view.rowPoint(zhangRow));
    QTest::mouseDClick(view.list->viewport(), Qt::LeftButton, {}, view.rowPoint(zhangRow));
    QVERIFY(opened);
}

// A repayment registered in the repayment window shows in the register's row at once; the
// register refuses to delete the loan while a part is repaid and deletes it once the repayment is
// cancelled.
void LoanManagementWindowTest::repaymentsKeepTheRowAndDecideDeletion() {
    Ledger ledger;
    ledger.writeList(QStringLiteral("收支账户"), QStringLiteral("现金\r\n银行卡"));
    auto window = openRegister(ledger);
    View view(*window);
    const int zhangRow = view.rowOf(QStringLiteral("张三"));
    view.list->selectRow(zhangRow);

    bool opened = false;
    onNextModal<RepaymentWindow>(&opened, [](RepaymentWindow& repayments) {
        waitForRepayments(repayments);
        QSignalSpy settled(repayments.choiceFiller(), &ChoiceComboFiller::settled);
        QVERIFY(!repayments.choiceFiller()->isBusy() || settled.wait());
        repayments.amountBox()->setText(QStringLiteral("200"));
        repayments.accountBox()->setCurrentIndex(
            repayments.accountBox()->findText(QStringLiteral("现金")));
        QTest::mouseClick(repayments.registerButton(), Qt::LeftButton);
        waitForRepayments(repayments);
    });
    QTest::mouseClick(named<QPushButton>(*window, "loanRepay"), Qt::LeftButton);
    QVERIFY(opened);
    QTRY_COMPARE(view.cells(zhangRow).mid(6, 2), QStringList({"500", "300"}));

    askToDelete(*window);
    QCOMPARE(ledger.prompter.lastText(),
             QStringLiteral("该借款记录有还款信息，无法删除，请取消所有还款后再删除。"));

    opened = false;
    onNextModal<RepaymentWindow>(&opened, [&ledger](RepaymentWindow& repayments) {
        waitForRepayments(repayments);
        repayments.list()->setCurrentItem(repayments.list()->topLevelItem(0));
        ledger.prompter.queueAnswer(QMessageBox::Yes);
        repayments.cancelAction()->trigger();
        waitForRepayments(repayments);
    });
    QTest::mouseClick(named<QPushButton>(*window, "loanRepay"), Qt::LeftButton);
    QVERIFY(opened);
    QTRY_COMPARE(view.cells(zhangRow).mid(6, 2), QStringList({"500", "500"}));

    ledger.prompter.queueAnswer(QMessageBox::Yes);
    QSignalSpy finished(window.get(), &LoanManagementWindow::deletionFinished);
    askToDelete(*window);
    QCOMPARE(ledger.prompter.lastText(),
             QStringLiteral("是否要删除[张三]的这笔借款记录？删除后无法恢复哦。"));
    QVERIFY(finished.wait());
    QCOMPARE(finished.at(0).at(0).value<LoanDeletion::Outcome>(), LoanDeletion::Outcome::Deleted);
    QCOMPARE(ledger.logTexts().mid(ledger.logTexts().size() - 3),
             QStringList({"还款登记|张三 于2024-05-17还款200元。",
                          "取消还款|2024-05-17还款到现金的200元",
                          "删除借款|2024-05-17借出给 张三 的 500 元"}));
}

// Another program holding the ledger: the repayment check runs on a worker (the menu item returns
// at once, nothing asked yet), then says the ledger is busy instead of asking a question whose
// deletion would fail.
void LoanManagementWindowTest::busyLedgerIsSaidWithoutAQuestion() {
    Ledger ledger;
    auto window = openRegister(ledger);
    View view(*window);
    ledger.context.ledgerDb().setBusyTimeout(100);
    view.list->selectRow(view.rowOf(QStringLiteral("张三")));
    const qsizetype prompts = ledger.prompter.shown.size();
    {
        ForeignLock other(ledger.dir.dataDir() + QStringLiteral("zb.brov"),
                          ForeignLock::Kind::Exclusive);
        QVERIFY(other.holding());
        QSignalSpy checked(window.get(), &LoanManagementWindow::deletionChecked);
        named<QAction>(*window, "loanDeleteAction")->trigger();
        QCOMPARE(ledger.prompter.shown.size(), prompts);
        QVERIFY(checked.wait());
    }
    QCOMPARE(ledger.prompter.shown.size(), prompts + 1);
    QCOMPARE(ledger.prompter.lastText(), QStringLiteral("账本数据库正忙，请稍后再试。"));
    QCOMPARE(view.names().count(QStringLiteral("张三")), 1);
}

QTEST_MAIN(LoanManagementWindowTest)
#include "LoanManagementWindowTest.moc"
