/*
 * Sets up a logged-in ledger with the log on, a fixed clock and a category file, and fills it on
 * request with made-up household records. The base constructor has to finish first, because the
 * list is written into its program folder. fillYear() walks day by day up to the fixed date and
 * passes each record through add(), drawing the varying amounts from one local number sequence.
 */
#include "ChartLedger.h"

#include <QTest>

#include "core/records/ChoiceListFiles.h"

ChartLedger::ChartLedger() {
    enableLog();
    context.now = [] { return fixedNow(); };
    writeList(ChoiceListFiles::kCategories, categories().join(QStringLiteral("\r\n")));
}

QStringList ChartLedger::categories() {
    // The last name holds an apostrophe, which would end a single-quoted SQL or script literal if
    // it were pasted in unescaped.
    return {QStringLiteral("工资"),       QStringLiteral("奖金"), QStringLiteral("餐饮"),
            QStringLiteral("交通"),       QStringLiteral("房租"), QStringLiteral("购物"),
            QStringLiteral("水电煤"),     QStringLiteral("医疗"), QStringLiteral("娱乐"),
            QStringLiteral("O'Brien的店")};
}

void ChartLedger::add(const QString& time, const QString& category, double income, double expense,
                      const QString& account, int userId) {
    // The values are bound, so an apostrophe in a category needs no escaping.
    QVERIFY(context.ledgerDb().execute(
        QStringLiteral("insert into main_brov (addtime, lb, q1, q2, fl, bs, userid, ljr) values "
                       "(?, ?, ?, ?, ?, '', ?, '')"),
        {time, category, income, expense, account, userId}));
}

void ChartLedger::fillYear() {
    // One transaction spans all the inserts: the 356 days bring 712 meals alone.
    Transaction transaction(context.ledgerDb());
    QVERIFY(transaction.isActive());
    const QStringList accounts{QStringLiteral("现金"), QStringLiteral("银行卡"),
                               QStringLiteral("微信"), QStringLiteral("支付宝")};
    quint32 seed = 20240620;
    auto next = [&seed](int range) {
        // Unsigned arithmetic wraps modulo 2^32. The shift drops the low eight bits, whose
        // patterns repeat soonest, and the remainder gives 0 to range - 1, so range must be
        // positive.
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<quint32>(range));
    };
    const QDate last = fixedNow().date();
    for (QDate day(2023, 7, 1); day <= last; day = day.addDays(1)) {
        const QString date = day.toString(QStringLiteral("yyyy-MM-dd"));
        if (day.day() == 10) {
            add(date + QStringLiteral(" 09:00:00"), QStringLiteral("工资"), 12000, 0,
                QStringLiteral("银行卡"));
            add(date + QStringLiteral(" 10:00:00"), QStringLiteral("房租"), 0, 3500,
                QStringLiteral("银行卡"));
        }
        // Within the dates covered this matches 2023-09-25, 2023-12-25 and 2024-03-25; 2024-06-25
        // lies past the last day.
        if (day.day() == 25 && day.month() % 3 == 0) {
            add(date + QStringLiteral(" 09:00:00"), QStringLiteral("奖金"), 5000, 0,
                QStringLiteral("银行卡"));
        }
        if (day.day() == 15) {
            add(date + QStringLiteral(" 19:00:00"), QStringLiteral("水电煤"), 0, 180 + next(220),
                QStringLiteral("支付宝"));
        }
        // Meal 0 is at 12:30 and meal 1 at 18:30, each costing 15.00 to 94.99.
        for (int meal = 0; meal < 2; ++meal) {
            add(date + QStringLiteral(" %1:30:00").arg(12 + meal * 6), QStringLiteral("餐饮"), 0,
                15 + next(80) + next(100) / 100.0, accounts[next(accounts.size())]);
        }
        if (day.dayOfWeek() <= 5) {
            add(date + QStringLiteral(" 08:10:00"), QStringLiteral("交通"), 0, 6,
                QStringLiteral("微信"));
        }
        // The draw happens every day, hit or not, so adding or moving a next() call changes the
        // records that follow.
        if (next(7) == 0) {
            add(date + QStringLiteral(" 15:00:00"), QStringLiteral("购物"), 0, 50 + next(600),
                accounts[next(accounts.size())]);
        }
        if (next(20) == 0) {
            add(date + QStringLiteral(" 20:00:00"), QStringLiteral("娱乐"), 0, 80 + next(300),
                QStringLiteral("微信"));
        }
        if (next(45) == 0) {
            add(date + QStringLiteral(" 11:00:00"), QStringLiteral("医疗"), 0, 100 + next(900),
                QStringLiteral("银行卡"));
        }
        if (next(30) == 0) {
            add(date + QStringLiteral(" 16:00:00"), QStringLiteral("O'Brien的店"), 0,
                30 + next(120), QStringLiteral("现金"));
        }
        // About one day in sixty gets a record without a category.
        if (next(60) == 0) {
            add(date + QStringLiteral(" 17:00:00"), QString(), 0, 20 + next(50),
                QStringLiteral("现金"));
        }
    }
    QVERIFY(transaction.commit());
}
