/*
 * Turns the settings in memory and in set.ini into the form of the advanced settings window, and a
 * form back into both. Each group of radio buttons is an index into a fixed list of codes, read
 * one way by choiceOf() and the other by codeOf(), so the order of a list must match its enum in
 * the header. saveAdvancedSettings() first normalises the form and updates memory while it
 * collects key and value pairs, then writes the pairs to set.ini in one loop, and last adds the
 * log entry. Problems come back as messages in the outcome.
 */
#include "core/settings/AdvancedSettings.h"

#include <QList>
#include <QPair>

#include <cmath>

#include "core/backup/BackupRetention.h"
#include "core/budget/BudgetWarnings.h"
#include "core/history/HistoryRetention.h"
#include "core/oplog/OperationLog.h"
#include "core/settings/SettingsFileFailure.h"
#include "core/startup/AppContext.h"
#include "core/store/LedgerSettings.h"
#include "core/store/SettingsStore.h"
#include "core/text/TextFormats.h"

namespace {

// Stands in for a row count that is not positive once its fraction is cut off.
constexpr int kDefaultRows = 50;
constexpr int kMostRows = LedgerSettings::kMostTableRows;

// The index of code in codes; the last index for any other text.
int choiceOf(const QString& code, const QStringList& codes) {
    // indexOf() compares whole strings and case: "c" in the load codes gives 2, while "C" or "x"
    // is not found and gives 4, the last index.
    const qsizetype at = codes.indexOf(code);
    return static_cast<int>(at >= 0 ? at : codes.size() - 1);
}

// The range test comes before at(), which must not be called with an index outside the list. A
// choice of -1 or 7 on the load codes gives "e".
QString codeOf(int choice, const QStringList& codes) {
    return choice >= 0 && choice < codes.size() ? codes.at(choice) : codes.last();
}

// Built at the first call and kept until the program ends, so the returned reference stays valid.
// Both lookups use the last entry as their fallback, so a code added at the end would also change
// what unknown values mean.
const QStringList& loadCodes() {
    static const QStringList codes{"a", "b", "c", "d", "e"};
    return codes;
}
// The same five choices in the same order as loadCodes(), in the doubled spelling that 加载方式2 uses;
// a single "b" is unknown here and would give index 4.
const QStringList& reloadCodes() {
    static const QStringList codes{"aa", "bb", "cc", "dd", "ee"};
    return codes;
}
const QStringList& closeCodes() {
    static const QStringList codes{"a", "b", ""};
    return codes;
}
const QStringList& printCodes() {
    static const QStringList codes{"a", "b"};
    return codes;
}
const QStringList& timeCodes() {
    static const QStringList codes{"a", "b", "c"};
    return codes;
}

}  // namespace

AdvancedSettings AdvancedSettings::fromMemory(const LedgerSettings& settings,
                                              const QString& backupDir) {
    // The kept backups, the history days and the budget warnings have no source in the arguments,
    // so they keep the defaults of the struct here; load() fills them in afterwards.
    AdvancedSettings form;
    form.loadChoice = choiceOf(settings.loadMode, loadCodes());
    form.reloadChoice = choiceOf(settings.loadModeAfterAdding, reloadCodes());
    form.tableRowsText = QString::number(settings.tableRows);
    // "提示选择项" is the last choice: an empty 关闭方式 and any unknown one both land there.
    form.closeChoice = choiceOf(settings.closeMode, closeCodes());
    form.backupOnClose = isYes(settings.backupOnClose);
    form.backupDir = backupDir;
    // Only "a" is the simple print; anything else shows the multi-function one.
    form.printChoice = settings.printMode == QLatin1String("a") ? PrintSimple : PrintMultiFunction;
    form.timeChoice = choiceOf(settings.timeMode, timeCodes());
    form.colourMode = settings.colourMode;
    return form;
}

AdvancedSettings AdvancedSettings::load(AppContext& context) {
    const QString backupDir = context.settingsStore().readSetting(
        QStringLiteral("备份位置"), context.folders().defaultBackupDir());
    AdvancedSettings form = fromMemory(context.settings(), backupDir);
    // The stored text goes through the same filter as a typed one, so the box opens with a plain
    // number or empty, even when set.ini was edited by hand.
    form.keptBackupsText = keptBackupsFromText(
        context.settingsStore().readSetting(BackupRetention::settingKey(), QString()));
    form.budgetWarnings = BudgetWarnings::enabled(context);
    form.historyDaysText =
        QString::number(HistoryRetention::daysFromSettings(context.settingsStore()));
    return form;
}

QString AdvancedSettings::loadModeCode(int choice) {
    return codeOf(choice, loadCodes());
}
QString AdvancedSettings::reloadModeCode(int choice) {
    return codeOf(choice, reloadCodes());
}
QString AdvancedSettings::closeModeCode(int choice) {
    return codeOf(choice, closeCodes());
}
QString AdvancedSettings::printModeCode(int choice) {
    return codeOf(choice, printCodes());
}
QString AdvancedSettings::timeModeCode(int choice) {
    return codeOf(choice, timeCodes());
}

QString AdvancedSettings::keptBackupsFromText(const QString& text) {
    const int kept = BackupRetention::keptFromText(text);
    return kept > 0 ? QString::number(kept) : QString();
}

int AdvancedSettings::tableRowsFromText(const QString& text, bool* capped) {
    const double value = amountValue(text);
    if (capped != nullptr) {
        *capped = value > kMostRows;
    }
    // The limit is tested on the untruncated number and before the cast to int, because converting
    // a double too large for int is undefined. 20000 passes uncapped, while 20000.5 counts as
    // above the limit and gives 20000.
    if (value > kMostRows) {
        return kMostRows;
    }
    // Cuts towards zero: 30.9 gives 30, and 0.5 becomes 0 and so falls back to 50.
    const double whole = std::trunc(value);
    return whole <= 0 ? kDefaultRows : static_cast<int>(whole);
}

QString AdvancedSettingsOutcome::rowsCappedText() {
    return QStringLiteral("表格行数上限为20000行！系统将自动帮您设置为20000行。");
}

QString AdvancedSettingsOutcome::fileNotWrittenText() {
    return settingsFileNotWrittenText();
}

AdvancedSettingsOutcome saveAdvancedSettings(AppContext& context, const AdvancedSettings& form) {
    AdvancedSettingsOutcome outcome;
    // A reference to the settings of the context, so each assignment below is in force at once,
    // before set.ini is touched.
    LedgerSettings& memory = context.settings();
    const SettingsStore& store = context.settingsStore();
    // Pairs in the order they will be written. Nothing reaches the file until the loop near the
    // end.
    QList<QPair<QString, QString>> written;
    const auto keep = [&](const char16_t* key, const QString& value) {
        written.append({QString::fromUtf16(key), value});
    };

    // Both load modes are decided before either is written.
    const QString loadMode = AdvancedSettings::loadModeCode(form.loadChoice);
    const QString reloadMode = AdvancedSettings::reloadModeCode(form.reloadChoice);
    memory.loadMode = loadMode;
    memory.loadModeAfterAdding = reloadMode;
    keep(u"加载方式", loadMode);
    keep(u"加载方式2", reloadMode);

    // 备份位置 exactly as the box holds it, also when empty.
    keep(u"备份位置", form.backupDir);
    written.append({BackupRetention::settingKey(),
                    AdvancedSettings::keptBackupsFromText(form.keptBackupsText)});
    // A box left empty or out of range keeps the days in force and says so: a silent default
    // could make the next login's pruning delete history the user meant to keep.
    int historyDays = HistoryRetention::daysFromSettings(store);
    if (HistoryRetention::isDaysText(form.historyDaysText)) {
        historyDays = HistoryRetention::daysFromText(form.historyDaysText);
    } else {
        outcome.messages.append(HistoryRetention::keptDaysText(historyDays));
    }
    written.append({HistoryRetention::settingKey(), QString::number(historyDays)});

    bool capped = false;
    outcome.tableRows = AdvancedSettings::tableRowsFromText(form.tableRowsText, &capped);
    if (capped) {
        outcome.messages.append(AdvancedSettingsOutcome::rowsCappedText());
    }
    // Memory, set.ini and the outcome all get the normalised number, not the typed text.
    memory.tableRows = outcome.tableRows;
    keep(u"表格行数", QString::number(outcome.tableRows));

    memory.closeMode = AdvancedSettings::closeModeCode(form.closeChoice);
    keep(u"关闭方式", memory.closeMode);
    memory.backupOnClose = form.backupOnClose ? QStringLiteral("是") : QStringLiteral("否");
    keep(u"是否备份", memory.backupOnClose);
    memory.printMode = AdvancedSettings::printModeCode(form.printChoice);
    keep(u"打印方式", memory.printMode);
    memory.timeMode = AdvancedSettings::timeModeCode(form.timeChoice);
    keep(u"时间模式", memory.timeMode);
    keep(u"前景色", QString::number(memory.foreColor));
    keep(u"背景色", QString::number(memory.backColor));
    memory.colourMode = form.colourMode;
    keep(u"着色方式", QString::number(form.colourMode));
    written.append({BudgetWarnings::settingKey(),
                    form.budgetWarnings ? QStringLiteral("是") : QStringLiteral("否")});

    // Every key is tried, so one that cannot be written does not keep the others back.
    for (const auto& [key, value] : written) {
        if (!store.writeSetting(key, value)) {
            outcome.fileWritten = false;
        }
    }
    // Tested after the loop, so the message appears once however many keys failed. The log entry
    // below is requested in either case.
    if (!outcome.fileWritten) {
        outcome.messages.append(AdvancedSettingsOutcome::fileNotWrittenText());
    }

    // The account's snapshot of set.ini is taken by the super-management save only.
    writeLogEntry(context, QStringLiteral("修改设置"), QStringLiteral("修改高级设置"));
    return outcome;
}
