#pragma once

#include <QString>
#include <QStringList>

#include "core/startup/AppContext.h"
#include "support/TempProgramDir.h"

// A program started in a temporary folder, for the core tests that work on a logged-in ledger.
// The steps report through GoogleTest assertions: a failing step called from SetUp skips the
// test body.
class LoggedInContext {
public:
    TempProgramDir program;
    AppContext context{program.path()};

    // Starts the program, adds the account to the ledger and logs it in.
    void logIn(int id, const QString& name);
    // Adds an account (password "x") beside the logged-in one.
    void addAccount(int id, const QString& name);
    // Switches the operation log on, making and opening the log database.
    void enableLog();

    // The log entries as "name|details|userid", oldest first.
    QStringList logRows();
    // The log entries as "name|details", oldest first.
    QStringList logNamesAndDetails();
};
