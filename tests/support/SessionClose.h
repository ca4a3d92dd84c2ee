#pragma once

#include <QEventLoop>

#include "core/backup/MainWindowClose.h"
#include "core/session/CloseController.h"
#include "support/CoreApp.h"

// A click on the main window's close button as the program runs it (CloseController), for the
// core tests that need the files a close writes: returns once the close's backup, copied on the
// context's pool, has ended, with what it made (nothing when 是否备份 is not "是").
inline MainWindowClose::Outcome closeAsTheProgramDoes(AppContext& context) {
    ensureCoreApp();
    CloseController session(context);
    MainWindowClose::Outcome outcome;
    QEventLoop loop;
    QObject::connect(&session, &CloseController::backupEnded, &loop,
                     [&](bool failed, const QString& backupPath) {
                         outcome.backupFailed = failed;
                         outcome.backupPath = backupPath;
                         loop.quit();
                     });
    session.close();
    if (session.isBackingUp()) {
        loop.exec();
    }
    return outcome;
}
