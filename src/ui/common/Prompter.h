#pragma once

#include <QColor>
#include <QFont>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// Every dialog the windows ask the user through (message boxes, file and folder choosers, the
// font and colour dialogs, a password input) and every file or folder they open with the
// desktop's application go through this interface, so tests answer them without a person.
// Windows receive it; must be called on the window thread.
class Prompter {
public:
    enum class Icon { None, Information, Warning, Error, Question };

    struct SaveRequest {
        QString title;
        QStringList filters;    // "description (*.ext)"; the first is selected
        QString initialPath;    // a file to show pre-filled, or a folder to start in
        QString defaultSuffix;  // appended to a name typed without an extension
    };

    virtual ~Prompter() = default;

    virtual QMessageBox::StandardButton prompt(QWidget* parent, Icon icon, const QString& title,
                                               const QString& text,
                                               QMessageBox::StandardButtons buttons) = 0;
    // A question answered with buttons of these captions, in order; the last is the cancel and
    // the default (Enter, Esc and the close button give it). Gives the chosen one's index.
    virtual int choose(QWidget* parent, Icon icon, const QString& title, const QString& text,
                       const QStringList& captions) = 0;

    // Asks for an existing file to open, with name filters ("description (*.ext …)"); empty
    // when the user cancels.
    virtual QString openFile(QWidget* parent, const QString& title, const QStringList& filters) = 0;
    // Asks for the path to save to (replacing an existing file only after asking); empty when
    // the user cancels.
    virtual QString saveFile(QWidget* parent, const SaveRequest& request) = 0;
    // Asks for an existing folder, starting at startDir; empty when the user cancels.
    virtual QString folder(QWidget* parent, const QString& title, const QString& startDir) = 0;
    // Asks for a font, showing current; nothing when the user cancels. An empty title keeps
    // the dialog's own.
    virtual std::optional<QFont> font(QWidget* parent, const QFont& current,
                                      const QString& title) = 0;
    // Asks for a colour, showing current; nothing when the user cancels. An empty title keeps
    // the dialog's own.
    virtual std::optional<QColor> colour(QWidget* parent, const QColor& current,
                                         const QString& title) = 0;
    // Asks for a password in a text input with hidden characters, label above it; nothing when
    // the user cancels.
    virtual std::optional<QString> password(QWidget* parent, const QString& title,
                                            const QString& label) = 0;
    // Opens a local file or folder with the application the desktop associates with it.
    virtual void openPath(const QString& path) = 0;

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

// The real dialogs. Each message box is at least wide enough to show its whole title.
class MessageBoxPrompter : public Prompter {
public:
    // The least width of a box with this title, so the title bar shows the whole title.
    static int minimumWidthForTitle(const QString& title, const QFont& font);

    QMessageBox::StandardButton prompt(QWidget* parent, Icon icon, const QString& title,
                                       const QString& text,
                                       QMessageBox::StandardButtons buttons) override;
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
    void openPath(const QString& path) override;
};
