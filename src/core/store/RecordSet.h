#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

struct sqlite3_stmt;
class QRecursiveMutex;

// The rows of one query. Columns are looked up by name without regard to ASCII case; NULL and
// unknown columns read as empty text or 0. A record set that never prepared counts 0 rows and
// is at its end. Used by the thread that created it, within one handler.
class RecordSet {
public:
    RecordSet() = default;
    RecordSet(sqlite3_stmt* statement, QRecursiveMutex* mutex);
    ~RecordSet();
    RecordSet(RecordSet&& other) noexcept;
    RecordSet& operator=(RecordSet&& other) noexcept;
    RecordSet(const RecordSet&) = delete;
    RecordSet& operator=(const RecordSet&) = delete;

    // Steps through every row counting them, then stands before the first row again.
    int count();
    int rowCount() const { return m_rowCount; }
    // Steps once; true when a row is now current. Sets eof at the end and on a failed step.
    bool next();
    bool eof() const { return m_eof; }
    bool isValid() const { return m_statement != nullptr; }

    QString text(const QString& column) const;
    int integer(const QString& column) const;
    qint64 integer64(const QString& column) const;
    double real(const QString& column) const;

    // Index-based access for hot loops: resolve the name once with columnIndex.
    int columnIndex(const QString& column) const;
    int columnCount() const;
    QString textAt(int index) const;
    qint64 integerAt(int index) const;
    double realAt(int index) const;
    bool isNullAt(int index) const;

    void close();

private:
    void buildColumnMap() const;

    sqlite3_stmt* m_statement = nullptr;
    QRecursiveMutex* m_mutex = nullptr;
    int m_rowCount = 0;
    bool m_eof = true;
    bool m_hasRow = false;
    mutable QHash<QByteArray, int> m_columns;
    mutable bool m_columnsBuilt = false;
};
