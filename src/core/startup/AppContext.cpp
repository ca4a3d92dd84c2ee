/*
 * Sets up the process-wide state from a set of folders and takes it down in order. The constructor
 * derives the data directory, gives it to the settings store and links the ledger connection to
 * the ledger events. The log switch and the account are shared between threads, so their accessors
 * lock m_stateMutex and return copies.
 */
#include "core/startup/AppContext.h"

#include <QMutexLocker>

#include <utility>

AppContext::AppContext(ProgramFolders folders)
    : m_folders(std::move(folders)),
      m_dataDir(m_folders.dataDir()),
      m_settingsStore(m_dataDir),
      m_logSwitch(QStringLiteral("否")) {
    // The connection calls this on the thread of the refused write; the event reaches the
    // windows on theirs.
    m_ledgerDb.setReplacedHandler([this] { m_ledgerEvents.announceReplaced(false); });
}

AppContext::AppContext(const QString& programDir)
    : AppContext(ProgramFolders::beside(programDir)) {}

AppContext::~AppContext() {
    teardown();
}

void AppContext::teardown() {
    // Must come before the closes, since a running worker may still be using either database.
    m_threadPool.waitForDone();
    m_ledgerDb.close();
    m_logDb.close();
}

QString AppContext::logSwitch() const {
    QMutexLocker lock(&m_stateMutex);
    return m_logSwitch;
}

void AppContext::setLogSwitch(const QString& value) {
    QMutexLocker lock(&m_stateMutex);
    m_logSwitch = value;
}

bool AppContext::logEnabled() const {
    // Takes no lock itself: logSwitch() locks the mutex, which is not recursive.
    return isYes(logSwitch());
}

QString AppContext::loggedInName() const {
    QMutexLocker lock(&m_stateMutex);
    return m_loggedInName;
}

int AppContext::loggedInId() const {
    QMutexLocker lock(&m_stateMutex);
    return m_loggedInId;
}

void AppContext::setLoggedIn(const QString& name, int id) {
    QMutexLocker lock(&m_stateMutex);
    m_loggedInName = name;
    m_loggedInId = id;
}

void AppContext::setLoggedInName(const QString& name) {
    QMutexLocker lock(&m_stateMutex);
    m_loggedInName = name;
}
