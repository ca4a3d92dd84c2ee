#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include "core/store/Statement.h"

// The rows of one query. Columns are looked up by name without regard to ASCII case; NULL and
// unknown columns read as empty text or 0. A record set that never prepared counts 0 rows, is
// at its end and reports failed(). Used by the thread that created it, within one handler.
class RecordSet {
public:
    RecordSet() = default;
    explicit RecordSet(Statement statement);
    RecordSet(RecordSet&& other) noexcept = default;
    RecordSet& operator=(RecordSet&& other) noexcept = default;
    RecordSet(const RecordSet&) = delete;
    RecordSet& operator=(const RecordSet&) = delete;

    // Steps through every row counting them, then stands before the first row again.
    int count();
    int rowCount() const { return m_rowCount; }
    // Steps once; true when a row is now current. Sets eof at the end and on a failed step.
    bool next();
    bool eof() const { return m_eof; }
    bool isValid() const { return m_statement.isValid(); }
    // True when the query could not be prepared or a step failed (a busy or damaged database,
    // a closed connection): "no rows" then means nothing about the data.
    bool failed() const { return !m_statement.isValid() || m_statement.failed(); }
    // SQLite's result code of the failure (SQLITE_BUSY for a lock held past the busy timeout).
    int errorCode() const { return m_statement.errorCode(); }

    QString text(const QString& column) const;
    int integer(const QString& column) const;
    qint64 integer64(const QString& column) const;
    double real(const QString& column) const;

    // Index-based access for hot loops: resolve the name once with columnIndex.
    int columnIndex(const QString& column) const;
    int columnCount() const { return m_statement.columnCount(); }
    QString textAt(int index) const { return m_statement.textAt(index); }
    qint64 integerAt(int index) const { return m_statement.integerAt(index); }
    double realAt(int index) const { return m_statement.realAt(index); }
    bool isNullAt(int index) const { return m_statement.isNullAt(index); }

    void close();

private:
    void buildColumnMap() const;

    Statement m_statement;
    int m_rowCount = 0;
    bool m_eof = true;
    mutable QHash<QByteArray, int> m_columns;
    mutable bool m_columnsBuilt = false;
};
