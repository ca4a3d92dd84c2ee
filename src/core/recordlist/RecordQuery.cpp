#include "core/recordlist/RecordQuery.h"

namespace {

// List columns 1..8: title and the main_brov field that sorts them.
const char16_t* const kTitles[] = {u"id",   u"序号",     u"时间",   u"类别", u"收入",
                                   u"支出", u"收支账户", u"经手人", u"备注"};
const char* const kFields[] = {"id", "id", "addtime", "lb", "q1", "q2", "fl", "ljr", "bs"};
constexpr const char* kDefaultOrder = "addtime DESC, id DESC";
constexpr int kTimeColumn = 2;

// The keyword condition. LIKE without ESCAPE: the user's own % and _ keep their wildcard
// meaning, quotes and backslashes are plain characters of the bound value. A NULL field counts
// as '' for "不包含", so a record without a remark is listed; for "包含" NULL never matches.
QString keywordSql(const SavedKeyword& k) {
    if (k.exact) {
        return QStringLiteral("ifnull(%1, '') %2 ?")
            .arg(k.field, k.negated ? QStringLiteral("<>") : QStringLiteral("="));
    }
    if (k.negated) {
        return QStringLiteral("ifnull(%1, '') NOT LIKE '%' || ? || '%'").arg(k.field);
    }
    return QStringLiteral("%1 LIKE '%' || ? || '%'").arg(k.field);
}

}  // namespace

namespace RecordQuery {

QString fieldForLabel(const QString& label) {
    if (label == QStringLiteral("收支类别"))
        return QStringLiteral("lb");
    if (label == QStringLiteral("收支账户"))
        return QStringLiteral("fl");
    if (label == QStringLiteral("经手人"))
        return QStringLiteral("ljr");
    if (label == QStringLiteral("备注"))
        return QStringLiteral("bs");
    return QString();
}

QStringList columnTitles(const SortState& sort) {
    QStringList titles;
    for (int c = 0; c <= 8; ++c) {
        QString title = QString::fromUtf16(kTitles[c]);
        if (c >= 1 && c == sort.column) {
            title += sort.ascending ? QStringLiteral(" ↑") : QStringLiteral(" ↓");
        }
        titles << title;
    }
    return titles;
}

BuiltQuery build(const RecordFilter& filter, const SortState& sort, bool negated, int userId) {
    BuiltQuery q;
    q.titles = columnTitles(sort);
    q.params << userId;

    QString condition;
    const QString field = fieldForLabel(filter.mode);
    if (!field.isEmpty()) {
        q.keywordCondition =
            SavedKeyword{field, negated, filter.keyword, true, filter.keywordExact};
        condition = keywordSql(q.keywordCondition);
        q.params << filter.keyword;
    } else if (filter.mode == QLatin1String("time")) {
        const QString dateSql = QStringLiteral("addtime BETWEEN ? AND ?");
        const SavedKeyword& saved = filter.savedKeyword;
        if (!filter.join.isEmpty() && filter.keywordActive && saved.valid) {
            const QString op = filter.join == QStringLiteral("并且") ? QStringLiteral("AND")
                                                                     : QStringLiteral("OR");
            condition = QStringLiteral("(%1) %2 (%3)").arg(keywordSql(saved), op, dateSql);
            q.params << saved.keyword;
        } else {
            condition = dateSql;
        }
        q.params << filter.dateFrom << filter.dateTo;
    }

    // Equal values of the sorted column keep the default order, and the default order breaks
    // equal times by the id: the same ledger always lists in one order, and the list sorted in
    // memory gives exactly this order. The index on addtime gives the time order at no cost
    // but not the id order within a time, which would make SQLite sort every row: where the
    // time is the first key, the loader orders each run of equal times by the id instead.
    QString order = QStringLiteral("addtime DESC");
    q.defaultOrder = true;
    q.equalTimesByIdInMemory = true;
    if (sort.column == kTimeColumn) {
        order = sort.ascending ? QStringLiteral("addtime ASC") : QStringLiteral("addtime DESC");
        q.defaultOrder = false;
    } else if (sort.column >= 1 && sort.column <= 8) {
        order = QString::fromLatin1(kFields[sort.column]) +
                (sort.ascending ? QStringLiteral(" ASC, ") : QStringLiteral(" DESC, ")) +
                QString::fromLatin1(kDefaultOrder);
        q.defaultOrder = false;
        q.equalTimesByIdInMemory = false;
    }

    // The ledger restriction wraps the whole condition, "或者" included.
    QStringList fields;
    for (const char* selected : kSelectedFields) {
        fields << QString::fromLatin1(selected);
    }
    q.sql = QStringLiteral("SELECT ") + fields.join(QStringLiteral(", ")) +
            QStringLiteral(" FROM main_brov WHERE userid = ?");
    if (!condition.isEmpty()) {
        q.sql += QStringLiteral(" AND (") + condition + QLatin1Char(')');
    }
    if (q.equalTimesByIdInMemory) {
        q.equalTimeSql = q.sql + QStringLiteral(" AND addtime IS ? ORDER BY id DESC");
    }
    q.sql += QStringLiteral(" ORDER BY ") + order;
    return q;
}

BuiltQuery prepareLoad(RecordFilter& filter, const SortState& sort, bool negated, int userId) {
    BuiltQuery q = build(filter, sort, negated, userId);
    if (q.keywordCondition.valid) {
        filter.savedKeyword = q.keywordCondition;
    }
    return q;
}

}  // namespace RecordQuery
