/*
 * Gives callers one replaceable object to ask for paths. current returns the installed dialogs or,
 * when there are none, a single shared QtFileDialogs, whose methods run Qt's dialogs and give an
 * empty string on cancel.
 */
#include "ui/common/FileDialogs.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {

// Not owned: nothing here deletes it, so it must stay alive until install is called with another
// object or nullptr.
FileDialogs* installed = nullptr;

}  // namespace

FileDialogs& FileDialogs::current() {
    static QtFileDialogs real;
    return installed != nullptr ? *installed : real;
}

void FileDialogs::install(FileDialogs* dialogs) {
    installed = dialogs;
}

QString QtFileDialogs::saveFileName(QWidget* parent, const SaveRequest& request) {
    QFileDialog dialog(parent, request.title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(request.filters);
    if (!request.filters.isEmpty()) {
        dialog.selectNameFilter(request.filters.first());
    }
    if (!request.defaultSuffix.isEmpty()) {
        dialog.setDefaultSuffix(request.defaultSuffix);
    }
    if (!request.initialPath.isEmpty()) {
        const QFileInfo initial(request.initialPath);
        // True only for a folder that exists. Any other path is split: "/a/b.xls" starts in "/a"
        // with "b.xls" filled in.
        if (initial.isDir()) {
            dialog.setDirectory(initial.absoluteFilePath());
        } else {
            dialog.setDirectory(initial.absolutePath());
            dialog.selectFile(initial.fileName());
        }
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return QString();
    }
    const QString path = dialog.selectedFiles().first();
    // The folder of the chosen path must exist.
    return QFileInfo(path).absoluteDir().exists() ? path : QString();
}

QString QtFileDialogs::existingDirectory(QWidget* parent, const QString& title,
                                         const QString& startDir) {
    return QFileDialog::getExistingDirectory(parent, title, startDir, QFileDialog::ShowDirsOnly);
}

QString QtFileDialogs::openFileName(QWidget* parent, const QString& title,
                                    const QStringList& filters) {
    // Qt takes the filters as one string with ";;" between them.
    return QFileDialog::getOpenFileName(parent, title, QString(),
                                        filters.join(QStringLiteral(";;")));
}
