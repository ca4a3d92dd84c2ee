/*
 * Stands in for the user wherever the program would show a message or a dialog, so tests run
 * without anything opening. Each request is recorded first and then answered from a queue. Message
 * boxes and choices have queues of their own with a default when empty; file, folder, font, colour
 * and password dialogs share one queue through answer(), where a missing or wrong answer fails the
 * test. The order in which answers for these dialogs are queued must therefore match the order in
 * which the program asks.
 */
#include "ScriptedPrompter.h"

#include <QTest>

namespace {

const char* dialogName(ScriptedPrompter::Dialog dialog) {
    switch (dialog) {
        case ScriptedPrompter::Dialog::OpenFile:
            return "open file";
        case ScriptedPrompter::Dialog::SaveFile:
            return "save file";
        case ScriptedPrompter::Dialog::Folder:
            return "folder";
        case ScriptedPrompter::Dialog::Font:
            return "font";
        case ScriptedPrompter::Dialog::Colour:
            return "colour";
        case ScriptedPrompter::Dialog::Password:
            return "password";
    }
    return "?";
}

}  // namespace

QMessageBox::StandardButton ScriptedPrompter::prompt(QWidget*, Icon icon, const QString& title,
                                                     const QString& text,
                                                     QMessageBox::StandardButtons buttons) {
    shown.append({icon, title, text, buttons});
    // A queued answer is returned even if its button was not among those offered. With none
    // queued, Ok is preferred to Yes, and a box with neither gives NoButton.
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

int ScriptedPrompter::choose(QWidget*, Icon icon, const QString& title, const QString& text,
                             const QStringList& captions) {
    shown.append({icon, title, text, QMessageBox::NoButton, captions});
    // The default is the last caption: with three captions it is index 2, and with an empty list
    // it is -1.
    return choices.isEmpty() ? static_cast<int>(captions.size()) - 1 : choices.takeFirst();
}

// The request is noted in asked even when it turns out to be unexpected, so askedFor() finds it
// too. The null value returned then reads as a cancelled dialog.
QVariant ScriptedPrompter::answer(const Asked& dialog) {
    asked.append(dialog);
    // Only the front of the queue is compared. On a mismatch that answer stays queued, so a later
    // dialog of its kind can still take it.
    if (m_dialogAnswers.isEmpty() || m_dialogAnswers.first().dialog != dialog.dialog) {
        const QByteArray message =
            QByteArrayLiteral("unexpected ") + dialogName(dialog.dialog) + " dialog \"" +
            dialog.title.toUtf8() + "\"" +
            (m_dialogAnswers.isEmpty()
                 ? QByteArrayLiteral(" (no answer queued)")
                 : QByteArrayLiteral(" (the next answer is for a ") +
                       dialogName(m_dialogAnswers.first().dialog) + " dialog)");
        // qFail() marks the test as failed but does not stop it, so a value still has to be
        // returned. The place reported is this line, which is why the message names the dialog and
        // its title.
        QTest::qFail(message.constData(), __FILE__, __LINE__);
        return QVariant();
    }
    return m_dialogAnswers.takeFirst().value;
}

QString ScriptedPrompter::openFile(QWidget*, const QString& title, const QStringList& filters) {
    // A null value becomes an empty text here, the same as a cancelled dialog.
    return answer({.dialog = Dialog::OpenFile, .title = title, .filters = filters}).toString();
}

QString ScriptedPrompter::saveFile(QWidget*, const SaveRequest& request) {
    return answer({.dialog = Dialog::SaveFile,
                   .title = request.title,
                   .filters = request.filters,
                   .start = request.initialPath,
                   .defaultSuffix = request.defaultSuffix})
        .toString();
}

QString ScriptedPrompter::folder(QWidget*, const QString& title, const QString& startDir) {
    return answer({.dialog = Dialog::Folder, .title = title, .start = startDir}).toString();
}

std::optional<QFont> ScriptedPrompter::font(QWidget*, const QFont& current, const QString& title) {
    const QVariant value = answer({.dialog = Dialog::Font, .title = title, .font = current});
    // A null value means cancelled and must be told apart before the conversion, which would turn
    // it into a default font.
    return value.isNull() ? std::nullopt : std::optional<QFont>(value.value<QFont>());
}

std::optional<QColor> ScriptedPrompter::colour(QWidget*, const QColor& current,
                                               const QString& title) {
    const QVariant value = answer({.dialog = Dialog::Colour, .title = title, .colour = current});
    return value.isNull() ? std::nullopt : std::optional<QColor>(value.value<QColor>());
}

std::optional<QString> ScriptedPrompter::password(QWidget*, const QString& title,
                                                  const QString& label) {
    const QVariant value = answer({.dialog = Dialog::Password, .title = title, .label = label});
    return value.isNull() ? std::nullopt : std::optional<QString>(value.toString());
}

// No font queues a null value, which font() turns back into no font: this is how a test cancels
// the dialog. Colours and passwords work the same way.
void ScriptedPrompter::queueFont(const std::optional<QFont>& font) {
    queueDialog(Dialog::Font, font ? QVariant::fromValue(*font) : QVariant());
}

void ScriptedPrompter::queueColour(const std::optional<QColor>& colour) {
    queueDialog(Dialog::Colour, colour ? QVariant::fromValue(*colour) : QVariant());
}

void ScriptedPrompter::queuePassword(const std::optional<QString>& password) {
    queueDialog(Dialog::Password, password ? QVariant(*password) : QVariant());
}

// Returns copies in the order asked; later requests do not show up in a list already taken.
QList<ScriptedPrompter::Asked> ScriptedPrompter::askedFor(Dialog dialog) const {
    QList<Asked> found;
    for (const Asked& one : asked) {
        if (one.dialog == dialog) {
            found.append(one);
        }
    }
    return found;
}
