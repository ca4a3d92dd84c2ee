#pragma once

#include <QString>

#include <algorithm>

class SettingsStore;

// The options of set.ini that the main window reads when it opens and keeps in memory.
// The settings windows change a value here and in the file together.
struct LedgerSettings {
    int tableRows = 50;                  // 表格行数
    QString loadMode = "b";              // 加载方式
    QString loadModeAfterAdding = "bb";  // 加载方式2
    QString protectEdit = "否";          // m1
    QString protectDelete = "否";        // m2
    QString protectCompareChart = "否";  // m3
    QString protectItemChart = "否";     // m4
    QString protectExport = "否";        // m5
    QString lockRecordTime = "否";       // m7
    QString protectPrint = "否";         // m8
    QString closeMode;                   // 关闭方式
    QString backupOnClose = "是";        // 是否备份
    QString printMode = "a";             // 打印方式
    QString timeMode = "a";              // 时间模式
    int foreColor = -1;                  // 前景色, 0x00BBGGRR or -1
    int backColor = -1;                  // 背景色
    int colourMode = 0;                  // 着色方式

    // Reads every key above with its default, in the order the main window reads them.
    static LedgerSettings read(const SettingsStore& store);

    // The most rows 表格行数 may ask for.
    static constexpr int kMostTableRows = 20000;
    // The rows of an entry grid: 表格行数 within 1 … kMostTableRows whatever the file says (a
    // hand-edited 0 would leave no row to type into, 10^8 would build a grid nobody can use).
    int entryGridRows() const { return std::clamp(tableRows, 1, kMostTableRows); }
};

// Defaults of the keys that are not read into LedgerSettings.
namespace SettingDefaults {
inline QString logSwitch() {
    return QStringLiteral("否");
}  // m6
}  // namespace SettingDefaults
