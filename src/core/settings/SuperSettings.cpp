#include "core/settings/SuperSettings.h"

#include "core/oplog/OperationLog.h"
#include "core/startup/AppContext.h"
#include "core/startup/Startup.h"
#include "core/store/LedgerSettings.h"
#include "core/store/SettingsStore.h"

namespace {

QString yesNo(bool on) {
    return on ? QStringLiteral("是") : QStringLiteral("否");
}

// Sets one option in memory and in set.ini; remembers a failed file write.
class OptionWriter {
public:
    explicit OptionWriter(AppContext& context) : m_context(context) {}

    void store(const char* key, QString LedgerSettings::*member, bool on) {
        m_context.settings().*member = yesNo(on);
        write(key, on);
    }
    void write(const char* key, bool on) {
        if (!m_context.settingsStore().writeSetting(QString::fromLatin1(key), yesNo(on))) {
            m_allWritten = false;
        }
    }
    bool allWritten() const { return m_allWritten; }

private:
    AppContext& m_context;
    bool m_allWritten = true;
};

// Switches the log as asked; true when the log is on afterwards.
bool switchLog(AppContext& context, bool on) {
    if (on) {
        // Opened before the switch says "是", so no writer meets a switched-on but closed log.
        if (Startup::openLogDatabase(context)) {
            context.setLogSwitch(yesNo(true));
            return true;
        }
    }
    // Writers stop first; the close then waits for a write still in progress.
    context.setLogSwitch(yesNo(false));
    context.logDb().close();
    return false;
}

}  // namespace

SuperSettings SuperSettings::inForce(AppContext& context) {
    const LedgerSettings& s = context.settings();
    SuperSettings r;
    r.protectEdit = isYes(s.protectEdit);
    r.protectDelete = isYes(s.protectDelete);
    r.protectCompareChart = isYes(s.protectCompareChart);
    r.protectItemChart = isYes(s.protectItemChart);
    r.protectExport = isYes(s.protectExport);
    r.logOn = context.logEnabled();
    r.lockRecordTime = isYes(s.lockRecordTime);
    r.protectPrint = isYes(s.protectPrint);
    return r;
}

SuperSaveOutcome saveSuperSettings(AppContext& context, const SuperSettings& chosen) {
    SuperSaveOutcome outcome;
    OptionWriter options(context);
    options.store("m1", &LedgerSettings::protectEdit, chosen.protectEdit);
    options.store("m2", &LedgerSettings::protectDelete, chosen.protectDelete);
    options.store("m3", &LedgerSettings::protectCompareChart, chosen.protectCompareChart);
    options.store("m4", &LedgerSettings::protectItemChart, chosen.protectItemChart);
    options.store("m5", &LedgerSettings::protectExport, chosen.protectExport);

    const bool logOn = switchLog(context, chosen.logOn);
    outcome.logOpenFailed = chosen.logOn && !logOn;
    options.write("m6", logOn);

    options.store("m7", &LedgerSettings::lockRecordTime, chosen.lockRecordTime);
    if (logOn) {
        writeLogEntry(context, QStringLiteral("修改设置"), QStringLiteral("修改超级设置"));
    }
    options.store("m8", &LedgerSettings::protectPrint, chosen.protectPrint);

    outcome.settingsFileWritten = options.allWritten();
    // The snapshot copies set.ini; a file that did not take the options (or cannot even be read)
    // would put stale or empty text over the account's last good copy, so it is kept instead.
    outcome.snapshotSaved =
        outcome.settingsFileWritten &&
        context.settingsStore().saveSettingsSnapshot(context.ledgerDb(), context.loggedInId());
    return outcome;
}
