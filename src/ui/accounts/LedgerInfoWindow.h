#pragma once

#include <QDialog>

#include "core/accounts/AccountService.h"

class AppContext;
class Prompter;
class QComboBox;
class QLineEdit;
class QPushButton;

// Changes the logged-in account's name, password, security question and answer after the old
// password is proved. Leaving the old-password box with the right password fills in the stored
// question and answer. A successful change is logged ("修改设置") and the new name takes effect
// at once for the rest of the run. The stored row is read, and the change checked and made, on
// the context's workers; "确定修改" waits while they run.
class LedgerInfoWindow : public QDialog {
    Q_OBJECT
public:
    LedgerInfoWindow(AppContext& context, Prompter& prompter, QWidget* parent = nullptr);

    // True while the stored row is read or a change is checked and made.
    bool isWorking() const { return m_working; }
    // Closes the window, except while a change is being made: it closes once told.
    void reject() override;

signals:
    // The stored row read when the window opened has come back (read or not).
    void accountRowRead();
    // A click on "确定修改" has been answered: refused with its message, or saved and accepted.
    void saveFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void readAccountRow();
    void fillStoredQuestion();
    void save();

    AppContext& m_context;
    Prompter& m_prompter;
    AccountService::AccountRow m_accountRow;
    bool m_working = false;
    bool m_saving = false;

    QLineEdit* m_name = nullptr;
    QLineEdit* m_oldPassword = nullptr;
    QLineEdit* m_newPassword = nullptr;
    QLineEdit* m_confirmPassword = nullptr;
    QComboBox* m_question = nullptr;
    QLineEdit* m_answer = nullptr;
    QPushButton* m_saveButton = nullptr;
};
