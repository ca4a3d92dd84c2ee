/*
 * Finds the header row of a bill's table and turns the rows beneath it into BillRows. findHeader
 * pairs a row with a layout and notes the column of each field it found; readRows takes that
 * match, searches the preamble above it for the row count and, for banks, the holder, then walks
 * down to the first footer. A row's amount is read only after its time has parsed, and a failure
 * in either marks the row unreadable. For a table no layout fits, guessHeader proposes a header
 * from the look of the cells alone.
 */
#include "core/import/BillTableReader.h"

#include <QRegularExpression>

#include <array>
#include <cmath>

#include "core/import/BillAmount.h"
#include "core/import/BillDates.h"
#include "core/import/BillText.h"

namespace BillTableReader {

namespace {

// Judged by the first non-empty cell, so a footer set in from the left is still recognised, while
// 合计 in a later column does not end the table. A row of empty cells leaves the view empty, and
// that starts with none of the marks.
bool isFooter(const TableRow& row) {
    QStringView first;
    const qsizetype count = row.cellCount();
    for (qsizetype i = 0; i < count; ++i) {
        if (!row.cellView(i).isEmpty()) {
            first = row.cellView(i);
            break;
        }
    }
    // These are prefixes: 人民币合计 needs an entry of its own because 合计 does not stand at its start.
    static const QStringList starts{QStringLiteral("---"), QStringLiteral("合计"),
                                    QStringLiteral("人民币合计"), QStringLiteral("总计"),
                                    QStringLiteral("以上数据")};
    for (const QString& start : starts) {
        if (first.startsWith(start)) {
            return true;
        }
    }
    return false;
}

// Stops at the header, so a purchase whose text happens to say 共3笔 cannot set the count. The first
// match from the top wins.
int declaredCountAbove(const TableRows& rows, int headerRow) {
    // "共9笔记录", JD's and Meituan's "共：9笔记录".
    static const QRegularExpression count(QStringLiteral("共\\s*[:：]?\\s*(\\d+)\\s*笔"));
    for (int i = 0; i < headerRow; ++i) {
        for (const QString& cell : rows.at(i).cells()) {
            const QRegularExpressionMatch match = count.match(cell);
            if (match.hasMatch()) {
                return match.captured(1).toInt();
            }
        }
    }
    return -1;
}

// The account holder a statement names above its header ("户名:张三", "姓名：张三").
QString holderAbove(const TableRows& rows, int headerRow) {
    // The label must open the cell and the name must follow in the same one. A bare "户名：" does not
    // match, and the search goes on; blanks after the name stay outside the capture.
    static const QRegularExpression holder(QStringLiteral(
        "^\\s*(?:户名|姓名|客户姓名|客户名称|账户名称|持卡人)\\s*[:：]\\s*(\\S.*?)\\s*$"));
    for (int i = 0; i < headerRow; ++i) {
        for (const QString& cell : rows.at(i).cells()) {
            const QRegularExpressionMatch match = holder.match(cell);
            if (match.hasMatch()) {
                return match.captured(1);
            }
        }
    }
    return QString();
}

// Fields index the array by their enum value, so Remark has to remain the highest one: a field
// numbered after it would reach past the end.
constexpr size_t kFieldCount = static_cast<size_t>(BillField::Remark) + 1;

// The column of each field, -1 for none: looked up once, not per row.
class Columns {
public:
    explicit Columns(const QHash<BillField, int>& columns) {
        // The braces below fill the array with zeros, and 0 is a real column; without this, a
        // field the header lacks would read the first cell of the row.
        m_index.fill(-1);
        for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
            m_index[static_cast<size_t>(it.key())] = it.value();
        }
    }
    bool contains(BillField field) const { return m_index[static_cast<size_t>(field)] >= 0; }
    int value(BillField field) const { return m_index[static_cast<size_t>(field)]; }

private:
    std::array<int, kFieldCount> m_index{};
};

// WeChat writes "/" for a cell that holds nothing.
QString value(const TableRow& row, const Columns& columns, BillField field) {
    // readRows asks for optional fields without checking contains() first, so the index passed on
    // here can be -1.
    const QString text = row.cell(columns.value(field));
    return text == QLatin1String("/") ? QString() : text;
}

// Whatever is not exactly one of the two words is neutral: 不计收支, an empty cell, and WeChat's "/",
// which value() has already made empty.
BillDirection directionOf(const QString& text) {
    if (text == QStringLiteral("收入")) {
        return BillDirection::Income;
    }
    if (text == QStringLiteral("支出")) {
        return BillDirection::Expense;
    }
    return BillDirection::Neutral;
}

// An amount cell that holds more than the amount ("131.77(已退款89.84)"): its leading number, and
// the rest noted in the row's remark; nothing when it does not start with a number.
std::optional<double> leadingAmount(const QString& text, BillRow& row) {
    // Group 1 is the number with its sign and currency mark, group 2 the text after it:
    // "131.77(已退款89.84)" splits into "131.77" and "(已退款89.84)". Callers try the whole cell as an
    // amount first, so a plain number does not come here.
    static const QRegularExpression leading(
        QStringLiteral("^\\s*([¥￥]?\\s*[+-]?\\s*[¥￥]?\\s*(?:\\d{1,3}(?:,\\d{3})+|\\d+)(?:\\.\\d+)"
                       "?)\\s*(\\S.*)$"));
    const QRegularExpressionMatch match = leading.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const std::optional<double> amount = BillAmount::read(match.capturedView(1));
    // The remark is touched only once the number has parsed, and is added to, not replaced: the
    // bill's own remark stays in front.
    if (amount) {
        const QString rest = match.captured(2).trimmed();
        row.remark = row.remark.isEmpty() ? rest : row.remark + QStringLiteral(" · ") + rest;
    }
    return amount;
}

// JD's partly refunded purchase, "131.77(已退款89.84)": what was paid less what came back.
std::optional<double> jdAmount(const QString& text, BillRow& row) {
    static const QRegularExpression refunded(
        QStringLiteral("^\\s*([0-9][0-9,]*(?:\\.[0-9]+)?)\\s*[(（]\\s*已退款\\s*([0-9][0-9,]*(?:\\."
                       "[0-9]+)?)\\s*[)）]\\s*$"));
    const QRegularExpressionMatch match = refunded.match(text);
    if (!match.hasMatch()) {
        // Other wording after the price, such as "59.00(已全额退款)", has no number behind 已退款 and is
        // read by its leading number, without subtracting anything.
        return leadingAmount(text, row);
    }
    const std::optional<double> paid = BillAmount::read(match.capturedView(1));
    const std::optional<double> back = BillAmount::read(match.capturedView(2));
    // More returned than was paid makes no sense as a purchase, so the row becomes unreadable.
    // Equal sums pass and give 0.
    if (!paid || !back || *back > *paid) {
        return std::nullopt;
    }
    const QString note = QStringLiteral("已退款") + match.captured(2);
    row.remark = row.remark.isEmpty() ? note : row.remark + QStringLiteral(" · ") + note;
    // In cents, so 131.77 - 89.84 is 41.93 exactly as the ledger stores it.
    return std::round(*paid * 100 - *back * 100) / 100;
}

// Works on one of two table shapes: a single amount column, which is preferred when present, or
// separate income and expense columns. Where there is a direction column it decides over the sign
// or the column the money stood in. The remark must already be set, as the lenient readings append
// to it.
void readAmounts(BillRow& row, const TableRow& table, const Columns& columns, BillSource source) {
    const bool hasDirection = columns.contains(BillField::Direction);
    if (columns.contains(BillField::Amount)) {
        const QString text = value(table, columns, BillField::Amount);
        std::optional<double> amount = BillAmount::read(text);
        // Text around the number is tolerated for JD and the user's own tables alone; in a bill of
        // another source it makes the row unreadable.
        if (!amount && source == BillSource::JD) {
            amount = jdAmount(text, row);
        } else if (!amount && source == BillSource::Generic) {
            amount = leadingAmount(text, row);
        }
        if (!amount) {
            row.readable = false;
            row.problem = QStringLiteral("金额无法识别：") + BillText::excerpt(text);
            return;
        }
        // BillRow amounts carry no sign. "-12.50" becomes 12.50, an expense when there is no
        // direction column; with one saying 收入 it is an income of 12.50. Zero without a direction
        // counts as income.
        row.amount = std::fabs(*amount);
        if (hasDirection) {
            row.direction = directionOf(value(table, columns, BillField::Direction));
        } else {
            row.direction = *amount < 0 ? BillDirection::Expense : BillDirection::Income;
        }
        return;
    }
    // Banks write income and expense in columns of their own; an empty cell is none.
    double income = 0;
    double expense = 0;
    // Either cell failing to parse spoils the row, even if the other is good. The sign is dropped,
    // so a bank that writes "-50.00" in its expense column still gives 50 spent.
    for (const auto& [field, sum] :
         {std::pair{BillField::Income, &income}, std::pair{BillField::Expense, &expense}}) {
        const QString text = value(table, columns, field);
        if (text.isEmpty() || text == QLatin1String("-")) {
            continue;
        }
        const std::optional<double> amount = BillAmount::read(text);
        if (!amount) {
            row.readable = false;
            row.problem = QStringLiteral("金额无法识别：") + BillText::excerpt(text);
            return;
        }
        *sum = std::fabs(*amount);
    }
    if (income > 0 && expense == 0) {
        row.direction = BillDirection::Income;
        row.amount = income;
    } else {
        // Reached with an expense, with both cells filled or with neither. Income 100 and expense
        // 30 give -70, turned into an income of 70. Two empty cells leave an expense of 0 that
        // still counts as readable.
        row.direction = BillDirection::Expense;
        row.amount = expense - income;
        if (row.amount < 0) {
            row.direction = BillDirection::Income;
            row.amount = -row.amount;
        }
    }
    if (hasDirection) {
        row.direction = directionOf(value(table, columns, BillField::Direction));
    }
}

}  // namespace

// Rows are the outer loop, so a higher row wins over an earlier layout; the order of layouts
// matters only within one row.
std::optional<HeaderMatch> findHeader(const TableRows& rows, const QList<BillLayout>& layouts) {
    const int last = std::min<int>(kHeaderSearchRows, rows.size());
    for (int r = 0; r < last; ++r) {
        const QStringList cells = rows.at(r).cells();
        for (const BillLayout& layout : layouts) {
            HeaderMatch match;
            match.rowIndex = r;
            match.layout = layout;
            for (auto it = layout.names.cbegin(); it != layout.names.cend(); ++it) {
                // The names of a field are alternatives in order of preference, compared whole. If
                // a name heads two columns, the left one is taken.
                for (const QString& name : it.value()) {
                    const qsizetype index = cells.indexOf(name);
                    if (index >= 0) {
                        match.columns.insert(it.key(), static_cast<int>(index));
                        break;
                    }
                }
            }
            // Fields outside the required list may be missing. A layout requiring nothing would
            // accept the very first row, so the list must not be empty.
            bool complete = true;
            for (BillField field : layout.required) {
                complete = complete && match.columns.contains(field);
            }
            if (complete) {
                return match;
            }
        }
    }
    return std::nullopt;
}

// The match has to come from these same rows, since its rowIndex is used unchecked. The result is
// ok even when no rows follow the header.
BillReadResult readRows(const TableRows& rows, const HeaderMatch& header) {
    BillReadResult result;
    result.ok = true;
    result.source = header.layout.source;
    result.formatName = header.layout.formatName;
    result.headerNames = rows.at(header.rowIndex).cells();
    result.declaredCount = declaredCountAbove(rows, header.rowIndex);
    if (header.layout.source == BillSource::Bank) {
        result.holder = holderAbove(rows, header.rowIndex);
    }
    const Columns columns(header.columns);
    result.rows.reserve(rows.size() - header.rowIndex - 1);
    for (qsizetype r = header.rowIndex + 1; r < rows.size(); ++r) {
        const TableRow table = rows.at(r);
        if (table.isBlank()) {
            continue;
        }
        // Ends the reading instead of skipping the line: notes below the totals would otherwise be
        // listed as unreadable rows.
        if (isFooter(table)) {
            break;
        }
        BillRow row;
        row.rawLine = table.raw();
        row.lineNumber = table.lineNumber();
        row.counterparty = value(table, columns, BillField::Counterparty);
        row.item = value(table, columns, BillField::Item);
        row.method = value(table, columns, BillField::Method);
        row.status = value(table, columns, BillField::Status);
        row.category = value(table, columns, BillField::Category);
        row.transactionId = value(table, columns, BillField::TransactionId);
        row.merchantId = value(table, columns, BillField::MerchantId);
        // Filled in before the time and amount are tried, so an unreadable row still shows its
        // texts and readAmounts can extend the remark.
        row.remark = value(table, columns, BillField::Remark);

        // A full time column is preferred to a date column. The text is kept for the problem
        // message.
        const QString timeText = columns.contains(BillField::Time)
                                     ? value(table, columns, BillField::Time)
                                     : value(table, columns, BillField::Date);
        row.time = BillDates::parse(timeText);
        // For tables that split day and time, a 14:30 cell replaces the time part of the parsed
        // date. An unreadable one is ignored and the date stands as parsed.
        if (row.time.isValid() && columns.contains(BillField::TimeOfDay)) {
            const QTime time =
                BillDates::parseTimeOfDay(value(table, columns, BillField::TimeOfDay));
            if (time.isValid()) {
                row.time.setTime(time);
            }
        }
        // The amount is not tried here: it stays 0, and the problem speaks of the time even if the
        // amount is bad too.
        if (!row.time.isValid()) {
            row.readable = false;
            row.problem = QStringLiteral("交易时间无法识别：") + BillText::excerpt(timeText);
        } else {
            readAmounts(row, table, columns, header.layout.source);
        }
        result.rows.append(std::move(row));
    }
    return result;
}

QStringList guessHeader(const TableRows& rows, int* headerRow) {
    const int last = std::min<int>(kHeaderSearchRows, rows.size());
    int best = -1;
    int bestCount = 0;
    for (int r = 0; r < last; ++r) {
        int count = 0;
        bool names = true;
        for (const QString& cell : rows.at(r).cells()) {
            if (cell.isEmpty()) {
                continue;
            }
            // One number or date rules the whole row out, which is how rows of data are told from
            // names.
            if (BillAmount::read(cell) || BillDates::parse(cell).isValid()) {
                names = false;
                break;
            }
            ++count;
        }
        // Strictly greater, so of two equally wide rows the upper one is kept.
        if (names && count > bestCount) {
            best = r;
            bestCount = count;
        }
    }
    // One named cell is a title line, not a header.
    if (best < 0 || bestCount < 2) {
        return {};
    }
    if (headerRow != nullptr) {
        *headerRow = best;
    }
    // Empty cells are returned too, so a position in the list is still the column's index. When no
    // header is found, headerRow is left untouched.
    return rows.at(best).cells();
}

}  // namespace BillTableReader
