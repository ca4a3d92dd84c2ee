/*
 * Stands in for file dialogs: each call logs its request, then takes the next path from one queue
 * shared by all three kinds, so paths must be queued in call order.
 */
#include "ScriptedFileDialogs.h"

QString ScriptedFileDialogs::saveFileName(QWidget*, const SaveRequest& request) {
    requests.append(request);
    return answers.isEmpty() ? QString() : answers.takeFirst();
}

QString ScriptedFileDialogs::existingDirectory(QWidget*, const QString& title,
                                               const QString& startDir) {
    folderRequests.append({title, startDir});
    return answers.isEmpty() ? QString() : answers.takeFirst();
}

QString ScriptedFileDialogs::openFileName(QWidget*, const QString& title, const QStringList&) {
    openRequests.append(title);
    return answers.isEmpty() ? QString() : answers.takeFirst();
}
