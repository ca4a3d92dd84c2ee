#include "core/store/Database.h"

#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <vector>

Database::Database() = default;

Database::~Database() {
    close();
}

bool Database::open(const QString& path, bool mayCreate) {
    // Every call on the connection is serialised by m_mutex, so SQLite's own mutex is not
    // needed.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (mayCreate) {
        flags |= SQLITE_OPEN_CREATE;
    }
    return openWith(path, flags, mayCreate);
}

bool Database::openReadOnly(const QString& path) {
    return openWith(path, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, false);
}

bool Database::openWith(const QString& path, int flags, bool mayCreate) {
    QMutexLocker lock(&m_mutex);
    close();
    if (!mayCreate && !QFileInfo(path).isFile()) {
        return false;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr) != SQLITE_OK) {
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
    m_generation = std::max(readGeneration(), 0);
    m_replaced = false;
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
    // The write lock is held now: no restore can land between this check and the commit.
    if (m_transactionDepth == 0 && (m_replaced || readGeneration() != m_generation)) {
        sqlite3_exec(m_db, "ROLLBACK TRANSACTION", nullptr, nullptr, nullptr);
        // The handler hears of a replacement once, at the first refusal.
        const std::function<void()> handler = m_replaced ? nullptr : m_replacedHandler;
        m_replaced = true;
        m_mutex.unlock();
        if (handler) {
            handler();
        }
        return false;
    }
    ++m_transactionDepth;
    return true;
}

int Database::readGeneration() const {
    QMutexLocker lock(&m_mutex);
    if (m_db == nullptr) {
        return -1;
    }
    sqlite3_stmt* st = nullptr;
    int value = -1;
    if (sqlite3_prepare_v2(m_db, "PRAGMA user_version", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
        value = sqlite3_column_int(st, 0);
    }
    sqlite3_finalize(st);
    return value;
}

int Database::generation() const {
    QMutexLocker lock(&m_mutex);
    return m_generation;
}

bool Database::wasReplaced() const {
    QMutexLocker lock(&m_mutex);
    return m_replaced;
}

void Database::acceptReplacement() {
    QMutexLocker lock(&m_mutex);
    const int present = readGeneration();
    if (present >= 0) {
        m_generation = present;
        m_replaced = false;
    }
}

void Database::setReplacedHandler(std::function<void()> handler) {
    QMutexLocker lock(&m_mutex);
    m_replacedHandler = std::move(handler);
}

int Database::newGeneration(int present) {
    int generation = present;
    while (generation == present) {
        generation = static_cast<int>(
            QRandomGenerator::global()->bounded(1, std::numeric_limits<int>::max()));
    }
    return generation;
}

bool Database::setGeneration(int generation) {
    // A pragma takes no bound value; the text is built from an int, never from input.
    return execute(QStringLiteral("PRAGMA user_version = %1").arg(generation));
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

namespace {

// One integer a pragma gives, or -1.
qint64 pragmaNumber(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    qint64 value = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
        value = sqlite3_column_int64(st, 0);
    }
    sqlite3_finalize(st);
    return value;
}

bool inWalMode(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    bool wal = true;  // when unsure, the caller takes the page-by-page copy
    if (sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
        const auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        wal = mode == nullptr || sqlite3_stricmp(mode, "wal") == 0;
    }
    sqlite3_finalize(st);
    return wal;
}

// Copies the database file's bytes into path while the caller holds a read transaction. In the
// rollback-journal modes that lock keeps every writer out of the file, so its bytes are one
// committed state; they are read through SQLite's own open file (a second descriptor of the file
// would cost SQLite its locks when closed). Returns false when this copy cannot be used (then
// nothing was written that the page-by-page copy does not replace) or failed.
bool copyFileBytes(sqlite3* db, const QString& path, const Database::CopyProgress& progress,
                   bool& usable) {
    usable = false;
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
        file == nullptr || file->pMethods == nullptr || inWalMode(db)) {
        return false;
    }
    const qint64 pageSize = pragmaNumber(db, "PRAGMA page_size");
    const qint64 pages = pragmaNumber(db, "PRAGMA page_count");
    if (pageSize <= 0 || pages < 0) {
        return false;
    }
    usable = true;
    const int fd =
        ::open(path.toUtf8().constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    const qint64 pagesPerStep = Database::kPagesPerCopyStep;
    std::vector<char> buffer(static_cast<size_t>(pageSize * pagesPerStep));
    bool ok = true;
    for (qint64 page = 0; ok && page < pages; page += pagesPerStep) {
        const qint64 count = std::min(pagesPerStep, pages - page);
        const int bytes = static_cast<int>(count * pageSize);
        ok = file->pMethods->xRead(file, buffer.data(), bytes, page * pageSize) == SQLITE_OK;
        for (qint64 written = 0; ok && written < bytes;) {
            const ssize_t n =
                ::write(fd, buffer.data() + written, static_cast<size_t>(bytes - written));
            ok = n > 0;
            written += n > 0 ? n : 0;
        }
        if (ok && progress) {
            progress(static_cast<int>(page + count), static_cast<int>(pages));
        }
    }
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    return ok;
}

}  // namespace

bool Database::backupTo(const QString& path, const CopyProgress& progress) {
    QMutexLocker lock(&m_mutex);
    if (m_db == nullptr) {
        return false;
    }
    // Outside any transaction of its own, the file is copied as it lies under a read lock: as
    // fast as copying the file. A write transaction of this connection (its changes may be
    // half in the file) or a database in WAL mode (committed pages may still be in the log)
    // takes SQLite's page-by-page copy instead.
    if (sqlite3_get_autocommit(m_db) != 0) {
        const bool reading =
            sqlite3_exec(m_db, "BEGIN DEFERRED TRANSACTION; SELECT count(*) FROM sqlite_master",
                         nullptr, nullptr, nullptr) == SQLITE_OK;
        bool usable = false;
        const bool copied = reading && copyFileBytes(m_db, path, progress, usable);
        if (sqlite3_get_autocommit(m_db) == 0) {
            sqlite3_exec(m_db, "COMMIT TRANSACTION", nullptr, nullptr, nullptr);
        }
        if (usable) {
            return copied;
        }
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
    const int generation = source.readGeneration();
    // One step for all pages: the content is replaced in a single write transaction.
    const int rc = sqlite3_backup_step(backup, -1);
    const bool ok = sqlite3_backup_finish(backup) == SQLITE_OK && rc == SQLITE_DONE;
    if (ok) {
        m_generation = std::max(generation, 0);
        m_replaced = false;
    }
    return ok;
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
