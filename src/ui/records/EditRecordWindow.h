#pragma once

#include <QDialog>
#include <QStringList>

class AppContext;
class BudgetSaveWarning;
class ChoiceComboFiller;
class Prompter;
class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

// "修改收支": changes one record. It receives the record id and the texts of the list row as
// the list shows them (time, category, income, expense, account, handler, remark). The stored
// amounts are read on a worker when the window opens; the amount boxes and "保存修改" wait for
// them (amountsRead follows).
class EditRecordWindow : public QDialog {
    Q_OBJECT
public:
    EditRecordWindow(AppContext& context, Prompter& prompter, const QString& recordId,
                     const QStringList& rowTexts, QWidget* parent = nullptr);

    QDateTimeEdit* dateBox() const { return m_dateBox; }
    QComboBox* categoryBox() const { return m_category; }
    QLineEdit* incomeBox() const { return m_income; }
    QLineEdit* expenseBox() const { return m_expense; }
    QComboBox* accountBox() const { return m_account; }
    QComboBox* handlerBox() const { return m_handler; }
    QComboBox* phraseBox() const { return m_phrase; }
    QPlainTextEdit* remarkBox() const { return m_remark; }
    QPushButton* saveButton() const { return m_save; }
    QToolButton* manageButton(int index) const { return m_manage[index]; }

    // The "保存修改" button: stores the record and logs the change on a worker (saveFinished
    // follows); nothing while the amounts are being read or a save runs.
    void saveRecordEdit();
    // Closes the window, except while a save runs: it closes once the save is told.
    void reject() override;
    // True until the stored amounts read when the window opened are in their boxes.
    bool isReadingAmounts() const { return m_readingAmounts; }

signals:
    // The stored amounts read when the window opened are in their boxes.
    void amountsRead();
    // The record was stored; the texts are the new list row (columns 2 to 8): the full
    // date-time, category, income, expense, account, handler, remark.
    void recordSaved(const QStringList& newRowTexts);
    // A save has ended: stored and accepted, or refused with its message.
    void saveFinished();

private:
    void fillChoices(int index);
    void readAmounts();
    QString rowText(int index) const { return m_rowTexts.value(index); }

    AppContext& m_context;
    Prompter& m_prompter;
    BudgetSaveWarning* m_budgetWarning = nullptr;
    ChoiceComboFiller* m_choiceFiller = nullptr;  // reads the lists for the drop-downs
    QString m_recordId;
    QStringList m_rowTexts;
    bool m_readingAmounts = false;
    bool m_saving = false;

    QDateTimeEdit* m_dateBox = nullptr;
    QComboBox* m_category = nullptr;
    QLineEdit* m_income = nullptr;
    QLineEdit* m_expense = nullptr;
    QComboBox* m_account = nullptr;
    QComboBox* m_handler = nullptr;
    QComboBox* m_phrase = nullptr;
    QPlainTextEdit* m_remark = nullptr;
    QPushButton* m_save = nullptr;
    QToolButton* m_manage[4] = {};
};
