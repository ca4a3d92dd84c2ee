/*
 * Carries budget warnings from the workers that save records to the window that tells them. The
 * function from check() appends its findings to a shared list under a mutex, and tell() empties
 * that list into one message. An import does not use the list: its job returns the lines straight
 * to the window thread.
 */
#include "ui/budget/BudgetSaveWarning.h"

#include <QMutex>
#include <QMutexLocker>
#include <QWidget>

#include "core/common/AsyncTask.h"
#include "core/startup/AppContext.h"
#include "ui/common/Prompter.h"

// What the workers' checks found and the window has not told yet.
struct BudgetSaveWarning::Pending {
    QMutex mutex;
    QStringList lines;
};

BudgetSaveWarning::BudgetSaveWarning(AppContext& context, Prompter& prompter, QWidget* window)
    : QObject(window),
      m_context(context),
      m_prompter(prompter),
      m_window(window),
      m_pending(std::make_shared<Pending>()) {}

BudgetSaveWarning::Check BudgetSaveWarning::check() const {
    AppContext* context = &m_context;
    // Holds a share of the list and not this object, so a save that ends after the window is gone
    // still has somewhere to write.
    return [context, pending = m_pending](const BudgetWarnings::SaveChange& change) {
        const QStringList lines = BudgetWarnings::afterSave(*context, change);
        if (!lines.isEmpty()) {
            QMutexLocker locker(&pending->mutex);
            pending->lines += lines;
        }
    };
}

void BudgetSaveWarning::tell() {
    QStringList lines;
    {
        QMutexLocker locker(&m_pending->mutex);
        // Taken out under the lock and told after it, so a worker never waits for the user to
        // close the message.
        lines.swap(m_pending->lines);
    }
    if (!lines.isEmpty()) {
        m_prompter.remind(m_window, BudgetWarnings::messageText(lines));
    }
}

void BudgetSaveWarning::checkLatestImport() {
    AppContext* context = &m_context;
    AsyncTask::run(
        m_context.threadPool(), this, [context] { return BudgetWarnings::afterImport(*context); },
        [this](const QStringList& lines) {
            if (!lines.isEmpty()) {
                m_prompter.remind(m_window, BudgetWarnings::messageText(lines));
            }
        });
}
