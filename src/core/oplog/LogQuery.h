#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

class AppContext;

// What the log window lists: every entry of the account, or those of a time range, narrowed to
// one entry name and to details containing a keyword.
struct LogFilter {
    bool all = false;  // "所有日志": no condition besides the account
    QDateTime from;
    QDateTime to;
    QString item;     // an entry name, or "所有" for every name
    QString keyword;  // "" for no keyword
};

// One entry as the list shows it.
struct LogEntry {
    qint64 id = 0;
    QString time;  // addtime as stored
    QString name;
    QString details;
    bool operator==(const LogEntry&) const = default;
};

// The search of the log window without its widgets. Pure functions except load(), which reads
// the log database and may run on a worker.
namespace LogQuery {

inline const QString kAllItems = QStringLiteral("所有");

// The item list: "所有" and then every entry name the program writes.
QStringList itemChoices();

// The range the window opens with: the first day of now's month at 00:00:00 to now's day at
// 23:59:59.
std::pair<QDateTime, QDateTime> openingRange(const QDateTime& now);

// Status part 0 for a filter: "筛选：<from> 到 <to> 项目：<item> 内容：<keyword>", or "所有日志".
QString statusText(const LogFilter& filter);
inline const QString kLoadingText = QStringLiteral("正在读取日志中……");
inline const QString kLoadedText = QStringLiteral("日志读取完成！");

// The logged-in account's entries that pass the filter, newest first (entries of the same
// second: the later written first). Empty while the log is off or its database is closed, and
// when the query fails. The keyword is bound into LIKE '%' || ? || '%': quotes are plain
// characters, % and _ keep their wildcard meaning, as in the record list's keyword search.
QList<LogEntry> load(AppContext& context, const LogFilter& filter);

}  // namespace LogQuery
