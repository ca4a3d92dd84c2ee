#pragma once

#include <QList>
#include <QString>

#include "ui/common/Prompter.h"

// Answers message boxes in tests: records every prompt and answers from a queue (default: the
// first of OK / Yes offered).
class ScriptedPrompter : public Prompter {
public:
    struct Shown {
        Icon icon;
        QString title;
        QString text;
        QMessageBox::StandardButtons buttons;
    };

    QMessageBox::StandardButton prompt(QWidget* parent, Icon icon, const QString& title,
                                       const QString& text,
                                       QMessageBox::StandardButtons buttons) override;

    void queueAnswer(QMessageBox::StandardButton answer) { answers.append(answer); }
    QString lastText() const { return shown.isEmpty() ? QString() : shown.last().text; }

    QList<Shown> shown;
    QList<QMessageBox::StandardButton> answers;
};
