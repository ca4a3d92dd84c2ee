/*
 * Modal windows block the code that opens them, so each helper here only arms a timer and returns;
 * the caller then opens the window, and the timer fills it in and closes it from inside its event
 * loop. whenModal() does the waiting for all of them, and the public functions supply what to do
 * with the window. The results are written through the caller's pointers later, so those variables
 * must outlive the wait and be read only after the modal call has returned.
 */
#include "RecordWindowAnswers.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTimer>

#include <memory>

#include "ScriptedPrompter.h"
#include "ui/records/AddRecordsWindow.h"
#include "ui/records/EditRecordWindow.h"
#include "ui/records/ListEditorWindow.h"

namespace {

// Runs answer with the modal window of type Window as soon as one is up, trying every few
// milliseconds for five seconds; *opened tells whether it came up.
template <typename Window, typename Answer>
void whenModal(bool* opened, Answer answer) {
    *opened = false;
    auto* poll = new QTimer;
    poll->setInterval(5);
    // Shared, because the lambda's own copies are constant and the count has to survive from one
    // tick to the next.
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, tries, opened, answer] {
        auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
        // Another modal window, or none, counts as a miss. The 1000th miss (1000 x 5 ms, about
        // five seconds) falls through with a null window, which ends the polling.
        if (window == nullptr && ++*tries < 1000) {
            return;
        }
        // Stopped before answer runs: an answer may wait in an event loop of its own, where a
        // running timer would fire again and answer the window twice.
        poll->stop();
        poll->deleteLater();
        *opened = window != nullptr;
        if (window != nullptr) {
            answer(window);
        }
    });
    poll->start();
}

}  // namespace

namespace RecordWindowAnswers {

void saveOneRecord(ScriptedPrompter& prompter, const QString& category, const QString& income,
                   bool* opened) {
    whenModal<AddRecordsWindow>(opened, [&prompter, category, income](AddRecordsWindow* add) {
        add->grid()->setItem(0, AddRecordsWindow::CategoryColumn, new QTableWidgetItem(category));
        add->grid()->setItem(0, AddRecordsWindow::IncomeColumn, new QTableWidgetItem(income));
        // Has to be queued before confirmAdd(), as the prompter answers at once from what is
        // queued when it is asked.
        prompter.queueAnswer(QMessageBox::No);
        add->confirmAdd();
        if (!add->isSaving()) {
            add->reject();  // refused: never leave a modal window open behind a test
        }
    });
}

void closeListEditor(QString* caption, bool* opened) {
    whenModal<ListEditorWindow>(opened, [caption](ListEditorWindow* editor) {
        *caption = editor->windowTitle();
        editor->reject();
    });
}

void closeAddWindow(bool* opened) {
    whenModal<AddRecordsWindow>(opened, [](AddRecordsWindow* add) { add->reject(); });
}

void saveEditedRemark(const QString& remark, QStringList* given, bool* opened) {
    whenModal<EditRecordWindow>(opened, [remark, given](EditRecordWindow* edit) {
        QSignalSpy read(edit, &EditRecordWindow::amountsRead);
        // Waits only while a read is still running; with the amounts already there, no further
        // signal might come. A timeout logs a warning and the helper carries on.
        if (edit->isReadingAmounts() && !read.wait()) {
            qWarning("the edit window did not read its amounts");
        }
        *given = {edit->dateBox()->dateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                  edit->categoryBox()->currentText(),
                  edit->incomeBox()->text(),
                  edit->expenseBox()->text(),
                  edit->accountBox()->currentText(),
                  edit->handlerBox()->currentText(),
                  edit->remarkBox()->toPlainText()};
        // Comes after the texts were noted, or the last of them would be the new remark.
        edit->remarkBox()->setPlainText(remark);
        QSignalSpy finished(edit, &EditRecordWindow::saveFinished);
        edit->saveRecordEdit();
        if (!finished.wait()) {
            qWarning("the edit window did not finish its save");
        }
        if (edit->isVisible()) {
            edit->reject();  // refused: never leave a modal window open behind a test
        }
    });
}

}  // namespace RecordWindowAnswers
