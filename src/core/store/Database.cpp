#include "store/Database.h"

#include <QFileInfo>
#include <QMutexLocker>

#include <sqlite3.h>

bool bindValues(sqlite3_stmt* statement, const QVariantList& params) {
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& value = params.at(i);
        const int index = i + 1;
        int rc = SQLITE_OK;
        if (!value.isValid() || value.isNull()) {
            rc = sqlite3_bind_null(statement, index);
        } else {
            switch (value.typeId()) {
                case QMetaType::Int:
                case QMetaType::LongLong:
                case QMetaType::UInt:
                case QMetaType::Bool:
                    rc = sqlite3_bind_int64(statement, index, value.toLongLong());
                    break;
                case QMetaType::Double:
                case QMetaType::Float:
                    rc = sqlite3_bind_double(statement, index, value.toDouble());
                    break;
                default: {
                    const QByteArray utf8 = value.toString().toUtf8();
                    rc = sqlite3_bind_text(statement, index, utf8.constData(),
                                           static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
                    break;
                }
            }
        }
        if (rc != SQLITE_OK) {
            return false;
        }
    }
    return true;
}

Database::Database() = default;

Database::~Database() {
    close();
}

bool Database::open(const QString& path, bool mayCreate) {
    QMutexLocker lock(&m_mutex);
    close();
    if (!mayCreate && !QFileInfo(path).isFile()) {
        return false;
    }
    const QByteArray utf8Path = path.toUtf8();
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX;
    if (mayCreate) {
        flags |= SQLITE_OPEN_CREATE;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(utf8Path.constData(), &db, flags, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return false;
    }
    sqlite3_busy_timeout(db, 5000);
    // SQLite reads the file lazily: probe it now so a file that is not a database fails here
    // (and is not touched) instead of at the first statement.
    if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) !=
        SQLITE_OK) {
        sqlite3_close_v2(db);
        return false;
    }
    m_db = db;
    m_transactionDepth = 0;
    return true;
}

bool Database::isOpen() const {
    QMutexLocker lock(&m_mutex);
    return m_db != nullptr;
}

bool Database::execute(const QString& sql, const QVariantList& params, qint64* insertId,
                       int* changedRows) {
    QMutexLocker lock(&m_mutex);
    if (m_db == nullptr || sql.trimmed().isEmpty()) {
        return false;
    }
    if (params.isEmpty() && insertId == nullptr && changedRows == nullptr) {
        return sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    return bindAndRun(sql, params, insertId, changedRows);
}

bool Database::bindAndRun(const QString& sql, const QVariantList& params, qint64* insertId,
                          int* changedRows) {
    sqlite3_stmt* statement = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, utf8.constData(), static_cast<int>(utf8.size()), &statement,
                           nullptr) != SQLITE_OK ||
        statement == nullptr) {
        sqlite3_finalize(statement);
        return false;
    }
    bool ok = bindValues(statement, params);
    if (ok) {
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        }
        ok = rc == SQLITE_DONE;
    }
    sqlite3_finalize(statement);
    if (ok) {
        if (insertId != nullptr) {
            *insertId = sqlite3_last_insert_rowid(m_db);
        }
        if (changedRows != nullptr) {
            *changedRows = sqlite3_changes(m_db);
        }
    }
    return ok;
}

RecordSet Database::query(const QString& sql, const QVariantList& params) {
    QMutexLocker lock(&m_mutex);
    if (m_db == nullptr) {
        return RecordSet();
    }
    sqlite3_stmt* statement = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, utf8.constData(), static_cast<int>(utf8.size()), &statement,
                           nullptr) != SQLITE_OK ||
        statement == nullptr) {
        sqlite3_finalize(statement);
        return RecordSet();
    }
    if (!bindValues(statement, params)) {
        sqlite3_finalize(statement);
        return RecordSet();
    }
    return RecordSet(statement, &m_mutex);
}

bool Database::beginTransaction() {
    m_mutex.lock();  // held until commit or rollback
    if (m_db == nullptr ||
        sqlite3_exec(m_db, "BEGIN TRANSACTION ", nullptr, nullptr, nullptr) != SQLITE_OK) {
        m_mutex.unlock();
        return false;
    }
    ++m_transactionDepth;
    return true;
}

bool Database::commitTransaction() {
    // Only the thread holding the transaction can take the (recursive) lock without waiting.
    QMutexLocker lock(&m_mutex);
    if (m_transactionDepth == 0) {
        return false;
    }
    const bool ok = m_db != nullptr && sqlite3_exec(m_db, "COMMIT TRANSACTION ", nullptr, nullptr,
                                                    nullptr) == SQLITE_OK;
    if (!ok && m_db != nullptr) {
        sqlite3_exec(m_db, "ROLLBACK TRANSACTION ", nullptr, nullptr, nullptr);
    }
    --m_transactionDepth;
    m_mutex.unlock();  // the lock taken by beginTransaction
    return ok;
}

bool Database::rollbackTransaction() {
    QMutexLocker lock(&m_mutex);
    if (m_transactionDepth == 0) {
        return false;
    }
    const bool ok = m_db != nullptr && sqlite3_exec(m_db, "ROLLBACK TRANSACTION ", nullptr, nullptr,
                                                    nullptr) == SQLITE_OK;
    --m_transactionDepth;
    m_mutex.unlock();
    return ok;
}

bool Database::inTransaction() const {
    QMutexLocker lock(&m_mutex);
    return m_transactionDepth > 0;
}

void Database::close() {
    QMutexLocker lock(&m_mutex);
    if (m_db == nullptr) {
        return;
    }
    // close_v2 lets statements still open finish later; the handle is forgotten either way.
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

Transaction::Transaction(Database& db) : m_db(db) {
    m_active = m_db.beginTransaction();
}

Transaction::~Transaction() {
    rollback();
}

bool Transaction::commit() {
    if (!m_active) {
        return false;
    }
    m_active = false;
    return m_db.commitTransaction();
}

void Transaction::rollback() {
    if (m_active) {
        m_active = false;
        m_db.rollbackTransaction();
    }
}
