#pragma once

#include <QDateTime>
#include <QMutex>
#include <QString>
#include <QThreadPool>

#include <functional>

#include "core/startup/LedgerEvents.h"
#include "core/startup/ProgramFolders.h"
#include "core/store/Database.h"
#include "core/store/LedgerSettings.h"
#include "core/store/SettingsStore.h"

// The process-wide state: the two connections, the data directory, the operation-log switch,
// the logged-in account, the settings in memory and the pending protected operation. One object
// is made by main() (and a fresh one by each test) and handed to every window.
class AppContext {
public:
    // folders: where the data folder and the default backup folder are.
    explicit AppContext(ProgramFolders folders);
    // A copy that keeps its folders beside itself in programDir (without a trailing "/").
    explicit AppContext(const QString& programDir);
    // Waits for the work running on the thread pool, then closes the ledger database and the log
    // database.
    ~AppContext();
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    // The end of the program: waits until no work runs on the thread pool (a save or a deletion
    // ends committed or rolled back whole), then closes both databases.
    void teardown();

    // The workers of the program. Work started here never outlives the context.
    QThreadPool& threadPool() { return m_threadPool; }

    const ProgramFolders& folders() const { return m_folders; }
    // The data directory with a trailing "/".
    const QString& dataDir() const { return m_dataDir; }
    const SettingsStore& settingsStore() const { return m_settingsStore; }

    Database& ledgerDb() { return m_ledgerDb; }
    // Announces a restore into the ledger, also one by another copy that the ledger connection
    // noticed at a refused write.
    LedgerEvents& ledgerEvents() { return m_ledgerEvents; }
    Database& logDb() { return m_logDb; }

    QString logSwitch() const;
    void setLogSwitch(const QString& value);
    bool logEnabled() const;

    QString loggedInName() const;
    int loggedInId() const;
    void setLoggedIn(const QString& name, int id);
    void setLoggedInName(const QString& name);

    // The settings the main window read when it opened.
    LedgerSettings& settings() { return m_settings; }

    int pendingOperation = 0;
    int failedUnlocks = 0;

    // The local clock; tests replace it to fix "now".
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

private:
    ProgramFolders m_folders;
    QString m_dataDir;
    SettingsStore m_settingsStore;
    Database m_ledgerDb;
    Database m_logDb;
    LedgerEvents m_ledgerEvents;
    LedgerSettings m_settings;
    QThreadPool m_threadPool;

    mutable QMutex m_stateMutex;  // logSwitch and the account are read by workers
    QString m_logSwitch;
    QString m_loggedInName;
    int m_loggedInId = 0;
};
