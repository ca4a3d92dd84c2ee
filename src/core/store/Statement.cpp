/*
 * Wraps one prepared SQLite statement so that SQL is compiled, given its values, stepped and read
 * with the connection's mutex held for each SQLite call. The constructor prepares and binds,
 * step() moves to a row and records in m_hasRow whether one is current, and the column readers
 * answer with an empty or zero value when it is not. Failures of prepare, bind and step collect in
 * m_error. The mutex is recursive, so run(), RowReader or a caller holding lock() can call methods
 * that lock again. RowReader shares the statement's state and takes the lock once for a whole
 * loop.
 */
#include "core/store/Statement.h"

#include <QMutexLocker>
#include <QRecursiveMutex>

#include <cstring>

#include <sqlite3.h>

#include "core/store/Database.h"

namespace {

// Binds the list by position and stops at the first refusal, leaving later parameters unbound; the
// constructor then throws the statement away. More values than the SQL has placeholders end in
// SQLITE_RANGE, while placeholders beyond the list stay NULL.
int bindValues(sqlite3_stmt* statement, const QVariantList& params) {
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& value = params.at(i);
        // SQLite counts parameters from 1, so params.at(0) goes to index 1.
        const int index = i + 1;
        int rc = SQLITE_OK;
        // Tested before the type, because a null value can still carry a type and would otherwise
        // be bound as 0 or an empty text.
        if (!value.isValid() || value.isNull()) {
            rc = sqlite3_bind_null(statement, index);
        } else {
            switch (value.typeId()) {
                case QMetaType::Int:
                case QMetaType::LongLong:
                case QMetaType::UInt:
                case QMetaType::Bool:
                    // Bool shares the integer path: true is stored as 1, false as 0.
                    rc = sqlite3_bind_int64(statement, index, value.toLongLong());
                    break;
                case QMetaType::Double:
                case QMetaType::Float:
                    rc = sqlite3_bind_double(statement, index, value.toDouble());
                    break;
                case QMetaType::QByteArray: {
                    const QByteArray bytes = value.toByteArray();
                    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call. The local
                    // array is gone at the end of this case, long before the statement is stepped.
                    rc = sqlite3_bind_blob(statement, index, bytes.constData(),
                                           static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
                    break;
                }
                default: {
                    // Types not listed above are stored in whatever form QVariant::toString()
                    // gives them.
                    const QByteArray utf8 = value.toString().toUtf8();
                    rc = sqlite3_bind_text(statement, index, utf8.constData(),
                                           static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
                    break;
                }
            }
        }
        if (rc != SQLITE_OK) {
            return rc;
        }
    }
    return SQLITE_OK;
}

}  // namespace

// The mutex is borrowed from db, and finalize() locks it again later, so db has to outlive a
// statement that is still prepared. On failure m_statement stays null and m_error holds the code,
// which is what isValid() and errorCode() report.
Statement::Statement(Database& db, const QString& sql, const QVariantList& params)
    : m_mutex(&db.mutex()) {
    QMutexLocker locker(m_mutex);
    sqlite3* handle = db.handle();
    if (handle == nullptr) {
        m_error = SQLITE_MISUSE;
        return;
    }
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    // The last argument, the tail pointer, is not asked for, so SQL after the first statement is
    // neither compiled nor reported.
    int rc = sqlite3_prepare_v2(handle, utf8.constData(), static_cast<int>(utf8.size()), &statement,
                                nullptr);
    // SQLite reports success with a null statement for such a text. Without a code of its own the
    // object would be invalid while errorCode() said 0.
    if (rc == SQLITE_OK && statement == nullptr) {
        rc = SQLITE_MISUSE;  // only white space or comments
    }
    if (rc == SQLITE_OK) {
        rc = bindValues(statement, params);
    }
    if (rc != SQLITE_OK) {
        // Also reached when prepare failed and statement is null, which sqlite3_finalize() accepts
        // as a no-op.
        sqlite3_finalize(statement);
        m_error = rc;
        return;
    }
    m_statement = statement;
}

Statement::~Statement() {
    finalize();
}

// The members first take their defaults from the class, so the finalize() inside the assignment
// finds a null statement and has nothing to release.
Statement::Statement(Statement&& other) noexcept {
    *this = std::move(other);
}

Statement& Statement::operator=(Statement&& other) noexcept {
    // Without this test a self-move would finalise the very statement it is meant to keep.
    if (this != &other) {
        // Has to come before m_mutex is overwritten: the old statement must be finalised under its
        // own connection's lock, which may differ from other's.
        finalize();
        m_statement = other.m_statement;
        m_mutex = other.m_mutex;
        m_error = other.m_error;
        m_hasRow = other.m_hasRow;
        m_textIsUtf8 = other.m_textIsUtf8;
        // Ownership moves here. Left in place, the pointer would be finalised twice, once by each
        // destructor.
        other.m_statement = nullptr;
        other.m_hasRow = false;
    }
    return *this;
}

// A failure is written to m_error, but a later success does not clear it; clearBindings() does.
// With no statement, m_error keeps the code the constructor left.
bool Statement::step() {
    if (m_statement == nullptr) {
        m_hasRow = false;
        return false;
    }
    QMutexLocker locker(m_mutex);
    const int rc = sqlite3_step(m_statement);
    m_hasRow = rc == SQLITE_ROW;
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        m_error = rc;
    }
    return m_hasRow;
}

// Rows the statement yields are stepped over unread. The result looks at m_error as a whole, so an
// error left from an earlier bind or step also makes it false.
bool Statement::run() {
    if (m_statement == nullptr) {
        return false;
    }
    // Held over the whole loop, so no other thread's statement gets in between two steps; step()
    // locks the same mutex again, which needs it to be recursive.
    QMutexLocker locker(m_mutex);
    while (step()) {
    }
    return m_error == 0;
}

// Bound values and m_error are kept, so the same statement can be stepped again with the same
// parameters.
void Statement::reset() {
    if (m_statement != nullptr) {
        QMutexLocker locker(m_mutex);
        sqlite3_reset(m_statement);
        m_hasRow = false;
    }
}

void Statement::clearBindings() {
    if (m_statement == nullptr) {
        return;
    }
    QMutexLocker locker(m_mutex);
    // SQLite refuses a bind with SQLITE_MISUSE on a statement that has been stepped and not reset,
    // so the reset prepares the way for the bind calls that follow.
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
    m_hasRow = false;
    m_error = 0;
}

bool Statement::bindText(int index, QStringView text) {
    if (m_statement == nullptr) {
        return false;
    }
    // Converted before the lock is taken, so other threads do not wait for the encoding.
    const QByteArray utf8 = text.toUtf8();
    QMutexLocker locker(m_mutex);
    const int rc = sqlite3_bind_text(m_statement, index, utf8.constData(),
                                     static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) {
        m_error = rc;
    }
    return rc == SQLITE_OK;
}

// The view need only stay valid during the call, since SQLITE_TRANSIENT has SQLite copy the bytes.
bool Statement::bindBlob(int index, QByteArrayView bytes) {
    if (m_statement == nullptr) {
        return false;
    }
    QMutexLocker locker(m_mutex);
    const int rc = sqlite3_bind_blob(m_statement, index, bytes.data(),
                                     static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) {
        m_error = rc;
    }
    return rc == SQLITE_OK;
}

bool Statement::bindDouble(int index, double value) {
    if (m_statement == nullptr) {
        return false;
    }
    QMutexLocker locker(m_mutex);
    const int rc = sqlite3_bind_double(m_statement, index, value);
    if (rc != SQLITE_OK) {
        m_error = rc;
    }
    return rc == SQLITE_OK;
}

bool Statement::bindInteger(int index, qint64 value) {
    if (m_statement == nullptr) {
        return false;
    }
    QMutexLocker locker(m_mutex);
    const int rc = sqlite3_bind_int64(m_statement, index, value);
    if (rc != SQLITE_OK) {
        m_error = rc;
    }
    return rc == SQLITE_OK;
}

bool Statement::isConstraintError(int code) {
    // Extended result codes keep the primary code in their low byte. A unique key's refusal is
    // 2067 = 8 * 256 + 19, and masking gives 19, SQLITE_CONSTRAINT.
    return (code & 0xff) == SQLITE_CONSTRAINT;
}

// The count belongs to the connection, not to this statement: another write in between replaces
// it. Where threads share the connection, hold lock() from the step to this call.
int Statement::changedRows() const {
    if (m_statement == nullptr) {
        return 0;
    }
    QMutexLocker locker(m_mutex);
    return sqlite3_changes(sqlite3_db_handle(m_statement));
}

// Like changedRows(), this is connection-wide and is overwritten by the next insert, so hold
// lock() across both calls when others may write.
qint64 Statement::lastInsertId() const {
    if (m_statement == nullptr) {
        return 0;
    }
    QMutexLocker locker(m_mutex);
    return sqlite3_last_insert_rowid(sqlite3_db_handle(m_statement));
}

int Statement::columnCount() const {
    if (m_statement == nullptr) {
        return 0;
    }
    QMutexLocker locker(m_mutex);
    return sqlite3_column_count(m_statement);
}

QString Statement::columnName(int index) const {
    if (m_statement == nullptr) {
        return QString();
    }
    QMutexLocker locker(m_mutex);
    // SQLite owns the name, so it is copied into a QString while the lock is still held.
    return QString::fromUtf8(sqlite3_column_name(m_statement, index));
}

bool Statement::isNullAt(int index) const {
    // With no current row a column counts as NULL, so callers need not test the step first.
    if (!m_hasRow || index < 0) {
        return true;
    }
    QMutexLocker locker(m_mutex);
    return sqlite3_column_type(m_statement, index) == SQLITE_NULL;
}

Statement::ValueClass Statement::classAt(int index) const {
    if (!m_hasRow || index < 0) {
        return ValueClass::Null;
    }
    QMutexLocker locker(m_mutex);
    switch (sqlite3_column_type(m_statement, index)) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            return ValueClass::Number;
        case SQLITE_TEXT:
            return ValueClass::Text;
        case SQLITE_BLOB:
            return ValueClass::Blob;
        default:
            return ValueClass::Null;
    }
}

namespace {

// A cell read with the caller holding the connection lock: the storage class asked once, a
// text's or BLOB's bytes without a conversion. The column's value is fetched once and read
// through the value functions, each column function checking the statement again.
Statement::Cell readCell(sqlite3_stmt* statement, int index, bool textIsUtf8 = false) {
    using ValueClass = Statement::ValueClass;
    Statement::Cell cell;
    sqlite3_value* value = sqlite3_column_value(statement, index);
    // The cell's defaults already say NULL: class Null, number 0, no bytes.
    if (value == nullptr) {
        return cell;
    }
    const char* data = nullptr;
    switch (sqlite3_value_type(value)) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            cell.valueClass = ValueClass::Number;
            cell.number = sqlite3_value_double(value);
            return cell;
        case SQLITE_TEXT:
            cell.valueClass = ValueClass::Text;
            // A text stored as UTF-8 is taken as its bytes: asked as text, SQLite would first
            // copy each one to add a terminating zero.
            data = textIsUtf8 ? static_cast<const char*>(sqlite3_value_blob(value))
                              : reinterpret_cast<const char*>(sqlite3_value_text(value));
            break;
        case SQLITE_BLOB:
            cell.valueClass = ValueClass::Blob;
            data = static_cast<const char*>(sqlite3_value_blob(value));
            break;
        default:
            return cell;
    }
    // SQLite gives a null pointer for a zero-length blob, so an empty text or BLOB keeps its class
    // and has an empty view.
    if (data != nullptr) {
        // The size is asked after the pointer, because fetching the text may convert the value and
        // change its length.
        cell.bytes = {data, static_cast<size_t>(sqlite3_value_bytes(value))};
    }
    return cell;
}

std::string_view readUtf8(sqlite3_stmt* statement, int index) {
    // Must precede sqlite3_column_bytes(): this call turns the value into UTF-8 text, and the size
    // then counts that text. An integer 42 becomes "42" with size 2.
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(statement, index));
    if (data == nullptr) {
        return {};
    }
    return {data, static_cast<size_t>(sqlite3_column_bytes(statement, index))};
}

}  // namespace

Statement::Cell Statement::cellAt(int index) const {
    if (!m_hasRow || index < 0) {
        return Cell();
    }
    QMutexLocker locker(m_mutex);
    return readCell(m_statement, index);
}

// The lock is taken in the initialiser list, so the encoding query below already runs under it.
// The reader keeps a reference, so the statement must outlive it.
Statement::RowReader::RowReader(Statement& statement)
    : m_statement(statement), m_locker(statement.m_mutex) {
    if (statement.m_textIsUtf8 < 0 && statement.m_statement != nullptr) {
        // The connection's text encoding, asked once per statement.
        sqlite3_stmt* pragma = nullptr;
        bool utf8 = false;
        if (sqlite3_prepare_v2(sqlite3_db_handle(statement.m_statement), "PRAGMA encoding", -1,
                               &pragma, nullptr) == SQLITE_OK &&
            sqlite3_step(pragma) == SQLITE_ROW) {
            const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(pragma, 0));
            utf8 = name != nullptr && std::strcmp(name, "UTF-8") == 0;
        }
        sqlite3_finalize(pragma);
        // A query that fails is stored as 0 too and not repeated; cells then go through
        // sqlite3_value_text(), which is right for every encoding.
        statement.m_textIsUtf8 = utf8 ? 1 : 0;
    }
}

bool Statement::RowReader::step() {
    // Statement::step() without taking the lock again.
    Statement& s = m_statement;
    if (s.m_statement == nullptr) {
        s.m_hasRow = false;
        return false;
    }
    const int rc = sqlite3_step(s.m_statement);
    s.m_hasRow = rc == SQLITE_ROW;
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        s.m_error = rc;
    }
    return s.m_hasRow;
}

Statement::Cell Statement::RowReader::cell(int index) const {
    if (!m_statement.m_hasRow || index < 0) {
        return Cell();
    }
    // Both 0 and -1 choose the converting read; the direct one needs a confirmed 1.
    return readCell(m_statement.m_statement, index, m_statement.m_textIsUtf8 > 0);
}

qint64 Statement::RowReader::integer(int index) const {
    if (!m_statement.m_hasRow || index < 0) {
        return 0;
    }
    return sqlite3_column_int64(m_statement.m_statement, index);
}

std::string_view Statement::RowReader::utf8(int index) const {
    if (!m_statement.m_hasRow || index < 0) {
        return {};
    }
    return readUtf8(m_statement.m_statement, index);
}

bool Statement::isNumberAt(int index) const {
    if (!m_hasRow || index < 0) {
        return false;
    }
    QMutexLocker locker(m_mutex);
    const int type = sqlite3_column_type(m_statement, index);
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

// The view points into SQLite's memory and outlives the lock taken here. Stepping, resetting or
// finalising this statement ends it.
std::string_view Statement::utf8At(int index) const {
    if (!m_hasRow || index < 0) {
        return {};
    }
    QMutexLocker locker(m_mutex);
    return readUtf8(m_statement, index);
}

// Makes a copy, so unlike utf8At() the result stays usable after the next step.
QString Statement::textAt(int index) const {
    const std::string_view bytes = utf8At(index);
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

qint64 Statement::integerAt(int index) const {
    if (!m_hasRow || index < 0) {
        return 0;
    }
    QMutexLocker locker(m_mutex);
    return sqlite3_column_int64(m_statement, index);
}

double Statement::realAt(int index) const {
    if (!m_hasRow || index < 0) {
        return 0.0;
    }
    QMutexLocker locker(m_mutex);
    return sqlite3_column_double(m_statement, index);
}

// Can be called repeatedly: the pointer is cleared, so the destructor's later call does nothing.
// m_error survives, and failed() can still be asked afterwards.
void Statement::finalize() {
    if (m_statement != nullptr) {
        QMutexLocker locker(m_mutex);
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
    }
    m_hasRow = false;
}
