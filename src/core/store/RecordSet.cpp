#include "store/RecordSet.h"

#include <QMutexLocker>
#include <QRecursiveMutex>

#include <sqlite3.h>

RecordSet::RecordSet(sqlite3_stmt* statement, QRecursiveMutex* mutex)
    : m_statement(statement), m_mutex(mutex), m_eof(false) {}

RecordSet::~RecordSet() {
    close();
}

RecordSet::RecordSet(RecordSet&& other) noexcept {
    *this = std::move(other);
}

RecordSet& RecordSet::operator=(RecordSet&& other) noexcept {
    if (this != &other) {
        close();
        m_statement = other.m_statement;
        m_mutex = other.m_mutex;
        m_rowCount = other.m_rowCount;
        m_eof = other.m_eof;
        m_hasRow = other.m_hasRow;
        m_columns = std::move(other.m_columns);
        m_columnsBuilt = other.m_columnsBuilt;
        other.m_statement = nullptr;
        other.m_eof = true;
        other.m_hasRow = false;
    }
    return *this;
}

int RecordSet::count() {
    if (m_statement == nullptr) {
        m_rowCount = 0;
        m_eof = true;
        return 0;
    }
    QMutexLocker lock(m_mutex);
    sqlite3_reset(m_statement);
    int rows = 0;
    while (sqlite3_step(m_statement) == SQLITE_ROW) {
        ++rows;
    }
    sqlite3_reset(m_statement);
    m_rowCount = rows;
    m_hasRow = false;
    m_eof = rows == 0;
    return rows;
}

bool RecordSet::next() {
    if (m_statement == nullptr) {
        m_eof = true;
        return false;
    }
    QMutexLocker lock(m_mutex);
    const int rc = sqlite3_step(m_statement);
    m_hasRow = rc == SQLITE_ROW;
    if (!m_hasRow) {
        m_eof = true;
    }
    return m_hasRow;
}

void RecordSet::buildColumnMap() const {
    if (m_columnsBuilt || m_statement == nullptr) {
        return;
    }
    m_columnsBuilt = true;
    const int n = sqlite3_column_count(m_statement);
    for (int i = 0; i < n; ++i) {
        const QByteArray name = QByteArray(sqlite3_column_name(m_statement, i)).toLower();
        if (!m_columns.contains(name)) {
            m_columns.insert(name, i);
        }
    }
}

int RecordSet::columnIndex(const QString& column) const {
    buildColumnMap();
    // ASCII-only lowering: non-ASCII letters of a column name must match exactly.
    QByteArray key = column.toUtf8();
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return m_columns.value(key, -1);
}

int RecordSet::columnCount() const {
    return m_statement == nullptr ? 0 : sqlite3_column_count(m_statement);
}

bool RecordSet::isNullAt(int index) const {
    return !m_hasRow || index < 0 || sqlite3_column_type(m_statement, index) == SQLITE_NULL;
}

QString RecordSet::textAt(int index) const {
    if (isNullAt(index)) {
        return QString();
    }
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, index));
    const int size = sqlite3_column_bytes(m_statement, index);
    return QString::fromUtf8(data, size);
}

qint64 RecordSet::integerAt(int index) const {
    return isNullAt(index) ? 0 : sqlite3_column_int64(m_statement, index);
}

double RecordSet::realAt(int index) const {
    return isNullAt(index) ? 0.0 : sqlite3_column_double(m_statement, index);
}

QString RecordSet::text(const QString& column) const {
    return textAt(columnIndex(column));
}

int RecordSet::integer(const QString& column) const {
    return static_cast<int>(integerAt(columnIndex(column)));
}

qint64 RecordSet::integer64(const QString& column) const {
    return integerAt(columnIndex(column));
}

double RecordSet::real(const QString& column) const {
    return realAt(columnIndex(column));
}

void RecordSet::close() {
    if (m_statement != nullptr) {
        QMutexLocker lock(m_mutex);
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
    }
    m_hasRow = false;
    m_eof = true;
}
