#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "core/history/RowImage.h"

class Database;

// One change of the ledger's records and loans as the change history keeps it, written inside
// the transaction that makes the change: the entry (time, account, kind and the operation log's
// wording) and the full stored values of every row it touched, before and after. Made right
// after the transaction began, before the change's first statement: it notes the tables' highest
// ids, so the rows the change adds are found afterwards by one statement per table.
//
// The values are copied by SQLite itself (INSERT … SELECT, a batch of ids a statement) into the
// rows table, whose value columns have no type, so every value keeps its storage class and its
// bits. An entry's rows are the consecutive ids firstrow…lastrow of that table (one transaction
// writes them), so they need no index. The two side tables are made by the first change that
// touches a row, so a ledger never changed keeps exactly its tables. A failure of any statement
// here is the change's failure: the caller rolls back.
class ChangeJournal {
public:
    static const QString kEntriesTable;
    static const QString kRowsTable;
    static QStringList sideTables();
    static bool hasTables(Database& db);

    // Which image a row of the rows table holds.
    enum class Side : int { Before = 0, After = 1 };
    // The value columns of the rows table: c1 … c<kValueColumns>.
    static constexpr int kValueColumns = 9;

    // userId below 0: the account is the one of the rows the change adds.
    ChangeJournal(Database& db, int userId);

    // Rows of the account about to be changed (Stay) or deleted (Go): their before-images, one
    // statement per batch of ids. Changed rows get their after-images at write().
    enum class Rows { Stay, Go };
    bool touch(RowImage::Table table, const QList<qint64>& ids, Rows rows = Rows::Stay);
    // Deletes the account's rows with these ids (none touched before) with their before-images,
    // two statements per batch of ids. removed: the number of rows deleted is added to it.
    bool remove(RowImage::Table table, const QList<qint64>& ids, int* removed = nullptr);
    // Rows inserted with ids of their own, below the highest id noted at the start (a restored
    // row); rows inserted above it are found without this.
    void added(RowImage::Table table, const QList<qint64>& ids);

    // Writes the entry with the after-images; a change that touched no row (a revert that left
    // every row as it is, too) writes nothing and leaves no table made for it. revertOf: the entry
    // this change reverts, or 0. An empty kind names an addition by its table ("添加收支",
    // "添加借款"). False on a failure.
    bool write(QString kind, const QString& details, qint64 revertOf = 0);
    // The entry written, or 0.
    qint64 entryId() const { return m_entryId; }

    // "共 3 笔": the details of a batch whose caller gives none.
    static QString countText(int rows);
    // The entry's time as written: local time, "YYYY-MM-DD HH:MM:SS".
    static QString nowText();

private:
    struct TableRows {
        bool present = false;
        qint64 highestBefore = 0;
        QList<qint64> staying;  // touched rows whose after-images are read at write()
        QSet<qint64> touched;   // ids given to touch()
        QList<qint64> added;    // explicitly added ids
    };

    bool ensureTables();
    // "insert into history_row_brov … select … from <table> where <where>": the table and the
    // side are its first two values.
    static QString copySql(RowImage::Table table, const QString& where);
    // Notes the rows one statement copied (the last of them lastId) for the entry's range.
    void noteCopied(qint64 lastId, int changed, int* copied);
    // Copies the images of the rows of table matching where (params bound after the table and
    // the side) into the rows table; copied: the number of rows copied is added to it.
    bool copy(RowImage::Table table, Side side, const QString& where, const QVariantList& params,
              int* copied);
    // copy() of the rows of the account (or of any account) with these ids, a batch a statement.
    bool copyIds(RowImage::Table table, Side side, const QList<qint64>& ids, bool ofAccount,
                 int* copied);
    // Takes the account of the first row added above the id (for a journal made without one).
    bool accountOfAdded(RowImage::Table table, qint64 above);

    Database& m_db;
    int m_userId;
    bool m_ok = true;
    bool m_tablesReady = false;
    bool m_madeTables = false;
    qint64 m_firstRow = 0;
    qint64 m_lastRow = 0;
    int m_beforeRows = 0;
    qint64 m_entryId = 0;
    TableRows m_tables[RowImage::kTableCount];
};
