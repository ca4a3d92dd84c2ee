#pragma once

#include <QString>
#include <QStringList>

class AppContext;
struct LedgerSettings;

// The everyday options as the advanced settings window holds them: each group of radio buttons
// as the index of its ticked button, the rows box as typed, the highlighting drop-down's item.
// The colours are not here: the window changes them in memory at once (SettingColour), and a
// save writes what memory holds.
struct AdvancedSettings {
    // "加载所有记录", "加载今天的账目", "加载昨天的账目", "加载本月的账目", "不自动加载记录".
    enum LoadChoice { LoadAll = 0, LoadToday, LoadYesterday, LoadThisMonth, LoadNothing };
    // "最小化到托盘图标", "退出程序", "提示选择项".
    enum CloseChoice { CloseToTray = 0, CloseExits, CloseAsks };
    // "精简版", "多功能版".
    enum PrintChoice { PrintSimple = 0, PrintMultiFunction };
    // "日期+时间", "日期+星期几", "只显示日期".
    enum TimeChoice { TimeWithClock = 0, TimeWithWeekday, TimeDateOnly };

    int loadChoice = LoadToday;    // 登录账本后 (加载方式)
    int reloadChoice = LoadToday;  // 添加新收支后 (加载方式2)
    QString tableRowsText = "50";  // 表格行数, as typed
    int closeChoice = CloseAsks;   // 关闭方式
    bool backupOnClose = false;    // 是否备份
    QString backupDir;             // 备份位置, as the box holds it
    QString keptBackupsText;  // 保留备份份数, as the box holds it: empty keeps every backup
    QString historyDaysText = "180";  // 修改历史保留天数, as the box holds it
    int printChoice = PrintSimple;    // 打印方式
    int timeChoice = TimeWithClock;   // 时间模式
    int colourMode = 0;               // 着色方式: the highlighting item, 0 "不着色" to 4
    bool budgetWarnings = true;       // 预算提醒: a message after a save that crosses a budget

    // The window's opening state from the values in memory; backupDir as given.
    static AdvancedSettings fromMemory(const LedgerSettings& settings, const QString& backupDir);
    // fromMemory() with 备份位置 read from set.ini at this moment (default: the default
    // backup folder of the program's folders), 保留备份份数 from set.ini as a number (empty
    // when every backup is kept), 修改历史保留天数 as the number of days kept and 预算提醒 from
    // set.ini (on unless "否").
    static AdvancedSettings load(AppContext& context);

    // Codes of set.ini for the choices: "a"–"d" or "e"; "aa"–"dd" or "ee"; "a", "b" or "";
    // "a" or "b"; "a", "b" or "c". A choice out of range gives the last code.
    static QString loadModeCode(int choice);
    static QString reloadModeCode(int choice);
    static QString closeModeCode(int choice);
    static QString printModeCode(int choice);
    static QString timeModeCode(int choice);

    // The 保留备份份数 box as set.ini keeps it: a whole number from 1 to 999, or empty (every
    // backup kept) for an empty box and for anything else typed, so a slip never removes backups.
    static QString keptBackupsFromText(const QString& text);

    // The rows box as a number: truncated to a whole number; 0 or less, and a text that is not
    // a number, give 50; above 20000 gives 20000 and sets *capped.
    static int tableRowsFromText(const QString& text, bool* capped = nullptr);
};

// What "保存设置" did.
struct AdvancedSettingsOutcome {
    int tableRows = 50;  // the rows value saved
    // For the user, in this order: the rows cap (when the typed number was above 20000), then
    // the failure to write set.ini (when a key could not be written).
    QStringList messages;
    bool fileWritten = true;  // every key reached set.ini

    static QString rowsCappedText();
    static QString fileNotWrittenText();
};

// "保存设置": every key into memory and into set.ini, in the window's order (加载方式 and
// 加载方式2 both decided before either is written; 前景色 and 背景色 from memory), then the
// operation-log entry "修改设置"/"修改高级设置" (when the log is on). The account's snapshot of
// set.ini is left as it is (the super-management save takes it). The values in memory apply also
// when set.ini cannot be written; then every key is still tried and the outcome says so once.
AdvancedSettingsOutcome saveAdvancedSettings(AppContext& context, const AdvancedSettings& form);
