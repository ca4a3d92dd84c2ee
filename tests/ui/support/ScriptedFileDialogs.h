#pragma once

#include <QList>
#include <QString>

#include "ui/common/FileDialogs.h"

// Answers the program's file dialogs in tests while it lives: records every request and
// answers from a queue of paths (an empty path, or an empty queue, is a cancelled dialog).
class ScriptedFileDialogs : public FileDialogs {
public:
    ScriptedFileDialogs() { install(this); }
    ~ScriptedFileDialogs() override { install(nullptr); }
    ScriptedFileDialogs(const ScriptedFileDialogs&) = delete;
    ScriptedFileDialogs& operator=(const ScriptedFileDialogs&) = delete;

    QString saveFileName(QWidget* parent, const SaveRequest& request) override;
    // Recorded in folderRequests; answered from the same queue.
    QString existingDirectory(QWidget* parent, const QString& title,
                              const QString& startDir) override;

    // Recorded in openRequests (the titles); answered from the same queue.
    QString openFileName(QWidget* parent, const QString& title,
                         const QStringList& filters) override;

    void queuePath(const QString& path) { answers.append(path); }

    QList<SaveRequest> requests;
    struct FolderRequest {
        QString title;
        QString startDir;
    };
    QList<FolderRequest> folderRequests;
    QStringList openRequests;
    QList<QString> answers;
};
