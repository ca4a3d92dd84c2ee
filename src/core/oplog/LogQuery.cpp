/*
 * Turns a LogFilter into one select on the log table and its rows into entries, and supplies the
 * item choices, opening range and status text that go with such a filter. load() grows the SQL
 * text and the parameter list side by side, so a condition and its bound value must be added
 * together and in the same order.
 */
#include "core/oplog/LogQuery.h"

#include <QVariantList>

#include "core/startup/AppContext.h"
#include "core/store/Database.h"
#include "core/text/TextFormats.h"

namespace LogQuery {

QStringList itemChoices() {
    return {kAllItems, QStringLiteral("登录账本"), QStringLiteral("导出表格"),
            QStringLiteral("删除记录"), QStringLiteral("关闭账本"), QStringLiteral("添加收支"),
            QStringLiteral("编辑收支类别"), QStringLiteral("编辑收支账户"),
            // The list editor writes these two as well; without them they were found only
            // under "所有".
            QStringLiteral("编辑经手人"), QStringLiteral("编辑备注"), QStringLiteral("修改收支"),
            QStringLiteral("查看对比图表"), QStringLiteral("查看项目图表"),
            QStringLiteral("修改设置"), QStringLiteral("添加借款"), QStringLiteral("修改借款"),
            QStringLiteral("还款登记"), QStringLiteral("取消还款"), QStringLiteral("删除借款")};
}

std::pair<QDateTime, QDateTime> openingRange(const QDateTime& now) {
    const QDate today = now.date();
    // On 15 March this gives 1 March 00:00:00 to 15 March 23:59:59.
    return {QDateTime(QDate(today.year(), today.month(), 1), QTime(0, 0, 0)),
            QDateTime(today, QTime(23, 59, 59))};
}

QString statusText(const LogFilter& filter) {
    if (filter.all) {
        return QStringLiteral("所有日志");
    }
    return QStringLiteral("筛选：") + dateTimeText(filter.from) + QStringLiteral(" 到 ") +
           dateTimeText(filter.to) + QStringLiteral(" 项目：") + filter.item +
           QStringLiteral(" 内容：") + filter.keyword;
}

QList<LogEntry> load(AppContext& context, const LogFilter& filter) {
    QList<LogEntry> entries;
    if (!context.logEnabled() || !context.logDb().isOpen()) {
        return entries;
    }
    QString sql = QStringLiteral("select id, addtime, name, nl from log_orlwen where userid = ?");
    QVariantList params{context.loggedInId()};
    // With all set, the item and keyword are ignored too, not just the times.
    if (!filter.all) {
        sql += QStringLiteral(" and addtime between ? and ?");
        params << dateTimeText(filter.from) << dateTimeText(filter.to);
        if (filter.item != kAllItems) {
            sql += QStringLiteral(" and name = ?");
            params << filter.item;
        }
        // An item and a keyword together bind five values: account, from, to, name, keyword.
        if (!filter.keyword.isEmpty()) {
            sql += QStringLiteral(" and nl like '%' || ? || '%'");
            params << filter.keyword;
        }
    }
    sql += QStringLiteral(" order by addtime desc, id desc");

    RecordSet rs = context.logDb().query(sql, params);
    while (rs.next()) {
        entries.append({rs.integerAt(0), rs.textAt(1), rs.textAt(2), rs.textAt(3)});
    }
    // A failure partway through also drops the rows already read, so a partial list is not
    // returned.
    if (rs.failed()) {
        entries.clear();
    }
    return entries;
}

}  // namespace LogQuery
