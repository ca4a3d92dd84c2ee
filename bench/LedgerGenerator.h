/*
 * Builds a SQLite ledger file once and hands out its path on later calls. benchLedger names the
 * file by its record count and calls generate only when no such file exists. generate takes a
 * fresh file from Schema, adds one account row, then draws each record from one seeded generator
 * and inserts it through a single prepared statement. All the rows share one transaction, so they
 * are kept only once the final COMMIT succeeds.
 */
#pragma once

// Writes a realistic ledger for the benchmarks: ten years of everyday income and expense
// records of one account, with the categories, money accounts, handlers and remarks people use.
// Deterministic (fixed seed), so every run measures the same file.

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "core/store/Schema.h"

namespace LedgerGenerator {

inline bool generate(const QString& path, int records, int userId = 1) {
    QFile::remove(path);
    if (!Schema::createLedgerFile(path)) {
        return false;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK) {
        // SQLite usually hands back a handle even when the open fails, so it is closed here too;
        // closing a null handle does nothing.
        sqlite3_close(db);
        return false;
    }
    sqlite3_exec(db, "PRAGMA synchronous=OFF; PRAGMA journal_mode=MEMORY; BEGIN", nullptr, nullptr,
                 nullptr);
    sqlite3_stmt* account = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO admin_brov (id, name, pass, wt, da) VALUES (?, '测试账本', "
                       "'e10adc3949ba59abbe56e057f20f883e', '我的小学', '实验小学')",
                       -1, &account, nullptr);
    sqlite3_bind_int(account, 1, userId);
    sqlite3_step(account);
    sqlite3_finalize(account);

    const std::vector<std::string> expenseCategories = {
        "餐饮",     "早餐",     "午餐",     "晚餐",     "买菜",     "水果零食", "交通",
        "打车",     "地铁公交", "加油",     "停车费",   "房租",     "水电燃气", "物业费",
        "话费网费", "日用品",   "服饰鞋包", "化妆护肤", "医疗药品", "教育培训", "书籍",
        "娱乐",     "旅游",     "运动健身", "人情往来", "红包",     "孝敬父母", "宠物",
        "数码电器", "家居",     "保险",     "维修",     "快递",     "其他支出"};
    const std::vector<std::string> incomeCategories = {"工资", "奖金",     "兼职收入", "理财收益",
                                                       "报销", "红包收入", "退款",     "其他收入"};
    const std::vector<std::string> accounts = {"现金",       "支付宝",     "微信钱包", "工商银行卡",
                                               "建设银行卡", "招商信用卡", "余额宝",   "公交卡"};
    const std::vector<std::string> handlers = {"自己", "老婆", "老公", "妈妈",
                                               "爸爸", "儿子", "女儿", "小王"};
    const std::vector<std::string> remarks = {"",
                                              "",
                                              "",
                                              "和同事一起吃午饭",
                                              "超市采购一周的菜",
                                              "给孩子买的",
                                              "网上买的，包邮",
                                              "公司楼下便利店",
                                              "周末全家出去吃饭",
                                              "上班打车，下雨了",
                                              "月初交的",
                                              "双十一活动",
                                              "朋友结婚随礼",
                                              "过年给父母的",
                                              "体检",
                                              "续费一年",
                                              "换季买的衣服",
                                              "手机坏了修了一下",
                                              "出差，回来报销",
                                              "地铁月票",
                                              "楼下水果店",
                                              "生日蛋糕",
                                              "年终奖",
                                              "基金分红",
                                              "退回多付的押金",
                                              "加班餐",
                                              "带猫去打疫苗",
                                              "孩子的兴趣班学费",
                                              "电费两个月一起交",
                                              "网费宽带续费",
                                              "外卖",
                                              "小区门口理发",
                                              "给车加满了油",
                                              "买了几本书",
                                              "看电影"};

    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO main_brov (addtime, lb, q1, q2, fl, bs, userid, ljr) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                       -1, &insert, nullptr);
    // One generator feeds all the draws, so adding, removing or moving a draw changes the rows
    // that follow it.
    std::mt19937 rng(20240501u);
    // Returns a reference into the list, not a copy, which lets the binds below use SQLITE_STATIC.
    // The list must not be empty, since size() - 1 would wrap round.
    const auto pick = [&rng](const std::vector<std::string>& v) -> const std::string& {
        return v[std::uniform_int_distribution<size_t>(0, v.size() - 1)(rng)];
    };
    const QDate first(2014, 1, 1);
    // Both end days count: 3651 days apart plus one gives 3652. In the loop, record 500000 of
    // 1000000 lands on day 500000 * 3652 / 1000000 = 1826, which is 2019-01-01. The product is
    // taken in 64 bits because 999999 * 3652 does not fit a 32-bit int.
    const int days = static_cast<int>(first.daysTo(QDate(2023, 12, 31))) + 1;
    char time[32];
    char remark[256];
    for (int i = 0; i < records; ++i) {
        // Records spread evenly over the ten years, with the clock times of a day.
        const QDate day = first.addDays(static_cast<qint64>(i) * days / records);
        // Any second from 07:00:00 to 23:00:00; 30661 becomes 08:31:01. Days never go backwards
        // from row to row, but the times within one day are in no order.
        const int seconds = std::uniform_int_distribution<int>(7 * 3600, 23 * 3600)(rng);
        std::snprintf(time, sizeof time, "%04d-%02d-%02d %02d:%02d:%02d", day.year(), day.month(),
                      day.day(), seconds / 3600, seconds / 60 % 60, seconds % 60);
        const bool income = std::uniform_int_distribution<int>(0, 9)(rng) == 0;
        // Drawn as whole hundredths and then divided, which limits amounts to two decimals: 1.00
        // to 20000.00 for income, 0.50 to 800.00 for expense.
        const double amount = income ? std::uniform_int_distribution<int>(100, 2000000)(rng) / 100.0
                                     : std::uniform_int_distribution<int>(50, 80000)(rng) / 100.0;
        const std::string& category = income ? pick(incomeCategories) : pick(expenseCategories);
        // One remark in four carries a number of its own, so remarks are not all repeats.
        std::string text = pick(remarks);
        if (std::uniform_int_distribution<int>(0, 3)(rng) == 0) {
            // The number runs from 1 to 97 and starts again, so record 97 gets 1 like record 0. A
            // blank remark can get one too and then begins with the space.
            std::snprintf(remark, sizeof remark, "%s 第%d次", text.c_str(), i % 97 + 1);
            text = remark;
        }
        // The time buffer and text change with each record, so SQLite copies them. Strings picked
        // from the lists outlive the statement and need no copy.
        sqlite3_bind_text(insert, 1, time, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, category.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_double(insert, 3, income ? amount : 0.0);
        sqlite3_bind_double(insert, 4, income ? 0.0 : amount);
        sqlite3_bind_text(insert, 5, pick(accounts).c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 6, text.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 7, userId);
        sqlite3_bind_text(insert, 8, pick(handlers).c_str(), -1, SQLITE_STATIC);
        if (sqlite3_step(insert) != SQLITE_DONE) {
            sqlite3_finalize(insert);
            sqlite3_close(db);
            return false;
        }
        // A stepped statement has to be reset before it can be bound again. The old bindings stay
        // until the next round replaces all eight.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    const bool ok = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// The benchmarks' ledger of this many records (account 1) under /tmp, written on first use.
// Empty when it cannot be written.
inline QString benchLedger(int records) {
    const QString path = QStringLiteral("/tmp/orlwen-bench-ledger-%1.brov").arg(records);
    // An existing file is taken as it is, so a change to generate shows only after the old file is
    // deleted.
    if (!QFileInfo::exists(path) && !generate(path, records)) {
        return QString();
    }
    return path;
}

}  // namespace LedgerGenerator
