#include "core/store/Database.h"

#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include <sqlite3.h>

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
    // Every call on the connection is serialised by m_mutex, so SQLite's own mutex is not
    // needed.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (mayCreate) {
        flags |= SQLITE_OPEN_CREATE;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(utf8Path.constData(), &db, flags, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return false;
    }
    sqlite3_busy_timeout(db, m_busyTimeoutMs.load());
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

bool Database::openReadOnly(const QString& path) {
    QMutexLocker lock(&m_mutex);
    close();
    if (!QFileInfo(path).isFile()) {
        return false;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return false;
    }
    sqlite3_busy_timeout(db, m_busyTimeoutMs.load());
    if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) !=
        SQLITE_OK) {
        sqlite3_close_v2(db);
        return false;
    }
    m_db = db;
    m_transactionDepth = 0;
    return true;
}

bool Database::hasDatabaseHeader(const QString& path) {
    static const QByteArray header("SQLite format 3", sizeof("SQLite format 3"));  // with its 0
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(header.size()) == header;
}

bool Database::isOpen() const {
    QMutexLocker lock(&m_mutex);
    return m_db != nullptr;
}

void Database::setBusyTimeout(int milliseconds) {
    QMutexLocker lock(&m_mutex);
    m_busyTimeoutMs.store(milliseconds);
    if (m_db != nullptr) {
        sqlite3_busy_timeout(m_db, milliseconds);
    }
}

bool Database::execute(const QString& sql, const QVariantList& params, qint64* insertId,
                       int* changedRows) {
    QMutexLocker lock(&m_mutex);
    if (m_db == nullptr || sql.trimmed().isEmpty()) {
        return false;
    }
    if (m_transactionDepth > 0 && !transactionIntact()) {
        return false;
    }
    if (params.isEmpty() && insertId == nullptr && changedRows == nullptr) {
        return sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    Statement statement(*this, sql, params);
    if (!statement.run()) {
        return false;
    }
    if (insertId != nullptr) {
        *insertId = sqlite3_last_insert_rowid(m_db);
    }
    if (changedRows != nullptr) {
        *changedRows = sqlite3_changes(m_db);
    }
    return true;
}

RecordSet Database::query(const QString& sql, const QVariantList& params) {
    QMutexLocker lock(&m_mutex);
    if (m_transactionDepth > 0 && !transactionIntact()) {
        return RecordSet();
    }
    return RecordSet(Statement(*this, sql, params));
}

bool Database::beginTransaction() {
    m_mutex.lock();  // held until commit or rollback
    if (m_db == nullptr ||
        sqlite3_exec(m_db, "BEGIN IMMEDIATE TRANSACTION", nullptr, nullptr, nullptr) != SQLITE_OK) {
        m_mutex.unlock();
        return false;
    }
    ++m_transactionDepth;
    return true;
}

bool Database::transactionIntact() const {
    QMutexLocker lock(&m_mutex);
    return m_db != nullptr && m_transactionDepth > 0 && sqlite3_get_autocommit(m_db) == 0;
}

bool Database::commitTransaction() {
    // Only the thread holding the transaction can take the (recursive) lock without waiting.
    QMutexLocker lock(&m_mutex);
    if (m_transactionDepth == 0) {
        return false;
    }
    bool ok = false;
    if (transactionIntact()) {
        ok = sqlite3_exec(m_db, "COMMIT TRANSACTION", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!ok && sqlite3_get_autocommit(m_db) == 0) {
            sqlite3_exec(m_db, "ROLLBACK TRANSACTION", nullptr, nullptr, nullptr);
        }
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
    // A transaction SQLite already rolled back has nothing left to undo.
    bool ok = true;
    if (transactionIntact()) {
        ok = sqlite3_exec(m_db, "ROLLBACK TRANSACTION", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    --m_transactionDepth;
    m_mutex.unlock();
    return ok;
}

bool Database::inTransaction() const {
    QMutexLocker lock(&m_mutex);
    return m_transactionDepth > 0;
}

Database::Integrity Database::checkIntegrity(CheckDepth depth) {
    RecordSet rs = query(depth == CheckDepth::Full ? QStringLiteral("PRAGMA integrity_check")
                                                   : QStringLiteral("PRAGMA quick_check"));
    const bool ok = rs.next() && rs.textAt(0) == QStringLiteral("ok") && !rs.next();
    if (rs.failed()) {
        // A damaged file can make the check itself fail; a lock only makes it wait.
        const int code = rs.errorCode() & 0xff;
        return !isOpen() || code == SQLITE_BUSY || code == SQLITE_LOCKED ? Integrity::Busy
                                                                         : Integrity::Damaged;
    }
    // Any row but a single "ok" is a problem found.
    return ok ? Integrity::Sound : Integrity::Damaged;
}

bool Database::backupTo(const QString& path, const CopyProgress& progress) {
    QMutexLocker lock(&m_mutex);
    if (m_db == nullptr) {
        return false;
    }
    sqlite3* target = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &target,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        sqlite3_close_v2(target);
        return false;
    }
    // The target is a temporary file that a failed copy throws away: no journal beside it (a
    // killed copy leaves one file, not two). The commit still syncs it to the disk, so a backup
    // renamed into place afterwards is complete also after a power failure.
    bool ok =
        sqlite3_exec(target, "PRAGMA journal_mode = OFF", nullptr, nullptr, nullptr) == SQLITE_OK;
    // The read lock is taken first by a read transaction, which waits for another program's
    // lock through the connection's busy handler (the backup's own step would fail at once
    // and could starve behind a busy writer). Inside a read transaction of this connection the
    // lock is held already. It is held from the first step to the last, so every step copies
    // from the same committed state and no other program's commit can restart the copy.
    const bool ownReadTransaction = sqlite3_get_autocommit(m_db) != 0;
    ok = ok && (!ownReadTransaction ||
                sqlite3_exec(m_db, "BEGIN DEFERRED TRANSACTION; SELECT count(*) FROM sqlite_master",
                             nullptr, nullptr, nullptr) == SQLITE_OK);
    if (ok) {
        sqlite3_backup* backup = sqlite3_backup_init(target, "main", m_db, "main");
        int rc = backup != nullptr ? SQLITE_OK : SQLITE_ERROR;
        while (rc == SQLITE_OK) {
            rc = sqlite3_backup_step(backup, kPagesPerCopyStep);
            if (progress && (rc == SQLITE_OK || rc == SQLITE_DONE)) {
                const int total = sqlite3_backup_pagecount(backup);
                progress(total - sqlite3_backup_remaining(backup), total);
            }
        }
        ok = rc == SQLITE_DONE;
        ok = sqlite3_backup_finish(backup) == SQLITE_OK && ok;
    }
    if (ownReadTransaction && sqlite3_get_autocommit(m_db) == 0) {
        sqlite3_exec(m_db, "COMMIT TRANSACTION", nullptr, nullptr, nullptr);
    }
    ok = sqlite3_close(target) == SQLITE_OK && ok;
    if (!ok) {
        sqlite3_close_v2(target);
    }
    return ok;
}

bool Database::replaceContentWith(Database& source) {
    if (&source == this) {
        return false;
    }
    QMutexLocker lock(&m_mutex);
    QMutexLocker sourceLock(&source.m_mutex);
    // The copy needs the connection to itself: inside a transaction it fails here, and with a
    // query still being read SQLite refuses to start it.
    if (m_db == nullptr || source.m_db == nullptr || m_transactionDepth > 0 ||
        sqlite3_get_autocommit(m_db) == 0) {
        return false;
    }
    sqlite3_backup* backup = sqlite3_backup_init(m_db, "main", source.m_db, "main");
    if (backup == nullptr) {
        return false;
    }
    // One step for all pages: the content is replaced in a single write transaction.
    const int rc = sqlite3_backup_step(backup, -1);
    return sqlite3_backup_finish(backup) == SQLITE_OK && rc == SQLITE_DONE;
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
