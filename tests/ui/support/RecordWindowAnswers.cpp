#include "RecordWindowAnswers.h"

#include <QApplication>
#include <QTableWidget>
#include <QTimer>

#include "ScriptedPrompter.h"
#include "records/AddRecordsWindow.h"

namespace RecordWindowAnswers {

void saveOneRecord(ScriptedPrompter& prompter, const QString& category, const QString& income,
                   bool* opened) {
    QTimer::singleShot(0, [&prompter, category, income, opened] {
        auto* add = qobject_cast<AddRecordsWindow*>(QApplication::activeModalWidget());
        *opened = add != nullptr;
        if (add == nullptr) {
            return;
        }
        add->grid()->setItem(0, AddRecordsWindow::CategoryColumn, new QTableWidgetItem(category));
        add->grid()->setItem(0, AddRecordsWindow::IncomeColumn, new QTableWidgetItem(income));
        prompter.queueAnswer(QMessageBox::No);
        add->confirmAdd();
        if (!add->isSaving()) {
            add->reject();  // refused: never leave a modal window open behind a test
        }
    });
}

void closeAddWindow(bool* opened) {
    QTimer::singleShot(0, [opened] {
        auto* add = qobject_cast<AddRecordsWindow*>(QApplication::activeModalWidget());
        *opened = add != nullptr;
        if (add != nullptr) {
            add->reject();
        }
    });
}

}  // namespace RecordWindowAnswers
