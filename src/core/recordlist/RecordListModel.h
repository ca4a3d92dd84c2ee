#pragma once

#include <QAbstractTableModel>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <vector>

#include "core/recordlist/LoadedRowBatch.h"
#include "core/recordlist/PackedRecordStore.h"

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
// fit in memory; data() makes the texts.
//
// Row colours: every row carries a style number; a number from 1 to rowStyleCount() selects
// that style. QtCore has no colour types, so the model gives the colours through
// RowForegroundRole / RowBackgroundRole as 0xFFRRGGBB (SettingColour::toRgb; QColor::fromRgb
// takes it as it is), or nothing when the style or colour is absent; the window turns them into
// brushes.
class RecordListModel : public QAbstractTableModel {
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

    // Starts a new load: every row and the string tables are dropped.
    void beginLoad();
    // Appends the rows of one batch of the current load.
    void appendBatch(LoadedRowBatch&& batch);
    // The load has ended: spare capacity is given back.
    void endLoad();
    // Removes every row (same as beginLoad followed by endLoad).
    void clear();

    // Appends one record from its field values (small lists and tests). The running number is
    // the new row count.
    void appendRecord(qint64 id, const QString& addtime, const QString& category, double income,
                      double expense, const QString& account, const QString& handler,
                      const QString& remark);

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
    // Texts of columns 2..8 as shown: time, category, income, expense, account, handler, remark.
    QStringList rowTexts(int row) const;
    // Rewrites columns 2..8 of a row in place (the edit window). The row then shows the given
    // time text as it is, whatever the time display mode, until the next load.
    bool setRowTexts(int row, const QStringList& texts);
    // The row holding a record id, or -1.
    int rowForId(qint64 id) const;
    bool removeRowAt(int row);
    // Removes the rows of these record ids; returns how many rows went.
    int removeRowsById(const QList<qint64>& ids);

    // The row style table, numbered from 1.
    int rowStyleCount() const { return static_cast<int>(m_styles.size()); }
    RowStyle rowStyleAt(int number) const;  // number 1..rowStyleCount()
    // Appends a style and returns its number. When the last style is equal, it is reused, so the
    // table does not grow with every load.
    int addRowStyle(const RowStyle& style);
    int rowStyle(int row) const;
    void setRowStyle(int row, int number);
    void setAllRowStyles(int number);
    void setRowStyles(const QVector<int>& rows, int number);

private:
    quint32 intern(const QString& text);
    QString stringAt(quint32 number) const;
    QString remarkOf(const PackedRecord& row) const;
    QString timeTextOf(const PackedRecord& row) const;
    QString shownTime(const PackedRecord& row) const;
    QString amountShown(const PackedRecord& row, int column) const;
    // Appends to the text buffer of the model's own rewrites; returns the offset there.
    quint32 appendText(const QString& text);
    quint32 ownTextChunk();
    void eraseRows(int first, int count);

    PackedRecordStore m_rows;
    // Remarks and odd time texts: one buffer per batch, taken over as it came, plus one for
    // the model's own rewrites (m_ownChunk, -1 while there is none).
    std::vector<std::vector<char16_t>> m_textChunks;
    int m_ownChunk = -1;
    QVector<QString> m_strings;  // 0 is ""
    QHash<QString, quint32> m_stringNumbers;
    QVector<quint32> m_loadStrings;            // load's string numbers → m_strings numbers
    QHash<qint64, QStringList> m_amountTexts;  // ids whose amounts were rewritten as text
    QStringList m_titles;
    QString m_timeMode = QStringLiteral("a");
    bool m_balanceShown = false;
    QVector<RowStyle> m_styles;
};
