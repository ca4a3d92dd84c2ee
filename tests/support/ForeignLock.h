#pragma once

#include <QString>

#include <sqlite3.h>

// Another program holding a lock on a database file, through its own raw connection:
//   Read       a read transaction (others may still begin writing, but cannot commit)
//   Write      BEGIN IMMEDIATE (others can read but not begin writing)
//   Exclusive  BEGIN EXCLUSIVE (others can neither read nor write)
class ForeignLock {
public:
    enum class Kind { Read, Write, Exclusive };

    ForeignLock(const QString& path, Kind kind) {
        const char* begin = kind == Kind::Read    ? "BEGIN; SELECT count(*) FROM sqlite_master;"
                            : kind == Kind::Write ? "BEGIN IMMEDIATE"
                                                  : "BEGIN EXCLUSIVE";
        // Like any program, it waits a while for a lock the program holds for a moment (the
        // window's reads after a load run on workers).
        m_holding = sqlite3_open(path.toUtf8().constData(), &m_db) == SQLITE_OK &&
                    sqlite3_busy_timeout(m_db, 5000) == SQLITE_OK &&
                    sqlite3_exec(m_db, begin, nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~ForeignLock() { release(); }
    ForeignLock(const ForeignLock&) = delete;
    ForeignLock& operator=(const ForeignLock&) = delete;

    bool holding() const { return m_holding; }
    void release() {
        if (m_db != nullptr) {
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(m_db);
            m_db = nullptr;
        }
        m_holding = false;
    }

private:
    sqlite3* m_db = nullptr;
    bool m_holding = false;
};
