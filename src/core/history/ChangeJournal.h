#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include "core/history/RowImage.h"

class Database;

// One change of the ledger's records and loans as the change history keeps it, written inside
// the transaction that makes the change: the entry (time, account, kind and the operation log's
// wording) and the full stored values of every row it touched, before and after. Made right
// after the transaction began, before the change's first statement: it notes the tables' highest
// ids, so the rows the change adds are found afterwards by one read per table. The history's two
// side tables are made by the first change written, so a ledger never changed keeps exactly its
// tables. A failure of any read or write here is the change's failure: the caller rolls back.
class ChangeJournal {
public:
    // The entries and the row images (in chunks of up to IdBatches::kIdsPerStatement rows).
    static const QString kEntriesTable;
    static const QString kRowsTable;
    static QStringList sideTables();
    static bool hasTables(Database& db);

    // Which image a chunk holds.
    enum class Side : int { Before = 0, After = 1 };

    // userId below 0: the account is the one of the rows the change adds.
    ChangeJournal(Database& db, int userId);

    // Rows of the account about to be changed (Stay) or deleted (Go): their before-images, one
    // read per batch of ids. Changed rows get their after-images at write().
    enum class Rows { Stay, Go };
    bool touch(RowImage::Table table, const QList<qint64>& ids, Rows rows = Rows::Stay);
    // Rows inserted with ids of their own, below the highest id noted at the start (a restored
    // row); rows inserted above it are found without this.
    void added(RowImage::Table table, const QList<qint64>& ids);

    // Writes the entry with the after-images; a change that touched no row writes nothing (and
    // makes no table). revertOf: the entry this change reverts, or 0. An empty kind names an
    // addition by its table ("添加收支", "添加借款"). False on a failure.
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
        QList<QByteArray> before;  // chunks
        QList<qint64> staying;     // touched rows whose after-images are read at write()
        QSet<qint64> touched;
        QList<qint64> added;  // explicitly added ids
    };

    bool readImages(RowImage::Table table, const QString& where, const QVariantList& params,
                    QList<QByteArray>* chunks, QSet<qint64>* ids);

    // Takes the account of the first row added above the id (for a journal made without one).
    bool accountOfAdded(RowImage::Table table, qint64 above);

    Database& m_db;
    int m_userId;
    bool m_ok = true;
    qint64 m_entryId = 0;
    TableRows m_tables[RowImage::kTableCount];
};
