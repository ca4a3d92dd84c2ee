#pragma once

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

#include "core/budget/BudgetWarnings.h"

class AppContext;
class Prompter;
class QWidget;

// The budget warning of a window that saves records: the save's worker checks, right after its
// commit, which budgets the save pushed to 90 % or over 100 % (BudgetWarnings::afterSave), and the
// window tells them in one message once the save is done. The check never holds the save up and
// a failed check tells nothing.
class BudgetSaveWarning : public QObject {
    Q_OBJECT
public:
    BudgetSaveWarning(AppContext& context, Prompter& prompter, QWidget* window);

    // The check for a save job, called on its worker after a committed save.
    using Check = std::function<void(const BudgetWarnings::SaveChange& change)>;
    Check check() const;
    // On the window thread after a save: one message with what the last checks found, then
    // nothing until another check finds something.
    void tell();
    // After an import (told on the window thread): its records are checked on a worker, then
    // told.
    void checkLatestImport();

private:
    struct Pending;
    AppContext& m_context;
    Prompter& m_prompter;
    QWidget* m_window;
    std::shared_ptr<Pending> m_pending;
};
