#pragma once

#include <QAbstractTableModel>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <vector>

#include <QtGlobal>

#include "core/common/TextTable.h"
#include "core/recordlist/LoadedRowBatch.h"
#include "core/recordlist/PackedRecordStore.h"
#include "core/recordlist/RecordRowOrder.h"

// A colour pair of the row style table. Colours are 0x00BBGGRR as set.ini holds them; -1 means
// no colour was chosen (the view's own colour is used).
struct RowStyle {
    int foreground = -1;
    int background = -1;
    bool operator==(const RowStyle&) const = default;
};

// The record list of the main window: column 0 the hidden record id, 1 the running number,
// 2 the time (by the time display mode), 3 category, 4 income, 5 expense (amount texts),
// 6 money account, 7 handler, 8 remark, and while shown a 10th column "结余" (income minus
// expense of that record). Rows are kept compactly (see PackedRecord) so that a million records
// fit in memory; data() makes the texts. The rows stay where the load put them; a sort in memory
// and deletions change only the order in which they are shown.
//
// Row colours: every row carries a style number; a number from 1 to rowStyleCount() selects
// that style. QtCore has no colour types, so the model gives the colours through
// RowForegroundRole / RowBackgroundRole as 0xFFRRGGBB (SettingColour::toRgb; QColor::fromRgb
// takes it as it is), or nothing when the style or colour is absent; the window turns them into
// brushes.
class RecordListModel : public QAbstractTableModel, public TextTable {
    Q_OBJECT
public:
    enum Column {
        IdColumn = 0,
        NumberColumn,
        TimeColumn,
        CategoryColumn,
        IncomeColumn,
        ExpenseColumn,
        AccountColumn,
        HandlerColumn,
        RemarkColumn,
        BalanceColumn  // only while the balance column is shown
    };
    enum Role {
        RowStyleRole = Qt::UserRole + 1,  // int: the row's style number
        RowForegroundRole,                // uint 0xFFRRGGBB or invalid
        RowBackgroundRole,                // uint 0xFFRRGGBB or invalid
        RecordIdRole                      // qint64
    };

    explicit RecordListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The shown texts, as data() and headerData() give them.
    int textColumnCount() const override { return columnCount(); }
    QString columnTitle(int column) const override;
    int textRowCount() const override { return rowCount(); }
    QString cellText(int row, int column) const override { return text(row, column); }

    // Titles of columns 0..8 (the balance column's title is "结余").
    void setColumnTitles(const QStringList& titles);
    QStringList columnTitles() const;

    // Time display mode: "a" the stored text, "b" date + blank + weekday name, "c" the date
    // only; anything else the stored text. Applies to every row from now on.
    void setTimeMode(const QString& mode);
    QString timeMode() const { return m_timeMode; }

    // The 10th column "结余".
    void setBalanceColumnShown(bool shown);
    bool balanceColumnShown() const { return m_balanceShown; }

    // Starts a new load: every row and the string tables are dropped. defaultOrder: the load's
    // rows come in the list's default order (time descending, then id descending).
    void beginLoad(bool defaultOrder = false);
    // Row capacity of the chunks of the current load (the loader's batches); only right after
    // beginLoad().
    void setChunkRows(size_t rows) { m_rows.setChunkRows(rows); }
    size_t chunkRows() const { return m_rows.chunkRows(); }
    // Appends the rows of one batch of the current load.
    void appendBatch(LoadedRowBatch&& batch);
    // The load has ended: memory freed on the way is given back to the system.
    void endLoad();
    // Removes every row (same as beginLoad followed by endLoad).
    void clear();

    // Appends one record from its field values (small lists and tests). The running number is
    // the new row count. A null QString is stored as NULL.
    void appendRecord(qint64 id, const QString& addtime, const QString& category, double income,
                      double expense, const QString& account, const QString& handler,
                      const QString& remark);

    // Shows the rows in the order of a list column (1..8), as the list's query would give it
    // (see RecordRowOrder): running numbers start again from 1; the colours are the caller's
    // to redo. Returns false (nothing changes) for another column.
    bool sortRows(int column, bool ascending);

    // The text a cell shows (DisplayRole of data()).
    QString text(int row, int column) const;
    qint64 recordId(int row) const;
    // Column 4 or 5 read back from its text as a number (0 when not a number).
    double amountValue(int row, int column) const;
    // Whether column 4 or 5 reads back as zero (magnitude at most 0.0000001). Same answer as
    // isZeroAmount(amountValue(row, column)) without making the text.
    bool amountIsZero(int row, int column) const;
    // The text of column 2 before its first blank read as a date (invalid when it is none).
    // Made without the text for records whose time has the stored pattern.
    QDate shownDate(int row) const;
    // shownDate() as one number, for comparing the days of many rows: YYYYMMDD of a valid date,
    // -1 for an invalid one. Equal exactly when the shown dates are equal; made without a QDate
    // for records whose time has the stored pattern.
    qint64 shownDayKey(int row) const;
    // Texts of columns 2..8 as shown: time, category, income, expense, account, handler, remark.
    QStringList rowTexts(int row) const;
    // Rewrites columns 2..8 of a row in place (the edit window). The row then shows the given
    // time text as it is, whatever the time display mode, until the next load.
    bool setRowTexts(int row, const QStringList& texts);
    // The row holding a record id, or -1.
    int rowForId(qint64 id) const;
    bool removeRowAt(int row);
    // Removes the rows of these record ids; returns how many rows went. The other rows keep
    // their running numbers.
    int removeRowsById(const QList<qint64>& ids);

    // The row style table, numbered from 1; at most PackedRecord::kStyleLimit styles.
    int rowStyleCount() const { return static_cast<int>(m_styles.size()); }
    RowStyle rowStyleAt(int number) const;  // number 1..rowStyleCount()
    // Appends a style and returns its number. When the last style is equal, it is reused, so the
    // table does not grow with every load; a full table keeps only its first style.
    int addRowStyle(const RowStyle& style);
    int rowStyle(int row) const;
    void setRowStyle(int row, int number);
    void setAllRowStyles(int number);
    void setRowStyles(const QVector<int>& rows, int number);

    // String table numbers every load starts with.
    static constexpr quint32 kEmptyString = 0;  // the text ''
    static constexpr quint32 kNullString = 1;   // NULL, shown as ''
    static constexpr quint32 kFirstLoadString = 2;

private:
    friend std::vector<quint32> RecordRowOrder::sorted(const RecordListModel&, int, bool,
                                                       const std::vector<bool>&);

    // Texts of a row rewritten by the edit window; a null amount text means the number's own.
    struct EditedTexts {
        QString time;
        QString remark;
        QString income;
        QString expense;
    };
    // Amounts stored as texts other than '' or as BLOBs.
    struct OddAmounts {
        Statement::ValueClass incomeClass = Statement::ValueClass::Null;
        Statement::ValueClass expenseClass = Statement::ValueClass::Null;
        QString income;
        QString expense;
    };

    // The storage position of a shown row.
    size_t at(int row) const { return m_ordered ? m_order[row] : static_cast<size_t>(row); }
    const PackedRecord& rowAt(int row) const { return m_rows[at(row)]; }
    // Callers that walk every row in shown order (the colouring, the totals of a selection)
    // read a sorted list's rows from scattered places: asking for the row some places ahead
    // hides most of the wait for memory.
    void fetchAhead(int row) const {
        constexpr int kAhead = 16;
        if (m_ordered && row + kAhead < static_cast<int>(m_order.size())) {
            __builtin_prefetch(&m_rows[m_order[static_cast<size_t>(row + kAhead)]]);
        }
    }
    PackedRecord& rowAt(int row) { return m_rows[at(row)]; }
    // The running number of a shown row: its place when the numbers were last given.
    quint32 numberOf(int row) const;
    quint32 intern(const QString& text);
    QString stringAt(quint32 number) const;
    QString remarkOf(size_t position) const;
    QString timeTextOf(size_t position) const;
    QString shownTime(size_t position) const;
    QString amountShown(size_t position, int column) const;
    void appendStrings(const QStringList& strings, const std::vector<bool>& blobs);
    void eraseRows(int first, int count);
    void resetTables();

    PackedRecordStore m_rows;
    std::vector<quint32> m_order;    // shown row → storage position, while m_ordered
    bool m_ordered = false;          // else the rows are shown as stored
    std::vector<quint32> m_removed;  // places (as numbered) of rows removed since numbering
    bool m_defaultOrder = false;     // the rows were stored in the default order
    QVector<QString> m_strings;
    std::vector<bool> m_stringBlobs;
    QHash<QString, quint32> m_stringNumbers;  // texts only; BLOBs are never looked up
    QHash<qint64, EditedTexts> m_edited;
    QHash<qint64, OddAmounts> m_oddAmounts;
    QStringList m_titles;
    QString m_timeMode = QStringLiteral("a");
    bool m_balanceShown = false;
    QVector<RowStyle> m_styles;
};
