#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "ui/common/Prompter.h"

// Answers the program's dialogs in tests. Message boxes are recorded and answered from their
// queue (default: the first of OK / Yes offered). Every other dialog is recorded in asked and
// answered from one queue, in order: a dialog the queue's next answer is not for (or with the
// queue empty) fails the running test and is answered as cancelled. Paths opened with the
// desktop's application are recorded in opened, and nothing is opened.
class ScriptedPrompter : public Prompter {
public:
    struct Shown {
        Icon icon;
        QString title;
        QString text;
        QMessageBox::StandardButtons buttons;
        QStringList captions;  // the buttons of a choice
    };

    enum class Dialog { OpenFile, SaveFile, Folder, Font, Colour, Password };

    struct Asked {
        Dialog dialog;
        QString title;
        QStringList filters;    // file dialogs
        QString start;          // the initial path of a save, the start folder of a folder
        QString defaultSuffix;  // save dialogs
        QString label;          // the password input's text
        QFont font;             // the font shown
        QColor colour;          // the colour shown
    };

    QMessageBox::StandardButton prompt(QWidget* parent, Icon icon, const QString& title,
                                       const QString& text,
                                       QMessageBox::StandardButtons buttons) override;
    // Recorded in shown; answered from the choices' queue (default: the last button, the
    // cancel, as Enter gives).
    int choose(QWidget* parent, Icon icon, const QString& title, const QString& text,
               const QStringList& captions) override;
    QString openFile(QWidget* parent, const QString& title, const QStringList& filters) override;
    QString saveFile(QWidget* parent, const SaveRequest& request) override;
    QString folder(QWidget* parent, const QString& title, const QString& startDir) override;
    std::optional<QFont> font(QWidget* parent, const QFont& current, const QString& title) override;
    std::optional<QColor> colour(QWidget* parent, const QColor& current,
                                 const QString& title) override;
    std::optional<QString> password(QWidget* parent, const QString& title,
                                    const QString& label) override;
    void openPath(const QString& path) override { opened.append(path); }

    void queueAnswer(QMessageBox::StandardButton answer) { answers.append(answer); }
    // The index of the button the next choice is answered with.
    void queueChoice(int index) { choices.append(index); }
    QString lastText() const { return shown.isEmpty() ? QString() : shown.last().text; }

    // The answer to the next dialog, which must be of this kind: for the file and folder
    // dialogs a path (empty: cancelled), for the others a value or nothing (cancelled).
    void queueOpenFile(const QString& path) { queueDialog(Dialog::OpenFile, path); }
    void queueSaveFile(const QString& path) { queueDialog(Dialog::SaveFile, path); }
    void queueFolder(const QString& path) { queueDialog(Dialog::Folder, path); }
    void queueFont(const std::optional<QFont>& font);
    void queueColour(const std::optional<QColor>& colour);
    void queuePassword(const std::optional<QString>& password);

    // The dialogs of one kind asked so far, in order.
    QList<Asked> askedFor(Dialog dialog) const;

    QList<Shown> shown;
    QList<QMessageBox::StandardButton> answers;
    QList<int> choices;
    QList<Asked> asked;
    QStringList opened;

private:
    struct DialogAnswer {
        Dialog dialog;
        QVariant value;  // null: cancelled
    };

    void queueDialog(Dialog dialog, const QVariant& value) {
        m_dialogAnswers.append({dialog, value});
    }
    // Records the dialog and takes its answer; a null value when it was not expected.
    QVariant answer(const Asked& dialog);

    QList<DialogAnswer> m_dialogAnswers;
};
