/*
 * Fills a fresh SQLite file with loans and their repayments in one transaction, and reuses that
 * file on later calls. benchLedger calls generate when no file for that loan count exists, asking
 * for as many repayments as loans. generate creates the two tables from Schema's upgrade
 * statements, then for each loan draws its details, inserts its repayments while counting down
 * what is still owed, and last inserts the loan row with the remainder. The flag ok carries a
 * failed insert out of both loops, and COMMIT runs only if it is still true.
 */
#pragma once

// Writes a realistic loan register for the benchmarks: ten years of money lent to and borrowed
// from relatives, friends and colleagues by one account, with order numbers, money accounts and
// remarks as people write them, and the repayments registered against those loans (each loan's
// outstanding amount is its amount less its repayments, as the repayment window keeps it).
// Deterministic (fixed seed), so every run measures the same file.

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "core/store/Schema.h"

namespace LoanLedgerGenerator {

namespace detail {

inline bool execAll(sqlite3* db, const QStringList& statements) {
    // Runs the statements in list order and stops at the first that fails. An empty list counts as
    // success.
    for (const QString& statement : statements) {
        if (sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, nullptr) !=
            SQLITE_OK) {
            return false;
        }
    }
    return true;
}

// "YYYY-MM-DD HH:MM:SS" of a day and a second of that day.
inline std::string timeText(const QDate& day, int seconds) {
    // seconds must lie below 86400 to give a valid clock time: 52210 gives hour 14, minute 870 %
    // 60 = 30 and second 10.
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", day.year(), day.month(),
                  day.day(), seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

}  // namespace detail

// loans loans and about repayments repayments of account userId.
inline bool generate(const QString& path, int loans, int repayments, int userId = 1) {
    QFile::remove(path);
    if (!Schema::createLedgerFile(path)) {
        return false;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    sqlite3_exec(db, "PRAGMA synchronous=OFF; PRAGMA journal_mode=MEMORY; BEGIN", nullptr, nullptr,
                 nullptr);
    // The loan and repayment tables come with the start-up's upgrade statements.
    const QStringList upgrades = Schema::upgradeStatements();
    // filter keeps the statements that contain the table's name, in their order. They must run
    // before the inserts are prepared, because sqlite3_prepare_v2 fails on a table that does not
    // exist.
    if (!detail::execAll(db, upgrades.filter(QStringLiteral("jk_main"))) ||
        !detail::execAll(db, upgrades.filter(QStringLiteral("hk_list")))) {
        sqlite3_close(db);
        return false;
    }
    sqlite3_stmt* account = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO admin_brov (id, name, pass, wt, da) VALUES (?, '测试账本', "
                       "'e10adc3949ba59abbe56e057f20f883e', '我的小学', '实验小学')",
                       -1, &account, nullptr);
    sqlite3_bind_int(account, 1, userId);
    sqlite3_step(account);
    sqlite3_finalize(account);

    const std::vector<std::string> surnames = {"王", "李", "张", "刘", "陈",   "杨",  "黄", "赵",
                                               "吴", "周", "徐", "孙", "马",   "朱",  "胡", "郭",
                                               "何", "林", "罗", "高", "欧阳", "司马"};
    const std::vector<std::string> givenNames = {
        "伟",   "芳",   "娜",   "敏",   "静",   "丽",   "强",   "磊",   "军",   "洋",
        "勇",   "艳",   "杰",   "娟",   "涛",   "明",   "超",   "秀英", "建国", "志强",
        "海燕", "晓东", "小红", "春梅", "国庆", "文博", "思远", "子涵", "雨轩", "浩然"};
    const std::vector<std::string> relations = {"表哥", "表姐", "堂弟", "二舅", "小姨", "大伯",
                                                "同学", "同事", "老乡", "邻居", "发小"};
    const std::vector<std::string> accounts = {"现金",       "支付宝",     "微信钱包",
                                               "工商银行卡", "建设银行卡", "招商银行卡",
                                               "农业银行卡", "余额宝"};
    const std::vector<std::string> loanRemarks = {"",
                                                  "",
                                                  "交房租周转",
                                                  "孩子上学的学费",
                                                  "装修房子差一点钱",
                                                  "买车首付",
                                                  "做生意进货",
                                                  "看病住院急用",
                                                  "年底发了工资就还",
                                                  "结婚办酒席",
                                                  "信用卡还款周转",
                                                  "说好三个月内还清",
                                                  "打了借条",
                                                  "微信转的账",
                                                  "老家盖房子",
                                                  "换手机",
                                                  "出国旅游",
                                                  "店里周转，利息一分",
                                                  "Loan for rent, 月底还",
                                                  "公司垫付的差旅费"};
    const std::vector<std::string> repaymentRemarks = {"",
                                                       "",
                                                       "微信转账还款",
                                                       "还了一部分",
                                                       "现金还的",
                                                       "支付宝转账",
                                                       "剩下的下个月还",
                                                       "全部还清",
                                                       "发工资后还的",
                                                       "过年前还的"};

    sqlite3_stmt* insertLoan = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO jk_main (id, userid, name, jktime, ddh, lc, qqqq1, qqqq2, fl, "
                       "bs) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                       -1, &insertLoan, nullptr);
    sqlite3_stmt* insertRepayment = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO hk_list (userid, name, jkid, hktime, hkqqqq, fl, bs) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?)",
                       -1, &insertRepayment, nullptr);
    std::mt19937 rng(20240517u);
    // Both bounds are included, so uniform(0, 4) == 0 holds about one time in five.
    const auto uniform = [&rng](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(rng);
    };
    const auto pick = [&uniform](const std::vector<std::string>& v) -> const std::string& {
        return v[static_cast<size_t>(uniform(0, static_cast<int>(v.size()) - 1))];
    };
    const QDate first(2015, 1, 1);
    // 3653 days with both ends counted. Loan 50000 of 100000 falls on day 50000 * 3653 / 100000 =
    // 1826, which is 2020-01-01.
    const int days = static_cast<int>(first.daysTo(QDate(2024, 12, 31))) + 1;
    // Repayments go to about two loans in three, one to three each, until the count is reached.
    int repaymentsLeft = repayments;
    bool ok = true;
    for (int i = 0; i < loans && ok; ++i) {
        const QDate day = first.addDays(static_cast<qint64>(i) * days / loans);
        const std::string time = detail::timeText(day, uniform(8 * 3600, 22 * 3600));
        std::string name = pick(surnames) + pick(givenNames);
        if (uniform(0, 4) == 0) {
            name = pick(relations) + name;
        }
        // About one loan in three keeps this empty string, stored as empty text and not as NULL.
        // Otherwise loan 50000 of 100000 gets JK20200101-0000, the last part being the loop index
        // modulo 10000.
        char order[40] = "";
        if (uniform(0, 2) != 0) {
            std::snprintf(order, sizeof order, "JK%04d%02d%02d-%04d", day.year(), day.month(),
                          day.day(), i % 10000);
        }
        const bool lent = uniform(0, 9) < 6;
        // Whole hundreds mostly, some with yuan and fen.
        const double amount =
            uniform(0, 3) == 0 ? uniform(1000, 5000000) / 100.0 : uniform(1, 500) * 100.0;
        const std::string& accountName = pick(accounts);

        // The repayments of this loan, in order after the loan day.
        const int loansLeft = loans - i;
        // With the quota spent there are none. When at least three per remaining loan are still
        // due, this loan gets three; otherwise about one loan in four gets none and the others one
        // or two, capped by what is left. With 10 loans left, 30 due forces three, while 29 leaves
        // it to the draw. The draw averages 1.125 a loan, so with equal counts the quota tends to
        // run out before the last loans.
        const int count = repaymentsLeft <= 0 ? 0
                          : repaymentsLeft >= loansLeft * 3
                              ? 3
                              : std::min(repaymentsLeft, uniform(0, 3) == 0 ? 0 : uniform(1, 2));
        repaymentsLeft -= count;
        // Falls with each repayment, and a part payment is 10 to 60 percent of what is owed at
        // that moment, rounded down to a hundredth: 25 percent of 333.33 is floor(8333.25) / 100 =
        // 83.33.
        double outstanding = amount;
        QDate paidOn = day;
        for (int r = 0; r < count && ok; ++r) {
            // The last repayment of a loan sometimes settles it, once in a while overpays.
            double paid = std::max(0.01, std::floor(outstanding * uniform(10, 60)) / 100.0);
            // About one final repayment in three pays off everything left, and one in twenty of
            // those pays 10 more, which leaves the loan at about -10.
            if (r == count - 1 && uniform(0, 2) == 0) {
                paid = outstanding + (uniform(0, 19) == 0 ? 10 : 0);
            }
            outstanding -= paid;
            // Counted from the previous repayment, so the dates of one loan strictly rise. They
            // may pass the end of 2024: three gaps of 400 days after 2024-12-31 reach 2028-04-14.
            paidOn = paidOn.addDays(uniform(1, 400));
            const std::string paidAt = detail::timeText(paidOn, uniform(8 * 3600, 22 * 3600));
            sqlite3_bind_int(insertRepayment, 1, userId);
            sqlite3_bind_text(insertRepayment, 2, name.c_str(), -1, SQLITE_TRANSIENT);
            // The loan's row does not exist yet, but its id is set explicitly to i + 1 below, so
            // the link is already known.
            sqlite3_bind_int(insertRepayment, 3, i + 1);
            sqlite3_bind_text(insertRepayment, 4, paidAt.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(insertRepayment, 5, paid);
            // Each repayment uses the money account of its loan. The reference points into the
            // accounts list, which outlives the statement, so no copy is needed.
            sqlite3_bind_text(insertRepayment, 6, accountName.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(insertRepayment, 7, pick(repaymentRemarks).c_str(), -1,
                              SQLITE_STATIC);
            ok = sqlite3_step(insertRepayment) == SQLITE_DONE;
            sqlite3_reset(insertRepayment);
        }

        // The loan goes in after its repayments because its outstanding amount is final only now.
        sqlite3_bind_int(insertLoan, 1, i + 1);
        sqlite3_bind_int(insertLoan, 2, userId);
        sqlite3_bind_text(insertLoan, 3, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insertLoan, 4, time.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insertLoan, 5, order, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insertLoan, 6, lent ? "借出" : "借入", -1, SQLITE_STATIC);
        sqlite3_bind_double(insertLoan, 7, amount);
        sqlite3_bind_double(insertLoan, 8, outstanding);
        sqlite3_bind_text(insertLoan, 9, accountName.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(insertLoan, 10, pick(loanRemarks).c_str(), -1, SQLITE_STATIC);
        // Testing ok first keeps the loan out after a failed repayment, and keeps a good step from
        // hiding that failure.
        ok = ok && sqlite3_step(insertLoan) == SQLITE_DONE;
        sqlite3_reset(insertLoan);
    }
    // Both statements are finalized before the close, since sqlite3_close refuses with SQLITE_BUSY
    // while one is open. After a failed insert COMMIT is skipped, and closing the connection rolls
    // the transaction back.
    sqlite3_finalize(insertLoan);
    sqlite3_finalize(insertRepayment);
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// The benchmarks' loan register of this many loans and as many repayments (account 1) under
// /tmp, written on first use. Empty when it cannot be written.
inline QString benchLedger(int loans) {
    const QString path = QStringLiteral("/tmp/orlwen-bench-loans-%1.brov").arg(loans);
    // The file name carries only the loan count, so a different number of repayments would need a
    // name of its own.
    if (!QFileInfo::exists(path) && !generate(path, loans, loans)) {
        return QString();
    }
    return path;
}

}  // namespace LoanLedgerGenerator
