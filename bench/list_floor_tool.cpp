// The floor of the record list's load, run alone in a process of its own: the fixed query of
// ListReadFloor.h read raw from a ledger file, after one read that brings the file into the
// page cache. Prints the time of each read in milliseconds, one a line, then their median.
//   list_floor_tool <ledger> [reads=3] [userid=1]
// bench/e2e_load.sh measures the real program's load against it.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "ListReadFloor.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: list_floor_tool <ledger> [reads=3] [userid=1]\n");
        return 2;
    }
    const int reads = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const int userId = argc > 3 ? std::atoi(argv[3]) : 1;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        sqlite3_close(db);
        return 1;
    }
    const int rows = ListReadFloor::read(db, userId);
    if (rows < 0) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        sqlite3_close(db);
        return 1;
    }
    std::vector<double> ms;
    for (int i = 0; i < reads; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (ListReadFloor::read(db, userId) != rows) {
            std::fprintf(stderr, "the ledger read back differently\n");
            sqlite3_close(db);
            return 1;
        }
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        std::printf("read %.1f\n", ms.back());
    }
    sqlite3_close(db);
    std::sort(ms.begin(), ms.end());
    std::printf("rows %d\nmedian %.1f\n", rows, ms[ms.size() / 2]);
    return 0;
}
