#pragma once

#include <QDialog>

#include "core/loans/LoanEdit.h"

class AppContext;
class ChoiceComboFiller;
class Prompter;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

// "修改借款信息": one loan of the logged-in account, read from the ledger on a worker when the
// window opens (the boxes and "保存修改" wait for it, loanRead follows), rewritten in place by
// "保存修改" on a worker.
class EditLoanWindow : public QDialog {
    Q_OBJECT
public:
    EditLoanWindow(AppContext& context, Prompter& prompter, int loanId, QWidget* parent = nullptr);

    // The status text the loan register shows after a saved edit.
    static inline const QString kSavedStatus = QStringLiteral("修改成功");

    QLineEdit* nameBox() const { return m_name; }
    QDateEdit* dateBox() const { return m_dateBox; }
    QLabel* lunarLabel() const { return m_lunarLabel; }
    QLineEdit* orderBox() const { return m_orderNo; }
    QRadioButton* lentButton() const { return m_lent; }
    QRadioButton* borrowedButton() const { return m_borrowed; }
    QLineEdit* amountBox() const { return m_amount; }
    QComboBox* accountBox() const { return m_account; }
    QToolButton* manageAccountsButton() const { return m_manageAccounts; }
    QLineEdit* remarkBox() const { return m_remark; }
    QPushButton* saveButton() const { return m_save; }
    ChoiceComboFiller* choiceFiller() const { return m_choiceFiller; }

    // "保存修改": checks the boxes, then rewrites the loan on a worker (saveFinished follows);
    // nothing while the loan is being read or a save runs.
    void saveLoanEdit();
    // Closes the window, except while a save runs: it closes once the save is told.
    void reject() override;
    // True until the loan read when the window opened is shown.
    bool isReading() const { return m_reading; }

signals:
    // The loan read when the window opened is in the boxes.
    void loanRead();
    // The loan was rewritten; outstanding is its new outstanding amount as stored.
    void loanSaved(int loanId, double outstanding);
    void loansChanged();
    // A save that passed the checks has ended: saved and accepted, or refused with its message.
    void saveFinished();

private:
    void fillAccounts();
    void readLoan();
    void showLoan(const Loan& loan);
    void setFieldsEnabled(bool enabled);

    AppContext& m_context;
    Prompter& m_prompter;
    int m_loanId;
    Loan m_loan;  // as read when the window opened
    bool m_reading = false;
    bool m_saving = false;
    ChoiceComboFiller* m_choiceFiller = nullptr;

    QLineEdit* m_name = nullptr;
    QDateEdit* m_dateBox = nullptr;
    QLabel* m_lunarLabel = nullptr;
    QLineEdit* m_orderNo = nullptr;
    QRadioButton* m_lent = nullptr;
    QRadioButton* m_borrowed = nullptr;
    QLineEdit* m_amount = nullptr;
    QComboBox* m_account = nullptr;
    QToolButton* m_manageAccounts = nullptr;
    QLineEdit* m_remark = nullptr;
    QPushButton* m_save = nullptr;
};
