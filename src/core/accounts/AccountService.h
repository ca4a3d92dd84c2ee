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
//
// A query that fails (another program holds the ledger, a damaged file) says nothing about the
// accounts: it is reported as Busy, never as "no such account" or "wrong password".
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

    // What a look-up in admin_brov found. Busy: the query failed, nothing is known.
    enum class Lookup { Found, NotFound, Busy };

    struct LoginCheck {
        Lookup lookup = Lookup::NotFound;
        int id = 0;  // the account's id when found, otherwise 0
    };

    // Busy: the ledger could not be locked or read; nothing was written.
    enum class CreateResult { Created, NameTaken, InsertFailed, Busy };

    struct Recovery {
        enum Result { Reset, NoMatch, UpdateFailed, Busy } result = NoMatch;
        QString temporaryPassword;  // set when result is Reset
    };

    // The stored name, pass, wt and da of one account, read when the information window opens.
    struct AccountRow {
        QString name;
        QString pass;
        QString question;
        QString answer;
        bool readFailed = false;  // the query failed: the fields say nothing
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

    // The account with this name and password (the login and the password gate).
    LoginCheck loginCheck(const QString& name, const QString& password);

    // The text with every space character (U+0020) removed, as the forms store names,
    // passwords and answers.
    static QString withoutSpaces(const QString& text);

    // False for a name that cannot be a key of login.ini, where the remembered passwords are
    // kept by account name: one containing "=" or starting with "[" or ";".
    static bool nameFitsLoginFile(const QString& name);

    // The first failing check of the creation form, in the order the form checks them, as the
    // message the user sees; empty when every check passes. Lengths count GB18030 bytes.
    static QString newAccountProblem(const NewAccount& form);

    // The duplicate-name check and the insert, in one transaction that takes the write lock at
    // its start: no other creation or rename, in this program or another copy, can slip in
    // between. The stored password is the digest of the confirmation (equal to the password
    // once the form checks passed).
    CreateResult createAccount(const NewAccount& form);

    // Resets the password of the account whose name, question and answer all match exactly
    // to "orlwen" followed by the last three digits of uptimeMs (check and update in one
    // transaction).
    Recovery recoverPassword(const QString& name, const QString& question, const QString& answer,
                             qint64 uptimeMs);
    static QString temporaryPassword(qint64 uptimeMs);
    // The system's monotonic uptime in milliseconds.
    static qint64 uptimeMilliseconds();

    // The account row with this id; all empty when there is none (readFailed set when the
    // query failed).
    AccountRow accountRow(int accountId);
    // True when the old password opens the stored row (the stored digest is never empty).
    static bool oldPasswordMatches(const AccountRow& row, const QString& oldPassword);

    // The checks of the information form in order and, when they all pass, the update of the
    // account's row; the name check and the update run in one transaction. A name that does
    // not fit login.ini is refused unless the account already has it. Returns the message of
    // the first failure, or empty on success.
    QString changeLedgerInfo(int accountId, const AccountRow& row, const LedgerInfoChange& change);

    // The messages of the forms.
    static const QString kNameLength;
    static const QString kNameNotForLoginFile;
    static const QString kPasswordLength;
    static const QString kPasswordsDiffer;
    static const QString kQuestionLength;
    static const QString kAnswerLength;
    static const QString kWrongOldPassword;
    static const QString kIncomplete;
    static const QString kNewPasswordLength;
    static const QString kLedgerNameTaken;
    static const QString kUpdateFailed;
    static const QString kLedgerBusy;

private:
    Database& m_db;
};
