#pragma once

#include <QDialog>

#include "core/records/ChoiceListFiles.h"

class AppContext;
class Prompter;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// Edits one choice list as a whole text, one item per line ("收支类别管理" and the like). The
// list file is read on a worker; until it is shown the box is read-only and "保存" is disabled,
// so a save can never replace the list with a box that was not yet filled. A file too large to
// read is reported and the window closes without writing anything.
class ListEditorWindow : public QDialog {
    Q_OBJECT
public:
    ListEditorWindow(AppContext& context, Prompter& prompter, const QString& kind,
                     QWidget* owner = nullptr);

    QPlainTextEdit* editBox() const { return m_edit; }
    QPushButton* saveButton() const { return m_save; }

    // The "保存" button: cleans the text, writes the list file, logs and confirms.
    void saveList();

signals:
    // The list file has been read: its text is in the box, or the window was closed because
    // the file is too large.
    void listRead();

private:
    void showList(const ChoiceListFiles::ListText& read);
    // Puts a list text (CR LF lines) into the box.
    void showText(const QString& fileText);

    AppContext& m_context;
    Prompter& m_prompter;
    QString m_kind;
    QLabel* m_label = nullptr;
    QPlainTextEdit* m_edit = nullptr;
    QPushButton* m_save = nullptr;
};

// Opens the list editor for the kind modally over the owner and returns when it is closed;
// the caller then refreshes its own drop-downs.
void openListEditor(AppContext& context, Prompter& prompter, const QString& kind, QWidget* owner);
