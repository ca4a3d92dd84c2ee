/*
 * Serves the rows of a PackedRecordStore to Qt views as a table, building cell texts on request
 * from packed numbers, a shared string table and the chunks' text buffers. A load runs
 * beginLoad(), appendBatch() for the batches, then endLoad(). Shown rows map straight to store
 * positions until the first sort or deletion creates m_order; from then on m_order decides which
 * rows are shown and where, and a deleted row merely loses its entry there. Edits are kept in
 * m_edited under the record's id and take precedence over the stored time, remark and amounts. Row
 * colours are numbers into m_styles, which a new load leaves alone.
 */
#include "core/recordlist/RecordListModel.h"

#include <QDate>
#include <QSet>

#include <malloc.h>

#include <algorithm>
#include <cmath>

#include "core/settings/SettingColour.h"
#include "core/text/TextFormats.h"

namespace {

// The packed time is the decimal number YYYYMMDDHHMMSS, so dividing cuts off the tail and % 100
// isolates a pair of digits: 20240501083000 gives 2024, then 202405 % 100 = 5, then 20240501 % 100
// = 1.
QDate packedDate(qint64 packed) {
    return QDate(static_cast<int>(packed / 10000000000LL),
                 static_cast<int>(packed / 100000000 % 100),
                 static_cast<int>(packed / 1000000 % 100));
}

// A text without a blank is returned whole, so a bare date passes through unchanged and cutting an
// already cut text does no harm.
QString beforeFirstBlank(const QString& text) {
    const int blank = text.indexOf(QLatin1Char(' '));
    return blank < 0 ? text : text.left(blank);
}

// The date of a time text that is not of the stored pattern: other programs write dates in
// forms of their own ("2024/5/1 8:30", "2024-5-1"); the common ones are read too.
QDate readDate(const QString& text) {
    const QString date = beforeFirstBlank(text);
    // The patterns are tried on the part before the blank only, so "2024/5/1 8:30" is matched as
    // "2024/5/1" by the third one.
    for (const QString& format : {QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyy-M-d"),
                                  QStringLiteral("yyyy/M/d"), QStringLiteral("yyyy.M.d")}) {
        const QDate read = QDate::fromString(date, format);
        if (read.isValid()) {
            return read;
        }
    }
    // The last attempt gets the whole text, not just the part before the blank, and its result may
    // be an invalid date, which callers have to expect.
    return parseDateTimeText(text).date();
}

// Stored amounts just above the zero threshold whose shown text (13 significant digits)
// reads back as exactly the threshold.
constexpr double kZeroThreshold = 0.0000001;
// With 13 significant digits, a value rounds down to the threshold when it exceeds it by less than
// about 5e-13 of its size. The factor 1 + 1e-12 covers that band with some room; the extra width
// costs only a slower check in amountIsZero(), not a wrong answer.
constexpr double kZeroThresholdRounded = kZeroThreshold * (1.0 + 1e-12);

QString fromView(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// Nothing is copied: the view points into the QString and holds only as long as that string lives
// unchanged. appendRecord() uses such views within a single call for this reason.
std::u16string_view viewOf(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size())};
}

}  // namespace

RecordListModel::RecordListModel(QObject* parent) : QAbstractTableModel(parent) {
    // The string table must have its two reserved entries before the first row is appended, even
    // when no load has run.
    resetTables();
    m_titles =
        QStringList{QStringLiteral("id"),       QStringLiteral("序号"),   QStringLiteral("时间"),
                    QStringLiteral("类别"),     QStringLiteral("收入"),   QStringLiteral("支出"),
                    QStringLiteral("收支账户"), QStringLiteral("经手人"), QStringLiteral("备注")};
}

int RecordListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) {
        return 0;
    }
    // Deleted rows remain in m_rows, so once an order exists its length, not the store's, is the
    // number of rows shown.
    return static_cast<int>(m_ordered ? m_order.size() : m_rows.size());
}

int RecordListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : (m_balanceShown ? 10 : 9);
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount() ||
        index.column() >= columnCount()) {
        return {};
    }
    const PackedRecord& row = rowAt(index.row());
    switch (role) {
        case Qt::DisplayRole:
            return text(index.row(), index.column());
        case Qt::TextAlignmentRole:
            return headerData(index.column(), Qt::Horizontal, role);
        case RowStyleRole:
            return row.style();
        case RowForegroundRole:
        case RowBackgroundRole: {
            // Style numbers start at 1, and 0 means none. A number beyond the table can also
            // occur, because addRowStyle() may shorten the table while rows still carry old
            // numbers; such a row is simply left uncoloured.
            if (row.style() < 1 || row.style() > m_styles.size()) {
                return {};
            }
            const RowStyle& style = m_styles[row.style() - 1];
            const int colour = role == RowForegroundRole ? style.foreground : style.background;
            // A negative colour in a style means that this side is not set, so the view falls back
            // to its own colour.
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

QString RecordListModel::columnTitle(int column) const {
    return headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

QVariant RecordListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    if (role == Qt::DisplayRole) {
        // The titles set from outside may cover only the nine fixed columns; the optional balance
        // column then takes its own title here instead of reading past the end of the list.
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
    // An empty table has no last row to name in the signal, so it is skipped.
    if (rowCount() > 0) {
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
        // The flag changes between the begin and end calls because columnCount() depends on it,
        // and Qt expects the count to change exactly there.
        m_balanceShown = true;
        endInsertColumns();
    } else {
        beginRemoveColumns(QModelIndex(), BalanceColumn, BalanceColumn);
        m_balanceShown = false;
        endRemoveColumns();
    }
}

void RecordListModel::resetTables() {
    m_rows.clear();
    // Swapping with an empty vector releases the memory at once; clear() would keep the capacity
    // of the old list's order.
    std::vector<quint32>().swap(m_order);
    m_ordered = false;
    m_removed.clear();
    m_strings.clear();
    m_strings.append(QString());  // kEmptyString
    m_strings.append(QString());  // kNullString
    m_stringBlobs.assign(2, false);
    m_stringNumbers.clear();
    // Only the empty entry can be looked up. QString treats null and empty as equal in a hash, so
    // the null entry cannot have a key of its own, and callers that care must choose kNullString
    // themselves, as appendRecord() does.
    m_stringNumbers.insert(QString(), kEmptyString);
    m_edited.clear();
    m_oddAmounts.clear();
}

void RecordListModel::beginLoad(bool defaultOrder) {
    beginResetModel();
    resetTables();
    // The chunk size can only be set on an empty store, so this has to follow resetTables().
    m_rows.setChunkRows(PackedRecordStore::kDefaultChunkRows);
    m_defaultOrder = defaultOrder;
    // The reset ends while the table is still empty; the rows of the load then arrive as ordinary
    // insertions, and views can show them batch by batch.
    endResetModel();
    // The list that went was freed here; heap memory it leaves free goes back to the system
    // before the new rows come.
    malloc_trim(0);
}

void RecordListModel::appendStrings(const QStringList& strings, const std::vector<bool>& blobs) {
    for (qsizetype i = 0; i < strings.size(); ++i) {
        // The flags may be fewer than the strings; a string without a flag counts as text.
        const bool blob = static_cast<size_t>(i) < blobs.size() && blobs[static_cast<size_t>(i)];
        const auto number = static_cast<quint32>(m_strings.size());
        m_strings.append(strings.at(i));
        m_stringBlobs.push_back(blob);
        // A blob takes a number like any other entry but is not entered for lookup, so intern()
        // can't hand its number to a text that happens to look the same.
        if (!blob) {
            m_stringNumbers.insert(strings.at(i), number);
        }
    }
}

// Strings are taken over before the rows are announced, since a view may ask for cell texts as
// soon as the insertion ends. Adopted rows get no entry in m_order, so batches must come while no
// order exists, which is the state beginLoad() leaves.
void RecordListModel::appendBatch(LoadedRowBatch&& batch) {
    // The loader numbers strings as this model does, so the rows are taken as they are.
    appendStrings(batch.newStrings, batch.newStringBlobs);
    for (const OddAmount& odd : batch.oddAmounts) {
        OddAmounts& amounts = m_oddAmounts[odd.id];
        (odd.income ? amounts.incomeClass : amounts.expenseClass) = odd.valueClass;
        (odd.income ? amounts.income : amounts.expense) = odd.text;
    }
    const size_t rows = batch.rowCount();
    // A batch may bring strings without rows. Its strings are already taken, which keeps the
    // numbering in step with the loader, but Qt must not be told of an empty insertion.
    if (rows == 0) {
        return;
    }
    const int first = rowCount();
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(rows) - 1);
    for (auto& chunk : batch.chunks) {
        m_rows.adopt(std::move(chunk));
    }
    endInsertRows();
}

void RecordListModel::endLoad() {
    malloc_trim(0);
}

void RecordListModel::clear() {
    beginLoad();
    endLoad();
}

void RecordListModel::appendRecord(qint64 id, const QString& addtime, const QString& category,
                                   double income, double expense, const QString& account,
                                   const QString& handler, const QString& remark) {
    using ValueClass = Statement::ValueClass;
    PackedRecord row;
    row.id = id;
    const qint64 packed = packTimeText(addtime);
    row.setTimeClass(addtime.isNull() ? ValueClass::Null : ValueClass::Text);
    if (packed >= 0) {
        row.setPackedTime(packed);
    } else if (!addtime.isNull()) {
        // Zero is a placeholder that marks the time as kept in text form; the chunk sets the real
        // length when it stores the row.
        row.setOddTimeLength(0);
    }
    row.income = income;
    row.expense = expense;
    row.setIncomeKind(PackedRecord::AmountKind::Number);
    row.setExpenseKind(PackedRecord::AmountKind::Number);
    const auto stringNumber = [this](const QString& text) {
        // The null check has to come first, because intern() would find the empty entry for a null
        // text and the difference would be lost.
        return text.isNull() ? kNullString : intern(text);
    };
    row.category = stringNumber(category);
    row.account = stringNumber(account);
    row.handler = stringNumber(handler);
    row.setRemarkClass(remark.isNull() ? ValueClass::Null : ValueClass::Text);
    // Rows appended one by one are in no known order.
    m_defaultOrder = false;
    const int at = rowCount();
    beginInsertRows(QModelIndex(), at, at);
    if (m_ordered) {
        // The store's size before push_back() is the position the new row is about to get, so this
        // must run before the row is stored.
        m_order.push_back(static_cast<quint32>(m_rows.size()));
    }
    m_rows.push_back(row, viewOf(addtime), viewOf(remark));
    endInsertRows();
}

// Orders the shown rows without moving any stored row: only m_order is rebuilt. The id and balance
// columns are refused. Views see a model reset, so their selection and persistent indexes are
// lost.
bool RecordListModel::sortRows(int column, bool ascending) {
    if (column < NumberColumn || column > RemarkColumn) {
        return false;
    }
    beginResetModel();
    // The rows shown, as marks: the old order goes before the new one is made, so the two are
    // never held together.
    std::vector<bool> shown;
    // Without an order every stored row is shown, and the marks stay empty. With one, only its
    // entries are marked: for five stored rows and the order 3, 0, 2, positions 1 and 4 stay
    // unmarked, so deleted rows don't come back with the sort.
    if (m_ordered) {
        shown.assign(m_rows.size(), false);
        for (quint32 position : m_order) {
            shown[position] = true;
        }
        std::vector<quint32>().swap(m_order);
    }
    // After an earlier sort or deletion, m_ordered is still true here while m_order is empty, so
    // rowCount() is 0 during this call. The sorting must therefore read rows by store position,
    // not by shown row.
    m_order = RecordRowOrder::sorted(*this, column, ascending, shown);
    m_ordered = true;
    // With the gaps forgotten, the running numbers start again from 1 without holes in the new
    // order.
    m_removed.clear();
    endResetModel();
    return true;
}

// Returns the number of a text, adding it on first use. Entries are not dropped before the next
// resetTables(), so numbers held by rows stay valid even when no row uses the text any longer.
quint32 RecordListModel::intern(const QString& text) {
    const auto found = m_stringNumbers.constFind(text);
    if (found != m_stringNumbers.constEnd()) {
        return found.value();
    }
    const auto number = static_cast<quint32>(m_strings.size());
    m_strings.append(text);
    m_stringBlobs.push_back(false);
    m_stringNumbers.insert(text, number);
    return number;
}

QString RecordListModel::stringAt(quint32 number) const {
    return number < static_cast<quint32>(m_strings.size()) ? m_strings[number] : QString();
}

// Takes a store position, not a shown row. An edited row's remark comes from m_edited because the
// chunk's text buffer still holds the old one.
QString RecordListModel::remarkOf(size_t position) const {
    const PackedRecord& row = m_rows[position];
    if (row.edited()) {
        return m_edited.value(row.id).remark;
    }
    return fromView(m_rows.remark(position));
}

QString RecordListModel::timeTextOf(size_t position) const {
    const PackedRecord& row = m_rows[position];
    if (row.edited()) {
        return m_edited.value(row.id).time;
    }
    // A null time must be told apart before the packed test: it is not marked as odd, yet it has
    // no packed value to unpack.
    if (row.timeClass() == Statement::ValueClass::Null) {
        return QString();
    }
    if (!row.oddTime()) {
        return unpackTime(row.timeValue());
    }
    return fromView(m_rows.timeText(position));
}

QString RecordListModel::shownTime(size_t position) const {
    const PackedRecord& row = m_rows[position];
    const QString stored = timeTextOf(position);
    if (row.edited()) {
        // The edit window's time text is shown as it was given, whatever the mode.
        return stored;
    }
    if (m_timeMode == QLatin1String("c")) {
        return beforeFirstBlank(stored);
    }
    if (m_timeMode == QLatin1String("b")) {
        // A packed time yields its date by arithmetic; only times kept as text need the slower
        // pattern matching.
        const bool packed = row.timeClass() == Statement::ValueClass::Text && !row.oddTime();
        const QDate date = packed ? packedDate(row.timeValue()) : readDate(stored);
        return beforeFirstBlank(stored) + QLatin1Char(' ') + weekdayName(date);
    }
    return stored;
}

QString RecordListModel::amountShown(size_t position, int column) const {
    const PackedRecord& row = m_rows[position];
    if (row.edited()) {
        const EditedTexts edited = m_edited.value(row.id);
        const QString& t = column == IncomeColumn ? edited.income : edited.expense;
        // Null means that no text was kept because the number formats back to the same one. An
        // empty text that was kept is different and is shown as empty.
        if (!t.isNull()) {
            return t;
        }
    }
    return listAmountText(column == IncomeColumn ? row.income : row.expense);
}

// Gives the running number of a shown row, leaving the gaps of deleted rows open. m_removed holds
// the zero-based places of those rows in ascending order. With places 1 and 2 removed, row 1
// searches places 1 to 3: up to place 2 only one is kept, so the answer is place 3, number 4.
quint32 RecordListModel::numberOf(int row) const {
    if (m_removed.empty()) {
        return static_cast<quint32>(row) + 1;
    }
    // The smallest place p whose count of kept places up to it is row + 1.
    const auto keptUpTo = [this](quint32 place) {
        const auto removed =
            std::upper_bound(m_removed.begin(), m_removed.end(), place) - m_removed.begin();
        return static_cast<qint64>(place) + 1 - removed;
    };
    // The place can't lie before the row itself, nor further on than all removed places together
    // would push it, which bounds the search.
    auto low = static_cast<quint32>(row);
    auto high = static_cast<quint32>(row + m_removed.size());
    while (low < high) {
        const quint32 middle = low + (high - low) / 2;
        if (keptUpTo(middle) >= row + 1) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return low + 1;
}

QString RecordListModel::text(int rowIndex, int column) const {
    if (rowIndex < 0 || rowIndex >= rowCount()) {
        return QString();
    }
    const size_t position = at(rowIndex);
    const PackedRecord& row = m_rows[position];
    switch (column) {
        case IdColumn:
            return QString::number(row.id);
        case NumberColumn:
            return QString::number(numberOf(rowIndex));
        case TimeColumn:
            return shownTime(position);
        case CategoryColumn:
            return stringAt(row.category);
        case IncomeColumn:
        case ExpenseColumn:
            return amountShown(position, column);
        case AccountColumn:
            return stringAt(row.account);
        case HandlerColumn:
            return stringAt(row.handler);
        case RemarkColumn:
            return remarkOf(position);
        case BalanceColumn:
            // The balance is taken from the amounts as shown, so it agrees with the two cells
            // beside it, edited texts included.
            return m_balanceShown ? listAmountText(amountValue(rowIndex, IncomeColumn) -
                                                   amountValue(rowIndex, ExpenseColumn))
                                  : QString();
        default:
            return QString();
    }
}

qint64 RecordListModel::recordId(int row) const {
    return row >= 0 && row < rowCount() ? rowAt(row).id : 0;
}

double RecordListModel::amountValue(int row, int column) const {
    if (row < 0 || row >= rowCount() || (column != IncomeColumn && column != ExpenseColumn)) {
        return 0.0;
    }
    // Reads the number back from the shown text, so sums follow the rounding the user sees. The
    // leading :: selects the free function; without it the name would mean this method.
    return ::amountValue(amountShown(at(row), column));
}

bool RecordListModel::amountIsZero(int rowIndex, int column) const {
    if (rowIndex < 0 || rowIndex >= rowCount() ||
        (column != IncomeColumn && column != ExpenseColumn)) {
        return true;
    }
    fetchAhead(rowIndex);
    const PackedRecord& row = rowAt(rowIndex);
    if (row.edited()) {
        // An edited row may show a kept text, so its amount has to go through that text rather
        // than the stored number.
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
    fetchAhead(rowIndex);
    const PackedRecord& row = rowAt(rowIndex);
    if (!row.edited() && row.timeClass() == Statement::ValueClass::Text && !row.oddTime()) {
        // Every time display mode starts with the stored "YYYY-MM-DD" before the blank.
        return packedDate(row.timeValue());
    }
    return readDate(beforeFirstBlank(text(rowIndex, TimeColumn)));
}

// Gives the day as the number YYYYMMDD, or -1 for a bad row or an unreadable date. A packed time
// only loses its last six digits, 20240501083000 becoming 20240501, so no text is built for it.
qint64 RecordListModel::shownDayKey(int rowIndex) const {
    if (rowIndex < 0 || rowIndex >= rowCount()) {
        return -1;
    }
    fetchAhead(rowIndex);
    const PackedRecord& row = rowAt(rowIndex);
    if (!row.edited() && row.timeClass() == Statement::ValueClass::Text && !row.oddTime()) {
        const qint64 day = row.timeValue() / 1000000;
        // Digits can be packed and still name no calendar day; 20240230 gives -1, the same result
        // as an invalid date on the slower path below.
        const bool valid =
            QDate::isValid(static_cast<int>(day / 10000), static_cast<int>(day / 100 % 100),
                           static_cast<int>(day % 100));
        return valid ? day : -1;
    }
    const QDate date = shownDate(rowIndex);
    return date.isValid() ? qint64{date.year()} * 10000 + date.month() * 100 + date.day() : -1;
}

// Returns seven texts, time to remark, in the order setRowTexts() expects. The time is in the
// current display mode, so it may lack the clock part.
QStringList RecordListModel::rowTexts(int row) const {
    QStringList texts;
    for (int c = TimeColumn; c <= RemarkColumn; ++c) {
        texts << text(row, c);
    }
    return texts;
}

// Takes the texts of rowTexts() in the same order and changes the row where it stands: neither its
// place in the order nor its running number is adjusted. A later edit replaces the whole m_edited
// entry of the record.
bool RecordListModel::setRowTexts(int rowIndex, const QStringList& texts) {
    if (rowIndex < 0 || rowIndex >= rowCount() || texts.size() < 7) {
        return false;
    }
    PackedRecord& row = rowAt(rowIndex);
    EditedTexts edited;
    edited.time = texts.at(0);
    edited.remark = texts.at(6);
    row.category = intern(texts.at(1));
    row.income = ::amountValue(texts.at(2));
    row.expense = ::amountValue(texts.at(3));
    // Amount texts that the number would not give back unchanged are kept as given.
    if (listAmountText(row.income) != texts.at(2)) {
        edited.income = texts.at(2);
    }
    if (listAmountText(row.expense) != texts.at(3)) {
        edited.expense = texts.at(3);
    }
    row.account = intern(texts.at(4));
    row.handler = intern(texts.at(5));
    row.setEdited(true);
    m_edited.insert(row.id, edited);
    // The whole row is reported, since the balance cell changes along with the amounts.
    emit dataChanged(index(rowIndex, 0), index(rowIndex, columnCount() - 1));
    return true;
}

// Searches the shown rows one by one, so the cost grows with the list, and a deleted record is not
// found although its row is still stored.
int RecordListModel::rowForId(qint64 id) const {
    const int count = rowCount();
    for (int r = 0; r < count; ++r) {
        if (rowAt(r).id == id) {
            return r;
        }
    }
    return -1;
}

// Takes one contiguous run of shown rows off the list; callers make sure that the run is in range
// and not empty. The stored rows stay where they are until the next load.
void RecordListModel::eraseRows(int first, int count) {
    beginRemoveRows(QModelIndex(), first, first + count - 1);
    // A list still in store order needs an explicit order, 0, 1, 2 and so on, before entries can
    // be taken out of it. Its length equals the store's, so the row count doesn't change at this
    // point.
    if (!m_ordered) {
        m_order.resize(m_rows.size());
        for (size_t i = 0; i < m_order.size(); ++i) {
            m_order[i] = static_cast<quint32>(i);
        }
        m_ordered = true;
    }
    // The places the removed rows were numbered with, so the others keep their numbers.
    std::vector<quint32> places;
    places.reserve(static_cast<size_t>(count));
    for (int r = first; r < first + count; ++r) {
        // numberOf() depends on both m_removed and the row positions, so all places are collected
        // before either changes. Removing rows 1 and 2 of five records places 1 and 2, and the
        // rest keep the numbers 1, 4 and 5.
        places.push_back(numberOf(r) - 1);
        const PackedRecord& row = rowAt(r);
        if (row.edited()) {
            m_edited.remove(row.id);
        }
    }
    std::vector<quint32> merged;
    merged.reserve(m_removed.size() + places.size());
    // Both inputs are ascending, and the result must be too: numberOf() runs a binary search over
    // it.
    std::merge(m_removed.begin(), m_removed.end(), places.begin(), places.end(),
               std::back_inserter(merged));
    m_removed = std::move(merged);
    m_order.erase(m_order.begin() + first, m_order.begin() + first + count);
    endRemoveRows();
}

bool RecordListModel::removeRowAt(int row) {
    if (row < 0 || row >= rowCount()) {
        return false;
    }
    eraseRows(row, 1);
    return true;
}

// Ids that are not in the list are ignored, and the return value counts the rows really taken off.
int RecordListModel::removeRowsById(const QList<qint64>& ids) {
    const QSet<qint64> wanted(ids.begin(), ids.end());
    QVector<int> rows;
    const int count = rowCount();
    for (int r = 0; r < count; ++r) {
        if (wanted.contains(rowAt(r).id)) {
            rows.append(r);
        }
    }
    // From the bottom up, one contiguous run at a time, so the positions still to be removed
    // do not move.
    int end = static_cast<int>(rows.size());
    // For the rows 2, 3 and 7 this erases row 7 first and then 2 and 3 in one step, so views get
    // two removals instead of three.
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
    // Only the last style is compared, which is enough to stop the table from growing when the
    // same highlight is set again and again.
    if (!m_styles.isEmpty() && m_styles.last() == style) {
        return static_cast<int>(m_styles.size());
    }
    // A row can store style numbers only up to a limit, so a full table is cut back instead of
    // growing past it. Rows still holding number 2 take on the new style at once, which is why the
    // colours of all rows are reported below.
    if (m_styles.size() >= PackedRecord::kStyleLimit) {
        // The table keeps its first entry (the default style) and the new highlight style
        // becomes the second.
        m_styles.resize(1);
    }
    m_styles.append(style);
    if (rowCount() > 0) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {RowForegroundRole, RowBackgroundRole});
    }
    return static_cast<int>(m_styles.size());
}

int RecordListModel::rowStyle(int row) const {
    return row >= 0 && row < rowCount() ? rowAt(row).style() : 0;
}

void RecordListModel::setRowStyle(int row, int number) {
    if (row < 0 || row >= rowCount()) {
        return;
    }
    rowAt(row).setStyle(number);
    emit dataChanged(index(row, 0), index(row, columnCount() - 1),
                     {RowStyleRole, RowForegroundRole, RowBackgroundRole});
}

void RecordListModel::setAllRowStyles(int number) {
    // Walks the store rather than the order, so deleted rows are styled as well; they are not
    // shown, and the pass stays sequential.
    for (size_t i = 0; i < m_rows.size(); ++i) {
        m_rows[i].setStyle(number);
    }
    if (rowCount() > 0) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {RowStyleRole, RowForegroundRole, RowBackgroundRole});
    }
}

void RecordListModel::setRowStyles(const QVector<int>& rows, int number) {
    // The starting values form an empty range, so when no given row is valid, high stays below low
    // and no signal is sent.
    int low = rowCount();
    int high = -1;
    for (int r : rows) {
        if (r >= 0 && r < rowCount()) {
            fetchAhead(r);
            rowAt(r).setStyle(number);
            low = std::min(low, r);
            high = std::max(high, r);
        }
    }
    if (high >= low) {
        // One signal spans from the lowest to the highest changed row: for rows 3 and 9 it also
        // covers the untouched ones between, which is cheaper than a signal per row.
        emit dataChanged(index(low, 0), index(high, columnCount() - 1),
                         {RowStyleRole, RowForegroundRole, RowBackgroundRole});
    }
}
