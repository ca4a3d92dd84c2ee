#pragma once

// The floor of the record list's load: the list's rows read straight from SQLite with a fixed
// query written here, never one built by the code under test, so the floor cannot move with
// the program. It is the plain query of "所有记录": every record of one account, newest first,
// in the order of the time index; every row stepped and every column the list shows touched.

#include <sqlite3.h>

#include <cstddef>

namespace ListReadFloor {

inline constexpr const char* kSql =
    "SELECT id, addtime, lb, q1, q2, fl, ljr, bs FROM main_brov WHERE userid = ? "
    "ORDER BY addtime DESC";

// Keeps a value the compiler would otherwise drop as unused.
template <typename T>
inline void keep(const T& value) {
    asm volatile("" : : "r,m"(value) : "memory");
}

// Prepares, binds userId, steps every row reading every column, finalises. Returns the rows
// read, -1 on a failure.
inline int read(sqlite3* db, int userId = 1) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, kSql, -1, &st, nullptr) != SQLITE_OK ||
        sqlite3_bind_int(st, 1, userId) != SQLITE_OK) {
        sqlite3_finalize(st);
        return -1;
    }
    int rows = 0;
    double amounts = 0;
    size_t bytes = 0;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        ++rows;
        bytes += static_cast<size_t>(sqlite3_column_int64(st, 0));
        for (int c : {1, 2, 5, 6, 7}) {
            keep(sqlite3_column_text(st, c));
            bytes += static_cast<size_t>(sqlite3_column_bytes(st, c));
        }
        amounts += sqlite3_column_double(st, 3) - sqlite3_column_double(st, 4);
    }
    sqlite3_finalize(st);
    keep(amounts);
    keep(bytes);
    return rc == SQLITE_DONE ? rows : -1;
}

}  // namespace ListReadFloor
