#pragma once

class AppContext;

// The options of "账本超级管理": which operations ask for the ledger password, whether the
// operation log is written, and whether the time of new records is locked. Each flag is one
// check box of the window ("是" when ticked).
struct SuperSettings {
    bool protectEdit = false;          // m1 修改收支
    bool protectDelete = false;        // m2 删除收支
    bool protectCompareChart = false;  // m3 收支图表
    bool protectItemChart = false;     // m4 项目图表
    bool protectExport = false;        // m5 导出表格
    bool logOn = false;                // m6 开启操作日志
    bool lockRecordTime = false;       // m7 锁定添加收支的时间
    bool protectPrint = false;         // m8 打印本页

    // The options as they are in force: the protections and the time lock from the settings in
    // memory, the log from the log switch.
    static SuperSettings inForce(AppContext& context);

    bool operator==(const SuperSettings&) const = default;
};

// What a save did besides storing the options.
struct SuperSaveOutcome {
    // The log was asked to be switched on but its file could not be made or opened as a log:
    // the log stays off and m6 is written "否". Every other option is saved all the same.
    bool logOpenFailed = false;
    // False when at least one key could not be written to set.ini; the values in memory apply
    // for this run all the same.
    bool settingsFileWritten = true;
    // False when the copy of set.ini could not be stored in the account's snapshot row, and when
    // it was not taken because set.ini did not take every option (the row keeps its last copy).
    bool snapshotSaved = true;
};

// "保存设置": stores m1 to m5, switches the log (making the log file from its template when
// missing and opening it, or closing it; a close waits for a log write in progress), writes m6,
// m7, the log entry "修改设置"/"修改超级设置" when the log is on afterwards, m8, and finally the
// snapshot of set.ini for the logged-in account. Each option goes into memory and set.ini
// together, so a protection applies to the very next request. Runs on the window thread.
SuperSaveOutcome saveSuperSettings(AppContext& context, const SuperSettings& chosen);
