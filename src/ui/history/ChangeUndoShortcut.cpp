/*
 * Reverts the newest change of the session on the undo key and reloads the record list whenever
 * records change. The constructor reads the newest history id on a worker, and until it arrives
 * undoNewest() does nothing. An undo then goes from a worker (find and plan) to the question on
 * the window thread and on to a second worker (revert). m_busy spans all of it, and each way out
 * clears it before emitting undoFinished().
 */
#include "ui/history/ChangeUndoShortcut.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

#include "core/common/AsyncTask.h"
#include "core/history/ChangeHistory.h"
#include "core/history/ChangeRevert.h"
#include "core/history/HistoryRetention.h"
#include "core/startup/AppContext.h"
#include "core/startup/LedgerEvents.h"
#include "ui/common/Prompter.h"
#include "ui/history/RevertQuestion.h"

namespace {

// What the first worker step hands to the window thread; the plan stays default when no entry was
// found.
struct Newest {
    ChangeHistory::Entry entry;
    ChangeRevert::Plan plan;
};

}  // namespace

ChangeUndoShortcut::ChangeUndoShortcut(const LaunchContext& launch, QWidget* window)
    : QObject(window), m_launch(launch), m_window(window) {
    setObjectName(QStringLiteral("changeUndoShortcut"));
    auto* shortcut = new QShortcut(QKeySequence::Undo, window);
    shortcut->setObjectName(QStringLiteral("undoShortcut"));
    connect(shortcut, &QShortcut::activated, this, &ChangeUndoShortcut::undoNewest);
    // Also serves the undo below, which announces its change and does not reload the list itself.
    // The callback is copied into the connection.
    connect(&m_launch.context.ledgerEvents(), &LedgerEvents::recordsChanged, this,
            [reload = m_launch.reloadList] { reload(); });

    AppContext* context = &m_launch.context;
    AsyncTask::run(
        context->threadPool(), this,
        [context] {
            // Read before the pruning, so that removing old entries cannot shift the start of the
            // session.
            const qint64 start = ChangeHistory::newestId(context->ledgerDb());
            HistoryRetention::pruneOld(*context);
            return start;
        },
        [this](qint64 start) {
            m_sessionStart = start;
            emit ready();
        });
}

void ChangeUndoShortcut::undoNewest() {
    // A key press before the start is known, or during an undo, is ignored and emits nothing.
    if (m_busy || m_sessionStart < 0) {
        return;
    }
    m_busy = true;
    AppContext* context = &m_launch.context;
    const int userId = context->loggedInId();
    AsyncTask::run(
        context->threadPool(), this,
        [context, userId, start = m_sessionStart] {
            Newest newest;
            newest.entry = ChangeHistory::newestUndoable(context->ledgerDb(), userId, start);
            // An id of 0 stands for no undoable change, and there is nothing to plan for.
            if (newest.entry.id != 0) {
                newest.plan = ChangeRevert::plan(context->ledgerDb(), userId, newest.entry.id);
            }
            return newest;
        },
        [this, context](const Newest& newest) {
            // The entry may also vanish between the two reads; the user gets the same message for
            // both cases.
            if (newest.entry.id == 0 || !newest.plan.found) {
                m_launch.prompter.remind(m_window,
                                         QStringLiteral("本次登录以来没有可以撤销的修改。"));
                m_busy = false;
                emit undoFinished();
                return;
            }
            const std::optional<ChangeRevert::Answer> answer =
                RevertQuestion::ask(m_launch.prompter, m_window, newest.entry, newest.plan);
            if (!answer) {
                m_busy = false;
                emit undoFinished();
                return;
            }
            AsyncTask::run(
                context->threadPool(), this,
                [context, id = newest.entry.id, a = *answer] {
                    return ChangeRevert::revertAndLog(*context, id, a);
                },
                [this](const ChangeRevert::Outcome& outcome) {
                    m_busy = false;
                    if (outcome.result == ChangeRevert::Result::Reverted) {
                        // Success shows no message of its own here, unlike in the history window;
                        // the list reloads instead.
                        m_launch.context.ledgerEvents().announceRecordsChanged();
                    } else {
                        m_launch.prompter.remind(m_window,
                                                 ChangeRevert::messageFor(outcome.result));
                    }
                    emit undoFinished();
                });
        });
}
