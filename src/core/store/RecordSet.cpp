/*
 * Walks a query's rows forward through the statement it owns and turns column names into indexes
 * for the typed readers. The name map is built on the first lookup and kept, so later lookups cost
 * one hash access.
 */
#include "core/store/RecordSet.h"

#include <utility>

RecordSet::RecordSet(Statement statement)
    : m_statement(std::move(statement)), m_eof(!m_statement.isValid()) {}

int RecordSet::count() {
    if (!m_statement.isValid()) {
        m_rowCount = 0;
        m_eof = true;
        return 0;
    }
    // Counting starts from the first row even if next() has already moved on, so a caller in the
    // middle of reading starts over afterwards.
    m_statement.reset();
    int rows = 0;
    while (m_statement.step()) {
        ++rows;
    }
    m_statement.reset();
    m_rowCount = rows;
    m_eof = rows == 0;
    return rows;
}

bool RecordSet::next() {
    const bool hasRow = m_statement.step();
    if (!hasRow) {
        m_eof = true;
    }
    return hasRow;
}

void RecordSet::buildColumnMap() const {
    if (m_columnsBuilt || !m_statement.isValid()) {
        return;
    }
    m_columnsBuilt = true;
    const int n = m_statement.columnCount();
    for (int i = 0; i < n; ++i) {
        const QByteArray name = m_statement.columnName(i).toUtf8().toLower();
        // With duplicate names the first column wins: for "id, name, ID" the key "id" stays 0, and
        // column 2 is reachable only by index.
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

QString RecordSet::text(const QString& column) const {
    return textAt(columnIndex(column));
}

int RecordSet::integer(const QString& column) const {
    // Keeps only 32 bits; larger values need integer64().
    return static_cast<int>(integerAt(columnIndex(column)));
}

qint64 RecordSet::integer64(const QString& column) const {
    return integerAt(columnIndex(column));
}

double RecordSet::real(const QString& column) const {
    return realAt(columnIndex(column));
}

void RecordSet::close() {
    m_statement.finalize();
    m_eof = true;
}
