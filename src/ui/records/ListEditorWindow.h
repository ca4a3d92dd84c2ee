#pragma once

#include <QDialog>

class AppContext;
class Prompter;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// Edits one choice list as a whole text, one item per line ("收支类别管理" and the like).
class ListEditorWindow : public QDialog {
    Q_OBJECT
public:
    ListEditorWindow(AppContext& context, Prompter& prompter, const QString& kind,
                     QWidget* owner = nullptr);

    QPlainTextEdit* editBox() const { return m_edit; }
    QPushButton* saveButton() const { return m_save; }

    // The "保存" button: cleans the text, writes the list file, logs and confirms.
    void saveList();

private:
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
