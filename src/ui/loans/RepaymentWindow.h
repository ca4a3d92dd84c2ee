#pragma once

#include <QDialog>

#include <functional>

#include "core/loans/LoanEdit.h"
#include "core/loans/LoanRepayments.h"

class AppContext;
class ChoiceComboFiller;
class Prompter;
class QAction;
class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;
class QToolButton;
class QTreeWidget;

// "登记还款信息": one loan of the logged-in account, its repayments, and the registering and
// cancelling of repayments. The loan is read on a worker when the window opens; the first load
// of the repayment list follows it, and registering waits for it. The outstanding amount shown and
// checked against is the one stored in the ledger, read with every load and returned by every
// change.
class RepaymentWindow : public QDialog {
    Q_OBJECT
public:
    enum ListColumn {
        IdColumn,
        NumberColumn,
        DateColumn,
        AmountColumn,
        AccountColumn,
        RemarkColumn
    };

    RepaymentWindow(AppContext& context, Prompter& prompter, int loanId, QWidget* parent = nullptr);

    QGroupBox* infoGroup() const { return m_infoGroup; }
    QGroupBox* registerGroup() const { return m_registerGroup; }
    QGroupBox* recordsGroup() const { return m_recordsGroup; }
    QLabel* infoLabel(int index) const;  // the six values of "基本信息", in form order
    QLabel* kindCaption() const { return m_kindCaption; }
    QDateTimeEdit* dateBox() const { return m_dateBox; }
    QLabel* lunarLabel() const { return m_lunarLabel; }
    QLineEdit* amountBox() const { return m_amount; }
    QLabel* restLabel() const { return m_rest; }
    QComboBox* accountBox() const { return m_account; }
    QToolButton* manageAccountsButton() const { return m_manageAccounts; }
    QLineEdit* remarkBox() const { return m_remark; }
    QPushButton* registerButton() const { return m_register; }
    QTreeWidget* list() const { return m_list; }
    QMenu* popupMenu() const { return m_menu; }
    QAction* cancelAction() const { return m_cancelAction; }
    ChoiceComboFiller* choiceFiller() const { return m_choiceFiller; }
    // The outstanding amount the window works with.
    double outstanding() const { return m_outstanding; }

    // True once the loan read when the window opened is shown.
    bool loanRead() const { return m_loanRead; }

    // "确定还款": checks and asks, then registers on a worker (changeFinished follows); nothing
    // before the loan is read or while a change runs.
    void registerRepayment();
    // The popup menu's "取消还款" on the selected repayment: asks, then cancels on a worker
    // (changeFinished follows).
    void cancelRepayment();
    // True while a registration or a cancel is being written.
    bool isChanging() const { return m_changing; }
    // Closes the window, except while a change is written: it closes once the change is shown.
    void reject() override;
    // The id of the selected repayment row; 0 when none is selected.
    qint64 selectedRepaymentId() const;
    // A click on the loan's remark: the whole remark in a box when it is longer than 20 bytes.
    void showWholeRemark();

signals:
    // A repayment was registered or cancelled: the register's "未还金额" of the loan becomes
    // outstanding.
    void outstandingChanged(int loanId, double outstanding);
    void loansChanged();
    // A load of the repayment list has been shown.
    void repaymentsLoaded();
    // A registration or cancel written on a worker has been shown (done or refused).
    void changeFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillAccounts(const QString& selected);
    void readLoan();
    // Writes a change on a worker, then shows its outcome.
    void runChange(std::function<RepaymentOutcome()> work,
                   std::function<void(const RepaymentOutcome&)> shown);
    void showLoan(const Loan& loan);
    void requestReload();
    void loadRepayments();
    void showRepayments(const RepaymentList& list);
    void showRest();
    void setOutstanding(double outstanding);
    void listMenuRequested(const QPoint& pos);

    AppContext& m_context;
    Prompter& m_prompter;
    int m_loanId;
    Loan m_loan;
    double m_outstanding = 0;
    bool m_loanRead = false;
    bool m_changing = false;
    int m_loadRequest = 0;
    ChoiceComboFiller* m_choiceFiller = nullptr;
    QTimer* m_reloadTimer = nullptr;

    QGroupBox* m_infoGroup = nullptr;
    QLabel* m_info[6] = {};
    QLabel* m_kindCaption = nullptr;
    QGroupBox* m_registerGroup = nullptr;
    QDateTimeEdit* m_dateBox = nullptr;
    QLabel* m_lunarLabel = nullptr;
    QLineEdit* m_amount = nullptr;
    QLabel* m_rest = nullptr;
    QComboBox* m_account = nullptr;
    QToolButton* m_manageAccounts = nullptr;
    QLineEdit* m_remark = nullptr;
    QPushButton* m_register = nullptr;
    QGroupBox* m_recordsGroup = nullptr;
    QTreeWidget* m_list = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_cancelAction = nullptr;
};
