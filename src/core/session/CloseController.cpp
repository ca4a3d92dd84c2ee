/*
 * Runs the end of a session: each request goes through m_policy, which either gives an action or
 * holds it back while a backup is being copied. A close passes from start() through the optional
 * copy on the pool to finish(), which emits the signal for the outcome. The desktop session's save
 * request instead makes its backup on the calling thread.
 */
#include "core/session/CloseController.h"

#include "core/backup/MainWindowClose.h"
#include "core/common/AsyncTask.h"
#include "core/startup/AppContext.h"

CloseController::CloseController(AppContext& context, QObject* parent)
    : QObject(parent), m_context(context) {}

QString CloseController::backupFailedText() {
    return QStringLiteral("自动备份失败，请检查备份位置是否可以写入！");
}

void CloseController::close() {
    if (const std::optional<Action> action = m_policy.close(m_context.settings().closeMode)) {
        start(*action);
    }
}

void CloseController::exitProgram() {
    if (const std::optional<Action> action = m_policy.exit()) {
        start(*action);
    }
}

void CloseController::endProgram() {
    // A refusal is remembered by the policy, and the end then comes through finish() once the copy
    // is over.
    if (m_policy.end()) {
        emit endRequested();
    }
}

void CloseController::promptAnswered(bool toTray) {
    if (toTray) {
        emit hideRequested();
    } else {
        endProgram();
    }
}

void CloseController::start(Action action) {
    MainWindowClose::logClose(m_context);
    const MainWindowClose::BackupRequest request = MainWindowClose::backupRequest(m_context);
    if (!request.wanted) {
        // Without a backup the policy is never marked as busy, so the action follows within the
        // same call.
        finish(action, false);
        return;
    }
    // Marked before the signal and the task, so a close() called from a connected slot is already
    // ignored.
    m_policy.backupStarted();
    auto percent = std::make_shared<std::atomic<int>>(0);
    emit backupStarted(percent);

    // The copy runs on the context's pool, which the end of the program waits for before the
    // databases close; it uses only the ledger connection and the files.
    Database& ledgerDb = m_context.ledgerDb();
    const ProgramFolders folders = m_context.folders();
    // The worker gets its own copies of the folders and the request, and shares ownership of the
    // percent counter, so none of these depend on start() still running.
    AsyncTask::run(
        m_context.threadPool(), this,
        [&ledgerDb, folders, request, percent] {
            MainWindowClose::Outcome outcome;
            MainWindowClose::backUp(ledgerDb, folders, request, outcome,
                                    [percent](int done) { percent->store(done); });
            return outcome;
        },
        [this, action](const MainWindowClose::Outcome& outcome) {
            // Must come before finish(): it clears the busy mark, without which endProgram() would
            // be refused. The action may change here, for example from HideToTray to EndProgram
            // when an exit was asked for during the copy.
            const Action next = m_policy.backupEnded(action);
            emit backupEnded(outcome.backupFailed, outcome.backupPath);
            finish(next, outcome.backupFailed);
        });
}

void CloseController::finish(Action action, bool failed) {
    // The failure is emitted before the action, so the reminder is requested before the window is
    // told to hide or end.
    if (m_policy.reportsFailure(failed)) {
        emit backupFailed(backupFailedText());
    }
    switch (action) {
        case Action::HideToTray:
            emit hideRequested();
            break;
        case Action::EndProgram:
            endProgram();
            break;
        case Action::Ask:
            emit askRequested();
            break;
    }
}

void CloseController::commitSession() {
    MainWindowClose::logClose(m_context);
    // False while a close's copy is still running, so a second backup is not started beside it;
    // the log entry above is written either way.
    if (m_policy.commitSession()) {
        MainWindowClose::Outcome outcome;
        MainWindowClose::backUp(m_context.ledgerDb(), m_context.folders(),
                                MainWindowClose::backupRequest(m_context), outcome);
        if (outcome.backupFailed) {
            qWarning("orlwen-ledger: the automatic backup at the end of the session failed");
        }
    }
}

void CloseController::quitSession() {
    if (m_policy.quitNeedsCommit()) {
        commitSession();
    }
    // If a close's copy is still running, this only records the wish to end.
    endProgram();
}
