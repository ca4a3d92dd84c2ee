#include "core/recordlist/RecordListModel.h"

#include <QDate>
#include <QSet>

#include <algorithm>
#include <cmath>

#include "core/settings/SettingColour.h"
#include "core/text/TextFormats.h"

namespace {

constexpr quint8 kTimeShownAsIs = 2;  // the edit window's time text: shown whatever the mode
constexpr quint8 kAmountsAsText = 4;  // amounts rewritten by the edit window (m_amountTexts)

QDate packedDate(qint64 packed) {
    return QDate(static_cast<int>(packed / 10000000000LL),
                 static_cast<int>(packed / 100000000 % 100),
                 static_cast<int>(packed / 1000000 % 100));
}

QString beforeFirstBlank(const QString& text) {
    const int blank = text.indexOf(QLatin1Char(' '));
    return blank < 0 ? text : text.left(blank);
}

// The date of a time text that is not of the stored pattern: other programs write dates in
// forms of their own ("2024/5/1 8:30", "2024-5-1"); the common ones are read too.
QDate readDate(const QString& text) {
    const QString date = beforeFirstBlank(text);
    for (const QString& format : {QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyy-M-d"),
                                  QStringLiteral("yyyy/M/d"), QStringLiteral("yyyy.M.d")}) {
        const QDate read = QDate::fromString(date, format);
        if (read.isValid()) {
            return read;
        }
    }
    return parseDateTimeText(text).date();
}

// Stored amounts just above the zero threshold whose shown text (13 significant digits)
// reads back as exactly the threshold.
constexpr double kZeroThreshold = 0.0000001;
constexpr double kZeroThresholdRounded = kZeroThreshold * (1.0 + 1e-12);

}  // namespace

RecordListModel::RecordListModel(QObject* parent) : QAbstractTableModel(parent) {
    m_strings.append(QString());
    m_stringNumbers.insert(QString(), 0);
    m_titles =
        QStringList{QStringLiteral("id"),       QStringLiteral("序号"),   QStringLiteral("时间"),
                    QStringLiteral("类别"),     QStringLiteral("收入"),   QStringLiteral("支出"),
                    QStringLiteral("收支账户"), QStringLiteral("经手人"), QStringLiteral("备注")};
}

int RecordListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int RecordListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : (m_balanceShown ? 10 : 9);
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount() ||
        index.column() >= columnCount()) {
        return {};
    }
    const PackedRecord& row = m_rows[static_cast<size_t>(index.row())];
    switch (role) {
        case Qt::DisplayRole:
            return text(index.row(), index.column());
        case Qt::TextAlignmentRole:
            return headerData(index.column(), Qt::Horizontal, role);
        case RowStyleRole:
            return static_cast<int>(row.style);
        case RowForegroundRole:
        case RowBackgroundRole: {
            if (row.style < 1 || row.style > m_styles.size()) {
                return {};
            }
            const RowStyle& style = m_styles[row.style - 1];
            const int colour = role == RowForegroundRole ? style.foreground : style.background;
            if (colour < 0) {
                return {};
            }
            return SettingColour::toRgb(colour);
        }
        case RecordIdRole:
            return row.id;
        default:
            return {};
    }
}

QVariant RecordListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    if (role == Qt::DisplayRole) {
        return section < m_titles.size()
                   ? m_titles.at(section)
                   : (section == BalanceColumn ? QStringLiteral("结余") : QString());
    }
    if (role == Qt::TextAlignmentRole) {
        Qt::Alignment align = Qt::AlignHCenter;
        if (section == IdColumn || section == RemarkColumn) {
            align = Qt::AlignLeft;
        } else if (section == IncomeColumn || section == ExpenseColumn ||
                   section == BalanceColumn) {
            align = Qt::AlignRight;
        }
        return QVariant::fromValue(int(align | Qt::AlignVCenter));
    }
    return {};
}

void RecordListModel::setColumnTitles(const QStringList& titles) {
    m_titles = titles;
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

QStringList RecordListModel::columnTitles() const {
    return m_titles;
}

void RecordListModel::setTimeMode(const QString& mode) {
    if (mode == m_timeMode) {
        return;
    }
    m_timeMode = mode;
    if (!m_rows.empty()) {
        emit dataChanged(index(0, TimeColumn), index(rowCount() - 1, TimeColumn),
                         {Qt::DisplayRole});
    }
}

void RecordListModel::setBalanceColumnShown(bool shown) {
    if (shown == m_balanceShown) {
        return;
    }
    if (shown) {
        beginInsertColumns(QModelIndex(), BalanceColumn, BalanceColumn);
        m_balanceShown = true;
        endInsertColumns();
    } else {
        beginRemoveColumns(QModelIndex(), BalanceColumn, BalanceColumn);
        m_balanceShown = false;
        endRemoveColumns();
    }
}

void RecordListModel::beginLoad() {
    beginResetModel();
    m_rows.clear();
    std::vector<std::vector<char16_t>>().swap(m_textChunks);
    m_ownChunk = -1;
    m_strings.clear();
    m_strings.append(QString());
    m_stringNumbers.clear();
    m_stringNumbers.insert(QString(), 0);
    m_loadStrings.clear();
    m_amountTexts.clear();
    endResetModel();
}

void RecordListModel::appendBatch(LoadedRowBatch&& batch) {
    const auto chunk = static_cast<quint32>(m_textChunks.size());
    m_textChunks.push_back(std::move(batch.text));
    if (m_loadStrings.isEmpty()) {
        m_loadStrings.append(0);
    }
    for (const QString& s : batch.newStrings) {
        m_loadStrings.append(intern(s));
    }
    if (batch.rows.empty()) {
        return;
    }
    const auto mapString = [this](quint32 n) -> quint32 {
        return n < static_cast<quint32>(m_loadStrings.size()) ? m_loadStrings[n] : 0;
    };
    const int first = rowCount();
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(batch.rows.size()) - 1);
    for (PackedRecord row : batch.rows) {
        row.category = mapString(row.category);
        row.account = mapString(row.account);
        row.handler = mapString(row.handler);
        row.textChunk = chunk;
        row.flags &= PackedRecord::TimeIsText;
        m_rows.push_back(row);
    }
    endInsertRows();
}

void RecordListModel::endLoad() {
    if (m_ownChunk >= 0) {
        m_textChunks[static_cast<size_t>(m_ownChunk)].shrink_to_fit();
    }
}

void RecordListModel::clear() {
    beginLoad();
    endLoad();
}

quint32 RecordListModel::ownTextChunk() {
    if (m_ownChunk < 0) {
        m_ownChunk = static_cast<int>(m_textChunks.size());
        m_textChunks.emplace_back();
    }
    return static_cast<quint32>(m_ownChunk);
}

quint32 RecordListModel::appendText(const QString& text) {
    std::vector<char16_t>& buffer = m_textChunks[ownTextChunk()];
    const auto offset = static_cast<quint32>(buffer.size());
    const auto* begin = reinterpret_cast<const char16_t*>(text.utf16());
    buffer.insert(buffer.end(), begin, begin + text.size());
    return offset;
}

void RecordListModel::appendRecord(qint64 id, const QString& addtime, const QString& category,
                                   double income, double expense, const QString& account,
                                   const QString& handler, const QString& remark) {
    PackedRecord row;
    row.id = id;
    row.textChunk = ownTextChunk();
    const qint64 packed = packTimeText(addtime);
    if (packed >= 0) {
        row.time = packed;
    } else {
        row.time = (static_cast<qint64>(appendText(addtime)) << 32) | addtime.size();
        row.flags |= PackedRecord::TimeIsText;
    }
    row.income = income;
    row.expense = expense;
    row.category = intern(category);
    row.account = intern(account);
    row.handler = intern(handler);
    row.remarkOffset = appendText(remark);
    row.remarkLength = static_cast<quint32>(remark.size());
    row.number = static_cast<quint32>(m_rows.size() + 1);
    const int at = rowCount();
    beginInsertRows(QModelIndex(), at, at);
    m_rows.push_back(row);
    endInsertRows();
}

quint32 RecordListModel::intern(const QString& text) {
    const auto found = m_stringNumbers.constFind(text);
    if (found != m_stringNumbers.constEnd()) {
        return found.value();
    }
    const auto number = static_cast<quint32>(m_strings.size());
    m_strings.append(text);
    m_stringNumbers.insert(text, number);
    return number;
}

QString RecordListModel::stringAt(quint32 number) const {
    return number < static_cast<quint32>(m_strings.size()) ? m_strings[number] : QString();
}

QString RecordListModel::remarkOf(const PackedRecord& row) const {
    if (row.remarkLength == 0) {
        return QString();
    }
    return QString::fromUtf16(m_textChunks[row.textChunk].data() + row.remarkOffset,
                              row.remarkLength);
}

QString RecordListModel::timeTextOf(const PackedRecord& row) const {
    if (!(row.flags & PackedRecord::TimeIsText)) {
        return unpackTime(row.time);
    }
    const auto offset = static_cast<size_t>(row.time >> 32);
    const auto length = static_cast<qsizetype>(row.time & 0xFFFFFFFFLL);
    return length == 0 ? QString()
                       : QString::fromUtf16(m_textChunks[row.textChunk].data() + offset, length);
}

QString RecordListModel::shownTime(const PackedRecord& row) const {
    const QString stored = timeTextOf(row);
    if (row.flags & kTimeShownAsIs) {
        return stored;
    }
    if (m_timeMode == QLatin1String("c")) {
        return beforeFirstBlank(stored);
    }
    if (m_timeMode == QLatin1String("b")) {
        const QDate date =
            (row.flags & PackedRecord::TimeIsText) ? readDate(stored) : packedDate(row.time);
        return beforeFirstBlank(stored) + QLatin1Char(' ') + weekdayName(date);
    }
    return stored;
}

QString RecordListModel::amountShown(const PackedRecord& row, int column) const {
    if (row.flags & kAmountsAsText) {
        const QStringList texts = m_amountTexts.value(row.id);
        const QString& t = texts.value(column == IncomeColumn ? 0 : 1);
        if (!t.isNull()) {
            return t;
        }
    }
    return listAmountText(column == IncomeColumn ? row.income : row.expense);
}

QString RecordListModel::text(int rowIndex, int column) const {
    if (rowIndex < 0 || rowIndex >= rowCount()) {
        return QString();
    }
    const PackedRecord& row = m_rows[static_cast<size_t>(rowIndex)];
    switch (column) {
        case IdColumn:
            return QString::number(row.id);
        case NumberColumn:
            return QString::number(row.number);
        case TimeColumn:
            return shownTime(row);
        case CategoryColumn:
            return stringAt(row.category);
        case IncomeColumn:
        case ExpenseColumn:
            return amountShown(row, column);
        case AccountColumn:
            return stringAt(row.account);
        case HandlerColumn:
            return stringAt(row.handler);
        case RemarkColumn:
            return remarkOf(row);
        case BalanceColumn:
            return m_balanceShown ? listAmountText(amountValue(rowIndex, IncomeColumn) -
                                                   amountValue(rowIndex, ExpenseColumn))
                                  : QString();
        default:
            return QString();
    }
}

qint64 RecordListModel::recordId(int row) const {
    return row >= 0 && row < rowCount() ? m_rows[static_cast<size_t>(row)].id : 0;
}

double RecordListModel::amountValue(int row, int column) const {
    if (row < 0 || row >= rowCount() || (column != IncomeColumn && column != ExpenseColumn)) {
        return 0.0;
    }
    return ::amountValue(amountShown(m_rows[static_cast<size_t>(row)], column));
}

bool RecordListModel::amountIsZero(int rowIndex, int column) const {
    if (rowIndex < 0 || rowIndex >= rowCount() ||
        (column != IncomeColumn && column != ExpenseColumn)) {
        return true;
    }
    const PackedRecord& row = m_rows[static_cast<size_t>(rowIndex)];
    if (row.flags & kAmountsAsText) {
        return isZeroAmount(amountValue(rowIndex, column));
    }
    // The stored number answers directly, except just above the threshold, where the shown
    // text (13 significant digits) rounds down onto it and so reads back as zero.
    const double value = column == IncomeColumn ? row.income : row.expense;
    const double magnitude = std::fabs(value);
    if (magnitude > kZeroThreshold && magnitude <= kZeroThresholdRounded) {
        return isZeroAmount(::amountValue(amountText(value)));
    }
    return isZeroAmount(value);
}

QDate RecordListModel::shownDate(int rowIndex) const {
    if (rowIndex < 0 || rowIndex >= rowCount()) {
        return QDate();
    }
    const PackedRecord& row = m_rows[static_cast<size_t>(rowIndex)];
    if (!(row.flags & (PackedRecord::TimeIsText | kTimeShownAsIs))) {
        // Every time display mode starts with the stored "YYYY-MM-DD" before the blank.
        return packedDate(row.time);
    }
    return readDate(beforeFirstBlank(text(rowIndex, TimeColumn)));
}

QStringList RecordListModel::rowTexts(int row) const {
    QStringList texts;
    for (int c = TimeColumn; c <= RemarkColumn; ++c) {
        texts << text(row, c);
    }
    return texts;
}

bool RecordListModel::setRowTexts(int rowIndex, const QStringList& texts) {
    if (rowIndex < 0 || rowIndex >= rowCount() || texts.size() < 7) {
        return false;
    }
    PackedRecord& row = m_rows[static_cast<size_t>(rowIndex)];
    // Time and remark move to the model's own text buffer together: a row's texts always
    // live in one buffer.
    row.textChunk = ownTextChunk();
    const QString& time = texts.at(0);
    row.time = (static_cast<qint64>(appendText(time)) << 32) | time.size();
    row.flags |= PackedRecord::TimeIsText | kTimeShownAsIs;
    row.category = intern(texts.at(1));
    row.income = ::amountValue(texts.at(2));
    row.expense = ::amountValue(texts.at(3));
    // Amount texts that the number would not give back unchanged are kept as given.
    QStringList amountTexts{QString(), QString()};
    if (listAmountText(row.income) != texts.at(2)) {
        amountTexts[0] = texts.at(2);
    }
    if (listAmountText(row.expense) != texts.at(3)) {
        amountTexts[1] = texts.at(3);
    }
    if (!amountTexts[0].isNull() || !amountTexts[1].isNull()) {
        row.flags |= kAmountsAsText;
        m_amountTexts.insert(row.id, amountTexts);
    } else {
        row.flags &= static_cast<quint8>(~kAmountsAsText);
        m_amountTexts.remove(row.id);
    }
    row.account = intern(texts.at(4));
    row.handler = intern(texts.at(5));
    const QString& remark = texts.at(6);
    row.remarkOffset = appendText(remark);
    row.remarkLength = static_cast<quint32>(remark.size());
    emit dataChanged(index(rowIndex, 0), index(rowIndex, columnCount() - 1));
    return true;
}

int RecordListModel::rowForId(qint64 id) const {
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].id == id) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void RecordListModel::eraseRows(int first, int count) {
    beginRemoveRows(QModelIndex(), first, first + count - 1);
    for (int r = first; r < first + count; ++r) {
        const PackedRecord& row = m_rows[static_cast<size_t>(r)];
        if (row.flags & kAmountsAsText) {
            m_amountTexts.remove(row.id);
        }
    }
    m_rows.erase(static_cast<size_t>(first), static_cast<size_t>(count));
    endRemoveRows();
}

bool RecordListModel::removeRowAt(int row) {
    if (row < 0 || row >= rowCount()) {
        return false;
    }
    eraseRows(row, 1);
    return true;
}

int RecordListModel::removeRowsById(const QList<qint64>& ids) {
    const QSet<qint64> wanted(ids.begin(), ids.end());
    QVector<int> rows;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (wanted.contains(m_rows[i].id)) {
            rows.append(static_cast<int>(i));
        }
    }
    // From the bottom up, one contiguous run at a time, so the positions still to be removed
    // do not move.
    int end = static_cast<int>(rows.size());
    while (end > 0) {
        int start = end - 1;
        while (start > 0 && rows[start - 1] == rows[start] - 1) {
            --start;
        }
        eraseRows(rows[start], end - start);
        end = start;
    }
    return static_cast<int>(rows.size());
}

RowStyle RecordListModel::rowStyleAt(int number) const {
    return number >= 1 && number <= m_styles.size() ? m_styles[number - 1] : RowStyle{};
}

int RecordListModel::addRowStyle(const RowStyle& style) {
    if (!m_styles.isEmpty() && m_styles.last() == style) {
        return static_cast<int>(m_styles.size());
    }
    if (m_styles.size() >= 0xFFFF) {
        // Style numbers are 16 bits: the table keeps its first entry (the default style) and
        // the new highlight style becomes the second.
        m_styles.resize(1);
    }
    m_styles.append(style);
    if (!m_rows.empty()) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {RowForegroundRole, RowBackgroundRole});
    }
    return static_cast<int>(m_styles.size());
}

int RecordListModel::rowStyle(int row) const {
    return row >= 0 && row < rowCount() ? m_rows[static_cast<size_t>(row)].style : 0;
}

void RecordListModel::setRowStyle(int row, int number) {
    if (row < 0 || row >= rowCount()) {
        return;
    }
    m_rows[static_cast<size_t>(row)].style = static_cast<quint16>(number);
    emit dataChanged(index(row, 0), index(row, columnCount() - 1),
                     {RowStyleRole, RowForegroundRole, RowBackgroundRole});
}

void RecordListModel::setAllRowStyles(int number) {
    for (size_t i = 0; i < m_rows.size(); ++i) {
        m_rows[i].style = static_cast<quint16>(number);
    }
    if (!m_rows.empty()) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {RowStyleRole, RowForegroundRole, RowBackgroundRole});
    }
}

void RecordListModel::setRowStyles(const QVector<int>& rows, int number) {
    int low = rowCount();
    int high = -1;
    for (int r : rows) {
        if (r >= 0 && r < rowCount()) {
            m_rows[static_cast<size_t>(r)].style = static_cast<quint16>(number);
            low = std::min(low, r);
            high = std::max(high, r);
        }
    }
    if (high >= low) {
        emit dataChanged(index(low, 0), index(high, columnCount() - 1),
                         {RowStyleRole, RowForegroundRole, RowBackgroundRole});
    }
}
