/*
 * Builds the dialog for one record from the texts of its list row, fetches the stored amounts on a
 * worker and writes the changed record back on a worker. readAmounts() starts at the end of the
 * constructor and keeps the amount boxes and the save button disabled until its callback has run.
 * saveRecordEdit() copies the values out of the widgets first, so the worker functions leave the
 * widgets alone and the callbacks update them. m_readingAmounts and m_saving keep a save from
 * starting during the read or another save, and m_saving also holds the window open.
 */
#include "ui/records/EditRecordWindow.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QToolButton>

#include "core/common/AsyncTask.h"
#include "core/oplog/OperationLog.h"
#include "core/records/AmountExpression.h"
#include "core/records/ChoiceListFiles.h"
#include "core/records/RecordEdit.h"
#include "core/startup/AppContext.h"
#include "core/text/TextFormats.h"
#include "ui/budget/BudgetSaveWarning.h"
#include "ui/common/AppIcon.h"
#include "ui/common/ChoiceComboFiller.h"
#include "ui/common/DateTimeBox.h"
#include "ui/common/Prompter.h"
#include "ui/records/ListEditorWindow.h"

namespace {

// Positions of the handed-over row texts.
enum RowText {
    // The order must match the texts handed to the constructor, as rowText() looks them up by
    // these numbers. An index beyond a short list gives an empty text.
    TimeText,
    CategoryText,
    IncomeText,
    ExpenseText,
    AccountText,
    HandlerText,
    RemarkText
};

}  // namespace

EditRecordWindow::EditRecordWindow(AppContext& context, Prompter& prompter, const QString& recordId,
                                   const QStringList& rowTexts, QWidget* parent)
    : QDialog(parent),
      m_context(context),
      m_prompter(prompter),
      m_recordId(recordId),
      m_rowTexts(rowTexts) {
    setWindowTitle(QStringLiteral("修改收支"));
    setWindowIcon(appIcon());
    resize(268, 460);
    m_choiceFiller = new ChoiceComboFiller(context, prompter, this);
    m_budgetWarning = new BudgetSaveWarning(context, prompter, this);

    m_dateBox = DateTimeBox::dateTime(this);
    const QDateTime start =
        parseDateTimeText(RecordEdit::startingRecordTime(rowText(TimeText), context.now().time()));
    // A row time that cannot be parsed does not leave the box at an arbitrary date: it starts at
    // the present moment.
    m_dateBox->setDateTime(start.isValid() ? start : context.now());

    auto makeCombo = [this](bool editable) {
        auto* combo = new QComboBox(this);
        combo->setEditable(editable);
        if (editable) {
            // Otherwise Enter in an editable box would add the typed text to its drop-down list.
            combo->setInsertPolicy(QComboBox::NoInsert);
        }
        combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        combo->setMinimumContentsLength(6);
        return combo;
    };
    m_category = makeCombo(true);
    m_account = makeCombo(true);
    m_handler = makeCombo(true);
    m_phrase = makeCombo(false);
    // The list's amounts stand here only until readAmounts() replaces them with the stored ones.
    m_income = new QLineEdit(rowText(IncomeText), this);
    m_expense = new QLineEdit(rowText(ExpenseText), this);
    m_remark = new QPlainTextEdit(this);
    m_remark->setPlainText(rowText(RemarkText));
    m_save = new QPushButton(QStringLiteral("保存修改"), this);
    m_save->setAutoDefault(false);
    m_save->setDefault(true);  // Enter in the boxes saves (the remark box keeps it for lines)

    const QString hints[4] = {QStringLiteral("管理收支类别"), QStringLiteral("管理收支账户"),
                              QString(), QString()};
    // One index ties together the button, its hint, the entry of ChoiceListFiles::kinds() and the
    // case in fillChoices(): 0 category, 1 account, 2 handler, 3 phrase. A change of order has to
    // be made in all of them.
    for (int i = 0; i < 4; ++i) {
        m_manage[i] = new QToolButton(this);
        m_manage[i]->setText(QStringLiteral("+"));
        m_manage[i]->setToolTip(hints[i]);
        connect(m_manage[i], &QToolButton::clicked, this, [this, i] {
            openListEditor(m_context, m_prompter, ChoiceListFiles::kinds().at(i), this);
            // The list may have been changed in the editor, so its drop-down is filled again.
            fillChoices(i);
        });
    }

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 8, 8, 8);
    int row = 0;
    // Holds row by reference, so each call goes to the next grid row. Without an extra widget the
    // third column stays empty.
    auto addRow = [&](const QString& caption, QWidget* field, QWidget* extra) {
        grid->addWidget(new QLabel(caption, this), row, 0);
        grid->addWidget(field, row, 1);
        if (extra) {
            grid->addWidget(extra, row, 2);
        }
        ++row;
    };
    addRow(QStringLiteral("记录时间："), m_dateBox, nullptr);
    addRow(QStringLiteral("收支类别："), m_category, m_manage[0]);
    addRow(QStringLiteral("收入金额："), m_income, new QLabel(QStringLiteral("元"), this));
    addRow(QStringLiteral("支出金额："), m_expense, new QLabel(QStringLiteral("元"), this));
    addRow(QStringLiteral("收支账户："), m_account, m_manage[1]);
    addRow(QStringLiteral("经 手 人："), m_handler, m_manage[2]);
    addRow(QStringLiteral("备    注："), m_phrase, m_manage[3]);
    grid->addWidget(m_remark, row++, 0, 1, 3);
    grid->addWidget(m_save, row++, 0, 1, 3, Qt::AlignHCenter);
    grid->setColumnStretch(1, 1);
    // row is now one past the button, so row - 2 is the remark: seven field rows take 0 to 6, the
    // remark 7 and the button 8, which leaves row at 9. Spare height goes to the remark.
    grid->setRowStretch(row - 2, 1);

    for (int i = 0; i < 4; ++i) {
        fillChoices(i);
    }

    // A phrase chosen from the list is added to the end of the remark.
    connect(m_phrase, &QComboBox::activated, this, [this](int index) {
        // insertPlainText() writes at the cursor, so the cursor is moved first. The activated
        // signal comes only from a choice by the user, so an item selected by fillChoices() adds
        // nothing to the remark.
        m_remark->moveCursor(QTextCursor::End);
        m_remark->insertPlainText(m_phrase->itemText(index));
    });
    connect(m_save, &QPushButton::clicked, this, &EditRecordWindow::saveRecordEdit);
    // Runs last, because it disables widgets that must exist by then.
    readAmounts();
}

void EditRecordWindow::readAmounts() {
    // The list shows an amount left empty as 0; the boxes show what is stored. Read on a
    // worker, so another program holding the ledger does not freeze the window; the amount
    // boxes and the button wait for it.
    m_readingAmounts = true;
    for (QWidget* waiting : std::initializer_list<QWidget*>{m_income, m_expense, m_save}) {
        waiting->setEnabled(false);
    }
    // Everything the worker needs is taken here, on the window's side, so its function does not
    // capture `this`. The context must outlive the task.
    AppContext* context = &m_context;
    const int userId = m_context.loggedInId();
    const QString recordId = m_recordId;
    const RecordEdit::AmountTexts listed{rowText(IncomeText), rowText(ExpenseText)};
    AsyncTask::run(
        m_context.threadPool(), this,
        [context, userId, recordId, listed] {
            return RecordEdit::shownAmounts(context->ledgerDb(), userId, recordId, listed);
        },
        [this](const RecordEdit::AmountTexts& amounts) {
            // The boxes are filled, the flag cleared and the button enabled before amountsRead()
            // goes out, so a listener may save at once.
            m_income->setText(amounts.income);
            m_expense->setText(amounts.expense);
            m_readingAmounts = false;
            for (QWidget* waiting : std::initializer_list<QWidget*>{m_income, m_expense, m_save}) {
                waiting->setEnabled(true);
            }
            emit amountsRead();
        });
}

void EditRecordWindow::fillChoices(int index) {
    const QString kind = ChoiceListFiles::kinds().at(index);
    switch (index) {
        case 0:
            m_choiceFiller->fill(kind, m_category, rowText(CategoryText),
                                 ChoiceComboFiller::Value::SetText);
            break;
        case 1:
            m_choiceFiller->fill(kind, m_account, rowText(AccountText),
                                 ChoiceComboFiller::Value::SetText);
            break;
        case 2:
            m_choiceFiller->fill(kind, m_handler, rowText(HandlerText),
                                 ChoiceComboFiller::Value::SetText);
            break;
        default:
            // This box is not editable and cannot hold free text, so an item is selected instead
            // of a text being set.
            m_choiceFiller->fill(kind, m_phrase, rowText(RemarkText),
                                 ChoiceComboFiller::Value::SelectItem);
            break;
    }
}

void EditRecordWindow::saveRecordEdit() {
    // The disabled button does not cover direct calls of this public method, so the flags are
    // tested as well.
    if (m_readingAmounts || m_saving) {
        return;
    }
    // A snapshot of the boxes, which stay editable during the save. The worker stores it and the
    // callback reports the same values to the list.
    const RecordChange change{dateTimeText(m_dateBox->dateTime()),
                              m_category->currentText(),
                              evaluateAmount(m_income->text()),
                              evaluateAmount(m_expense->text()),
                              m_account->currentText(),
                              m_handler->currentText(),
                              m_remark->toPlainText()};
    // Written on a worker; the window stays open until the outcome is told.
    m_saving = true;
    m_save->setEnabled(false);
    AppContext* context = &m_context;
    const int userId = m_context.loggedInId();
    const QString recordId = m_recordId;
    // The old amounts come from the list row, since the boxes already hold the new ones.
    const QString logText = RecordEdit::logText(rowText(IncomeText), change.income,
                                                rowText(ExpenseText), change.expense);
    // Takes the old time, category and amounts along with the new values, because an edit can
    // change any of them.
    const BudgetWarnings::SaveChange budgetChange =
        BudgetWarnings::ofEdit(rowText(TimeText), rowText(CategoryText), rowText(IncomeText),
                               rowText(ExpenseText), change);
    AsyncTask::run(
        m_context.threadPool(), this,
        [context, userId, recordId, change, logText, budgetChange,
         budgetCheck = m_budgetWarning->check()] {
            // A failed update returns before the log entry and the budget check, so neither refers
            // to a change that was not stored.
            if (!RecordEdit::update(context->ledgerDb(), userId, recordId, change, logText)) {
                return false;
            }
            writeLogEntry(*context, QStringLiteral("修改收支"), logText);
            budgetCheck(budgetChange);
            return true;
        },
        [this, change](bool saved) {
            // Cleared before either outcome is told, since reject() does nothing while it is set.
            m_saving = false;
            m_save->setEnabled(true);
            // The window stays open with the entered values, so they can be corrected and saved
            // again.
            if (!saved) {
                m_prompter.remind(this, QStringLiteral("保存修改失败，请检查输入的信息是否有误？"));
                emit saveFinished();
                return;
            }
            // The texts are in the order of RowText, and the list is told before the budget
            // warning and before the window closes. saveFinished() comes last in both outcomes.
            emit recordSaved({change.recordTime, change.category, change.income, change.expense,
                              change.account, change.handler, change.remark});
            m_budgetWarning->tell();
            accept();
            emit saveFinished();
        });
}

void EditRecordWindow::reject() {
    // Escape and the title bar's close button both arrive here in a QDialog, so this one test
    // covers them. accept() does not pass through it.
    if (!m_saving) {
        QDialog::reject();
    }
}
