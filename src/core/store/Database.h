#pragma once

#include <QRecursiveMutex>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <atomic>
#include <functional>

#include "core/store/RecordSet.h"
#include "core/store/Statement.h"

struct sqlite3;

// One SQLite connection shared by the window thread and workers. The connection is opened
// without SQLite's own mutex: every call on it (statements, steps, column reads, finalising)
// runs under this object's recursive lock, and a transaction holds that lock from begin to
// commit or rollback so another thread's statements never land inside it. Operations report
// failure as false or a failed RecordSet and never throw. Every value reaches SQL as a bound
// parameter.
class Database {
public:
    // How long a statement waits for another program's lock before it fails.
    static constexpr int kDefaultBusyTimeoutMs = 5000;

    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens the file. With mayCreate false a missing file gives false and nothing is created;
    // a file that is not a readable SQLite database also gives false and is left unchanged.
    // An open connection is closed first.
    bool open(const QString& path, bool mayCreate);
    bool isOpen() const;

    // Applies at once to an open connection and to every later open.
    void setBusyTimeout(int milliseconds);
    int busyTimeout() const { return m_busyTimeoutMs.load(); }

    // Runs the whole text (one or more statements) when params is empty; with params, runs
    // the single statement with the values bound in order (QString, numbers, null QVariant).
    // With params, also reports the new row id and the number of rows changed, both read
    // under the connection lock so another thread's statement cannot change them in between.
    // Inside a transaction that SQLite has already rolled back (after a full disk, say) nothing
    // runs and the result is false, so a failed batch can never go on in autocommit mode.
    bool execute(const QString& sql, const QVariantList& params = {}, qint64* insertId = nullptr,
                 int* changedRows = nullptr);
    RecordSet query(const QString& sql, const QVariantList& params = {});

    // BEGIN IMMEDIATE: the write lock is taken at the start, so a busy ledger makes the
    // transaction wait (up to the busy timeout) once, before anything is written. Under that
    // lock the file's generation is compared with the one this connection read: when another
    // connection replaced the whole content since (a restore), the transaction is refused,
    // wasReplaced() turns true and the replaced handler is called (at the first refusal), so
    // nothing is written on what this program still shows of the old content.
    bool beginTransaction();
    // False, with nothing committed, when SQLite already ended the transaction or the commit
    // fails (then it is rolled back).
    bool commitTransaction();
    bool rollbackTransaction();
    bool inTransaction() const;
    // True while a transaction begun here is still open in SQLite.
    bool transactionIntact() const;

    // Opens an existing file for reading only: nothing in it (or beside it) is ever written.
    // False for a missing file or one that is not a readable SQLite database.
    bool openReadOnly(const QString& path);
    // True when the file begins with the header every SQLite 3 database file has: a file that
    // has it but cannot be opened is a damaged database rather than some other file.
    static bool hasDatabaseHeader(const QString& path);

    // PRAGMA quick_check over the whole file (it reads every page: tenths of a second for a
    // million records when the file is cached); Full runs PRAGMA integrity_check, which also
    // checks that every index matches its table. Busy: another program kept the file locked past
    // the busy timeout, or the connection is closed, so nothing could be checked.
    enum class Integrity { Sound, Damaged, Busy };
    enum class CheckDepth { Quick, Full };
    Integrity checkIntegrity(CheckDepth depth = CheckDepth::Quick);

    // The pages of a copy done so far and the pages of the whole database, after each step of
    // the copy. Called on the copying thread while the connection lock is held: it must not
    // call into this connection.
    using CopyProgress = std::function<void(int copiedPages, int totalPages)>;
    // Pages copied by one step of a backup: small enough for a progress that moves in steps of
    // about a percent on a large ledger, large enough for the steps to cost nothing.
    static constexpr int kPagesPerCopyStep = 1024;

    // Copies the whole database, as one consistent state, into the file at path with SQLite's
    // online backup, replacing what the file held. The connection lock is held for the whole
    // copy, so a transaction of another thread lands in the copy whole or not at all; another
    // program's lock is waited for up to the busy timeout. False when the connection is closed
    // or inside a write transaction, the target cannot be written or the source stayed locked;
    // the target file may then hold anything (the caller writes into a temporary file). The
    // target is written without a journal (a failed copy is thrown away whole by the caller) and
    // synced to the disk before this returns.
    bool backupTo(const QString& path, const CopyProgress& progress = {});

    // Replaces the whole content of this database with the content of source, through SQLite's
    // online backup into this connection: one write transaction of this database, so another
    // program sees the old content or the new one, never a mixture, and a failure changes
    // nothing. Another program's lock is waited for up to the busy timeout. False when either
    // connection is closed, this connection is inside a transaction or still reading a query,
    // or the copy fails. The source's generation becomes this connection's own.
    bool replaceContentWith(Database& source);

    void close();

    // The generation of the content: the file's PRAGMA user_version (a header field, not a
    // table), read when the connection opens. Our own writes leave it alone; replacing the whole
    // content (a restore) gives the file a new one.
    int generation() const;
    // True once a transaction was refused because the content was replaced by another
    // connection; stays true until acceptReplacement().
    bool wasReplaced() const;
    // Takes the file's generation as this connection's own again (after the program reloaded
    // what it shows), so transactions run again.
    void acceptReplacement();
    // Called once per replacement, at the first transaction refused because of it, on the
    // thread that tried to begin the transaction and without the connection lock held.
    void setReplacedHandler(std::function<void()> handler);
    // A generation for new content: a random one other than the file's present generation, so
    // two restores from two copies at once never give the same one.
    static int newGeneration(int present);
    // Sets the file's generation (only for a copy about to replace a ledger's content).
    bool setGeneration(int generation);

    // The connection lock: held by a transaction from begin to commit/rollback and around
    // each single call. Statements and record sets step and read under it too.
    QRecursiveMutex& mutex() const { return m_mutex; }
    // The raw handle, for the store's own statements; call only with mutex() held.
    sqlite3* handle() const { return m_db; }

private:
    // Opens path with SQLite's open flags; a missing file fails unless it may be created.
    bool openWith(const QString& path, int flags, bool mayCreate);

    sqlite3* m_db = nullptr;
    mutable QRecursiveMutex m_mutex;
    // The file's user_version as read now, or -1.
    int readGeneration() const;

    int m_transactionDepth = 0;
    std::atomic<int> m_busyTimeoutMs{kDefaultBusyTimeoutMs};
    int m_generation = 0;
    bool m_replaced = false;
    std::function<void()> m_replacedHandler;
};

// Rolls back unless committed: the batch writes of the program either land whole or not at all.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool isActive() const { return m_active; }
    bool commit();
    void rollback();

private:
    Database& m_db;
    bool m_active = false;
};
