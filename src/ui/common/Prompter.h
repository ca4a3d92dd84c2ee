#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

// Every message box of the program goes through this interface, so tests can answer prompts
// without a person. Must be called on the window thread.
class Prompter {
public:
    enum class Icon { None, Information, Warning, Error, Question };

    virtual ~Prompter() = default;

    virtual QMessageBox::StandardButton prompt(QWidget* parent, Icon icon, const QString& title,
                                               const QString& text,
                                               QMessageBox::StandardButtons buttons) = 0;

    // An OK-only message without an icon.
    void tell(QWidget* parent, const QString& title, const QString& text) {
        prompt(parent, Icon::None, title, text, QMessageBox::Ok);
    }
    // Warnings, refusals and questions.
    void remind(QWidget* parent, const QString& text) { tell(parent, kRemindTitle, text); }
    // Confirmations of success.
    void congratulate(QWidget* parent, const QString& text) { tell(parent, kCongratsTitle, text); }
    // Yes/No question titled as a reminder; true on Yes.
    bool askYesNo(QWidget* parent, const QString& text) {
        return prompt(parent, Icon::Question, kRemindTitle, text,
                      QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    }

    static inline const QString kRemindTitle = QStringLiteral("Orlwen提醒您：");
    static inline const QString kCongratsTitle = QStringLiteral("Orlwen恭喜您：");
    static inline const QString kFailureTitle = QStringLiteral("Orlwen提醒您");
};

// The real message boxes. Each box is at least wide enough to show its whole title.
class MessageBoxPrompter : public Prompter {
public:
    // The least width of a box with this title, so the title bar shows the whole title.
    static int minimumWidthForTitle(const QString& title, const QFont& font);

    QMessageBox::StandardButton prompt(QWidget* parent, Icon icon, const QString& title,
                                       const QString& text,
                                       QMessageBox::StandardButtons buttons) override;
};
