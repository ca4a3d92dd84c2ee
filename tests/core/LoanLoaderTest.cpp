#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include "core/loans/LoanLoader.h"
#include "support/CoreApp.h"
#include "support/LoggedInContext.h"

TEST(LoanLoader, TheNewestLoadWinsForTheLoggedInLedger) {
    ensureCoreApp();
    LoggedInContext ledger;
    ASSERT_NO_FATAL_FAILURE(ledger.logIn(3, QStringLiteral("家庭")));
    AppContext& context = ledger.context;
    const auto add = [&](int userId, const char* name) {
        ASSERT_TRUE(context.ledgerDb().execute(
            QStringLiteral("INSERT INTO jk_main (userid, name, jktime, lc, qqqq1, qqqq2) "
                           "VALUES (?, ?, '2024-05-17 08:00:00', '借出', 1, 1)"),
            {userId, QString::fromUtf8(name)}));
    };
    add(3, "张三");
    add(3, "李四");
    add(4, "张三的邻居");

    LoanLoader loader(context);
    int deliveries = 0;
    QStringList names;
    QObject::connect(&loader, &LoanLoader::loaded, [&](const std::shared_ptr<LoanList>& loans) {
        ++deliveries;
        for (int row = 0; row < loans->rows.size(); ++row) {
            names << loans->rows.cell(row, LoanNameColumn);
        }
    });
    bool lent = true;
    bool borrowed = true;
    loader.start(LoanView::ofKinds(LoanView::Kind::All, lent, borrowed));
    loader.start(LoanView::withKeyword(QStringLiteral("张")));
    EXPECT_TRUE(loader.isLoading());

    // Wait until every load has ended and its result had the chance to arrive.
    context.threadPool().waitForDone();
    QCoreApplication::processEvents();
    QEventLoop loop;
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();

    // Only the newest load (the keyword) was handed on.
    EXPECT_EQ(deliveries, 1);
    EXPECT_EQ(names, QStringList{QStringLiteral("张三")});
    EXPECT_FALSE(loader.isLoading());
}
