/*
 * Logs each prompt, then replies from the queue or, once that is empty, from the buttons offered.
 */
#include "ScriptedPrompter.h"

QMessageBox::StandardButton ScriptedPrompter::prompt(QWidget*, Icon icon, const QString& title,
                                                     const QString& text,
                                                     QMessageBox::StandardButtons buttons) {
    shown.append({icon, title, text, buttons});
    // A queued answer is returned as it is, without checking that buttons offers it.
    if (!answers.isEmpty()) {
        return answers.takeFirst();
    }
    if (buttons.testFlag(QMessageBox::Ok)) {
        return QMessageBox::Ok;
    }
    if (buttons.testFlag(QMessageBox::Yes)) {
        return QMessageBox::Yes;
    }
    return QMessageBox::NoButton;
}
