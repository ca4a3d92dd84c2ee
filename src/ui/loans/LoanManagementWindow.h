#pragma once

#include <QTimer>
#include <QWidget>

#include <map>

#include "core/common/LatestRun.h"
#include "core/loans/LoanDeletion.h"
#include "core/loans/LoanView.h"

class AppContext;
class Database;
class ElidedLabel;
class ListExporter;
class LoanListModel;
class LoanLoader;
class Prompter;
class QAction;
class QCheckBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTableView;
struct LoanList;

// "【Orlwen记账本】 借还款管理": the loans of the logged-in ledger, lent and borrowed, searched by
// loan date or keyword, or viewed all, unsettled or settled by kind, with the four sums in the
// status bar. Loads run on the context's thread pool; the newest load wins. The list's popup
// menu deletes a loan and exports the list. Opens on today's loans. Several registers may be
// open at once: a deletion therefore asks the ledger, not the list, whether the loan has
// repayments.
class LoanManagementWindow : public QWidget {
    Q_OBJECT
public:
    LoanManagementWindow(AppContext& context, Prompter& prompter, QWidget* parent = nullptr);

    // "搜索" (and once at creation): the date range or the keyword, as the radios choose.
    void searchLoans();
    // "所有", "未还清", "已还清": the loans of the ticked kinds (neither ticked ticks both).
    void showLoans(LoanView::Kind which);
    // Loads the current view on a worker and shows it.
    void loadLoans();
    // Reloads the current view after delay milliseconds (a later request restarts the wait).
    void requestReload(int delayMs);
    // Rewrites the row of one loan from the ledger (after an edit or a repayment), keeping its
    // number; the sums stay as loaded. Read on a worker; loanRowRewritten follows.
    void loanChanged(qint64 loanId);

    // "删除记录" of the popup menu.
    void deleteLoan();
    // "导出表格" of the popup menu.
    void exportLoans();
    // A click on a column title.
    void sortLoanList(int column);

    // The loan of the selected row; 0 when no loan row is selected.
    qint64 selectedLoanId() const;

    // "添加新借款": a new add window, not modal; the list reloads after its saves.
    void openAddLoans();
    // "修改借款信息": the edit window of the selected loan, modal ("请先选择要修改的记录！" when
    // none is selected); its row is rewritten after a save.
    void editSelectedLoan();
    // "还款信息登记" and a double-click on a row: the repayment window of the selected loan,
    // modal ("请先选择要还款的记录！"); the loan's row follows every registration and cancel.
    void openRepayments();

    static inline const QString kTitle = QStringLiteral("【Orlwen记账本】 借还款管理");
    static inline const QString kWelcomeText =
        QStringLiteral("欢迎使用《Orlwen记账本》的借还款管理功能");
    static inline const QString kHintText =
        QStringLiteral("借给别人为借出，借给自己为借入。借还款不计入流水账。");
    static inline const QString kExportLogPrefix = QStringLiteral("导出借款表格：");

signals:
    // A load has ended and the list and status bar show it.
    void loansShown();
    // The row of a changed loan has been read again and shown.
    void loanRowRewritten(qint64 loanId);
    // A deletion the user confirmed has ended.
    void deletionFinished(LoanDeletion::Outcome outcome);
    // A deletion asked for has been checked against the ledger and refused or answered.
    void deletionChecked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildControls();
    void buildList();
    // Shows a finished load, taking its rows over.
    void showLoaded(LoanList& loans);
    void showPopupMenu(const QPoint& position);
    // Deletes the loan on a worker once the user has confirmed it.
    void runDeletion(Database* db, int userId, qint64 id);
    void checkRadioOfFocus(QWidget* focused);
    // The height of the controls above the list.
    int controlsHeight() const;

    AppContext& m_context;
    Prompter& m_prompter;
    LoanView m_view;
    LoanListModel* m_model = nullptr;
    LoanLoader* m_loader = nullptr;
    ListExporter* m_exporter = nullptr;
    QTimer m_reloadTimer;
    bool m_deleting = false;
    std::map<qint64, LatestRun> m_rowReads;  // the newest row read of each changed loan

    QWidget* m_controls = nullptr;
    QPushButton* m_addButton = nullptr;
    QPushButton* m_editButton = nullptr;
    QPushButton* m_repayButton = nullptr;
    QRadioButton* m_dateRadio = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QRadioButton* m_keywordRadio = nullptr;
    QLineEdit* m_keyword = nullptr;
    QPushButton* m_searchButton = nullptr;
    QCheckBox* m_lentBox = nullptr;
    QCheckBox* m_borrowedBox = nullptr;
    QPushButton* m_allButton = nullptr;
    QPushButton* m_unsettledButton = nullptr;
    QPushButton* m_settledButton = nullptr;
    QTableView* m_list = nullptr;
    QMenu* m_menu = nullptr;
    QStatusBar* m_statusBar = nullptr;
    ElidedLabel* m_status0 = nullptr;
    ElidedLabel* m_status1 = nullptr;
};
