/*
 * Loads the options kept in memory from the settings store, one readSetting() call per key, each
 * passing the default to fall back on. Text options are kept as read, while numeric ones go
 * through leadingInteger(). The defaults repeat the member initialisers in the header, so a change
 * to one has to be made in both.
 */
#include "core/store/LedgerSettings.h"

#include "core/store/SettingsStore.h"
#include "core/text/TextFormats.h"

LedgerSettings LedgerSettings::read(const SettingsStore& s) {
    LedgerSettings r;
    // Kept as read, without a range check; entryGridRows() clamps it, so 0 gives 1 row and 50000
    // gives 20000.
    r.tableRows = leadingInteger(s.readSetting(QStringLiteral("表格行数"), QStringLiteral("50")));
    r.loadMode = s.readSetting(QStringLiteral("加载方式"), QStringLiteral("b"));
    r.loadModeAfterAdding = s.readSetting(QStringLiteral("加载方式2"), QStringLiteral("bb"));
    r.protectEdit = s.readSetting(QStringLiteral("m1"), QStringLiteral("否"));
    r.protectDelete = s.readSetting(QStringLiteral("m2"), QStringLiteral("否"));
    r.protectCompareChart = s.readSetting(QStringLiteral("m3"), QStringLiteral("否"));
    r.protectItemChart = s.readSetting(QStringLiteral("m4"), QStringLiteral("否"));
    r.protectExport = s.readSetting(QStringLiteral("m5"), QStringLiteral("否"));
    r.lockRecordTime = s.readSetting(QStringLiteral("m7"), QStringLiteral("否"));
    r.protectPrint = s.readSetting(QStringLiteral("m8"), QStringLiteral("否"));
    r.closeMode = s.readSetting(QStringLiteral("关闭方式"), QString());
    r.backupOnClose = s.readSetting(QStringLiteral("是否备份"), QStringLiteral("是"));
    r.printMode = s.readSetting(QStringLiteral("打印方式"), QStringLiteral("a"));
    r.timeMode = s.readSetting(QStringLiteral("时间模式"), QStringLiteral("a"));
    // -1 cannot equal a 0x00BBGGRR colour, as even white is 16777215.
    r.foreColor = leadingInteger(s.readSetting(QStringLiteral("前景色"), QStringLiteral("-1")));
    r.backColor = leadingInteger(s.readSetting(QStringLiteral("背景色"), QStringLiteral("-1")));
    r.colourMode = leadingInteger(s.readSetting(QStringLiteral("着色方式"), QStringLiteral("0")));
    return r;
}
