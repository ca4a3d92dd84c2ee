#pragma once

#include <QRecursiveMutex>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>

#include "store/RecordSet.h"

struct sqlite3;

// One SQLite connection shared by the window thread and workers. SQLite runs in serialized
// mode; in addition a transaction holds the connection for its whole length so another
// thread's statements never land inside it. Operations report failure as false or an empty
// RecordSet and never throw. Every value reaches SQL as a bound parameter.
class Database {
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens the file. With mayCreate false a missing file gives false and nothing is created;
    // a file that is not a readable SQLite database also gives false and is left unchanged.
    // An open connection is closed first.
    bool open(const QString& path, bool mayCreate);
    bool isOpen() const;

    // Runs the whole text (one or more statements) when params is empty; with params, runs
    // the single statement with the values bound in order (QString, numbers, null QVariant).
    // With params, also reports the new row id and the number of rows changed, both read
    // under the connection lock so another thread's statement cannot change them in between.
    bool execute(const QString& sql, const QVariantList& params = {}, qint64* insertId = nullptr,
                 int* changedRows = nullptr);
    RecordSet query(const QString& sql, const QVariantList& params = {});

    bool beginTransaction();
    bool commitTransaction();
    bool rollbackTransaction();
    bool inTransaction() const;

    void close();

    // The connection lock: held by a transaction from begin to commit/rollback and around
    // each single call. Record sets step under it too.
    QRecursiveMutex& mutex() const { return m_mutex; }
    sqlite3* handle() const { return m_db; }

private:
    bool bindAndRun(const QString& sql, const QVariantList& params, qint64* insertId,
                    int* changedRows);

    sqlite3* m_db = nullptr;
    mutable QRecursiveMutex m_mutex;
    int m_transactionDepth = 0;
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

// Binds values to a prepared statement: QString as UTF-8 text, integers, doubles, null.
bool bindValues(struct sqlite3_stmt* statement, const QVariantList& params);
