#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class Database;

// The ledger accounts of admin_brov: listing, logging in, creating, recovering a forgotten
// password, changing an account's information and the password gate. Passwords are stored as
// the lowercase hexadecimal MD5 of their GB18030 bytes (existing ledger files depend on it).
// Every value reaches SQL as a bound parameter; names, passwords, questions and answers are
// stored and compared exactly as given. Safe to use from worker threads.
class AccountService {
public:
    // What the "添加账户" form holds when "确定添加" is pressed.
    struct NewAccount {
        QString name;
        QString password;
        QString confirmation;
        QString question;
        QString answer;
    };

    enum class CreateResult { Created, NameTaken, InsertFailed };

    struct Recovery {
        enum Result { Reset, NoMatch, UpdateFailed } result = NoMatch;
        QString temporaryPassword;  // set when result is Reset
    };

    // The stored pass, wt and da of one account, read when the information window opens.
    struct AccountRow {
        QString pass;
        QString question;
        QString answer;
    };

    // What the information window holds when "确定修改" is pressed.
    struct LedgerInfoChange {
        QString name;
        QString oldPassword;
        QString newPassword;
        QString confirmation;
        QString question;
        QString answer;
    };

    explicit AccountService(Database& ledgerDb);

    // The security questions offered by the forms (any other text may be typed).
    static QStringList securityQuestions();

    // Account names sorted by name ascending; empty when there is none or the query fails.
    QStringList accountNames();

    // The id of the account with this name and password, or 0 when there is none.
    int loginCheck(const QString& name, const QString& password);

    // True when the account of this name has this password (the password gate).
    bool passwordMatches(const QString& name, const QString& password);

    // The text with every space character (U+0020) removed, as the forms store names,
    // passwords and answers.
    static QString withoutSpaces(const QString& text);

    // The first failing check of the creation form, in the order the form checks them, as the
    // message the user sees; empty when every check passes. Lengths count GB18030 bytes.
    static QString newAccountProblem(const NewAccount& form);

    // The duplicate-name check and the insert. Only one creation runs at a time in the
    // process, so the check always sees the accounts inserted before it. The stored password
    // is the digest of the confirmation (equal to the password once the form checks passed).
    CreateResult createAccount(const NewAccount& form);

    // Resets the password of the account whose name, question and answer all match exactly
    // to "orlwen" followed by the last three digits of uptimeMs.
    Recovery recoverPassword(const QString& name, const QString& question, const QString& answer,
                             qint64 uptimeMs);
    static QString temporaryPassword(qint64 uptimeMs);
    // The system's monotonic uptime in milliseconds.
    static qint64 uptimeMilliseconds();

    // The account row with this id; all empty when there is none.
    AccountRow accountRow(int accountId);
    // True when the old password opens the stored row (the stored digest is never empty).
    static bool oldPasswordMatches(const AccountRow& row, const QString& oldPassword);

    // The checks of the information form in order and, when they all pass, the update of the
    // account's row. Returns the message of the first failure, or empty on success.
    QString changeLedgerInfo(int accountId, const AccountRow& row, const LedgerInfoChange& change);

    // The messages of the forms.
    static const QString kNameLength;
    static const QString kPasswordLength;
    static const QString kPasswordsDiffer;
    static const QString kQuestionLength;
    static const QString kAnswerLength;
    static const QString kWrongOldPassword;
    static const QString kIncomplete;
    static const QString kNewPasswordLength;
    static const QString kLedgerNameTaken;
    static const QString kUpdateFailed;

private:
    Database& m_db;
};
