#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// The program's file dialogs behind one small interface, so tests answer them without a
// person. The dialogs in use are the real ones unless a test has installed its own.
// Must be called on the window thread.
class FileDialogs {
public:
    struct SaveRequest {
        QString title;
        QStringList filters;    // "description (*.ext)"; the first is selected
        QString initialPath;    // a file to show pre-filled, or a folder to start in
        QString defaultSuffix;  // appended to a name typed without an extension
    };

    virtual ~FileDialogs() = default;

    // Asks for the path to save to (replacing an existing file only after asking); empty when
    // the user cancels.
    virtual QString saveFileName(QWidget* parent, const SaveRequest& request) = 0;

    // Asks for an existing folder, starting at startDir; empty when the user cancels.
    virtual QString existingDirectory(QWidget* parent, const QString& title,
                                      const QString& startDir) = 0;

    // Asks for an existing file to open, with name filters ("description (*.ext …)"); empty when
    // the user cancels.
    virtual QString openFileName(QWidget* parent, const QString& title,
                                 const QStringList& filters) = 0;

    // The dialogs in use.
    static FileDialogs& current();

protected:
    // Makes dialogs the ones in use; nullptr puts the real dialogs back.
    static void install(FileDialogs* dialogs);
};

// The real dialogs.
class QtFileDialogs : public FileDialogs {
public:
    QString saveFileName(QWidget* parent, const SaveRequest& request) override;
    QString existingDirectory(QWidget* parent, const QString& title,
                              const QString& startDir) override;
    QString openFileName(QWidget* parent, const QString& title,
                         const QStringList& filters) override;
};
