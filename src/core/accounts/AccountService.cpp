/*
 * Turns account forms into reads and writes of the admin_brov table, with the outcome given as an
 * enum, a small struct or the message to show. The form checks touch no database, and
 * createAccount does not repeat them, so newAccountProblem has to pass first. To change an
 * account, a row fetched by accountRow is handed back to changeLedgerInfo, which checks the old
 * password against it. Both creating and changing look for a clash of names inside the transaction
 * that then writes. Passwords are digested before they are bound or compared. The one shared state
 * is the database reference, which must outlive the service.
 */
#include "core/accounts/AccountService.h"

#include <time.h>

#include "core/store/Database.h"
#include "core/text/Gb18030.h"

namespace {

using Lookup = AccountService::Lookup;

// Whether the query finds a row; Busy when it could not run to its end.
Lookup lookUp(Database& db, const QString& sql, const QVariantList& params) {
    RecordSet rs = db.query(sql, params);
    const bool found = rs.next();
    // A false next() can mean no row or a broken query, so failed() is asked before the set is
    // closed, and a failure outranks a row already found.
    const Lookup result = rs.failed() ? Lookup::Busy : found ? Lookup::Found : Lookup::NotFound;
    rs.close();
    return result;
}

// Counts GB18030 bytes, not characters: ASCII takes one byte and a common Chinese character two,
// so "小王" counts as 4 and a limit of 20 holds ten such characters. Empty text fails the lower
// bound.
bool lengthWithin(const QString& text, int maxBytes) {
    const int bytes = gbLength(text);
    return bytes >= 1 && bytes <= maxBytes;
}

}  // namespace

// Callers take an empty string as success, so none of these messages may become empty.
const QString AccountService::kNameLength = QStringLiteral("账户名长度要求1到20个字符！");
const QString AccountService::kNameNotForLoginFile =
    QStringLiteral("账户名不能包含“=”，也不能以“[”或“;”开头！");
const QString AccountService::kPasswordLength = QStringLiteral("密码的长度要求1到16个字符！");
const QString AccountService::kPasswordsDiffer = QStringLiteral("两次输入的密码不一样！");
const QString AccountService::kQuestionLength = QStringLiteral("密保问题的长度要求1到30个字符！");
const QString AccountService::kAnswerLength = QStringLiteral("密保答案的长度要求1到30个字符！");
const QString AccountService::kWrongOldPassword = QStringLiteral("请输入正确的原密码！");
const QString AccountService::kIncomplete = QStringLiteral("请填写完整再保存！");
const QString AccountService::kNewPasswordLength = QStringLiteral("新密码长度为1-16个字符！");
const QString AccountService::kLedgerNameTaken = QStringLiteral("该账本名称已存在，请更改个名称！");
const QString AccountService::kUpdateFailed =
    QStringLiteral("修改信息失败，请检查看看是否输入正确？");
const QString AccountService::kLedgerBusy = QStringLiteral("账本数据库正忙，请稍后再试。");

AccountService::AccountService(Database& ledgerDb) : m_db(ledgerDb) {}

QStringList AccountService::securityQuestions() {
    return {QStringLiteral("Orlwen记账本的作者是谁"), QStringLiteral("Orlwen记账本的官网是多少"),
            QStringLiteral("我的出生地是哪里"),       QStringLiteral("我最喜欢听的歌"),
            QStringLiteral("我最爱看的书"),           QStringLiteral("我的电话")};
}

QStringList AccountService::accountNames() {
    QStringList names;
    RecordSet rs = m_db.query(QStringLiteral("select * from admin_brov order by name asc"));
    const int column = rs.columnIndex(QStringLiteral("name"));
    while (rs.next()) {
        names.append(rs.textAt(column));
    }
    rs.close();
    return names;
}

// Should several rows match, the ordering makes the lowest id win, since a single row is read.
AccountService::LoginCheck AccountService::loginCheck(const QString& name,
                                                      const QString& password) {
    RecordSet rs = m_db.query(
        QStringLiteral("select id from admin_brov where name = ? and pass = ? order by id"),
        {name, passwordDigest(password)});
    LoginCheck check;
    if (rs.next()) {
        check.lookup = Lookup::Found;
        check.id = rs.integer(QStringLiteral("id"));
    } else if (rs.failed()) {
        // Without a row and without a failure, the check keeps its defaults: NotFound and id 0.
        check.lookup = Lookup::Busy;
    }
    rs.close();
    return check;
}

// Tabs and the full-width space U+3000 stay in the text.
QString AccountService::withoutSpaces(const QString& text) {
    QString result = text;
    result.remove(QLatin1Char(' '));
    return result;
}

// In an INI file "=" ends the key, "[" opens a section and ";" starts a comment. The last two
// matter at the start only: "a[1]" passes, "[a]" and "a=b" do not.
bool AccountService::nameFitsLoginFile(const QString& name) {
    return !name.contains(QLatin1Char('=')) && !name.startsWith(QLatin1Char('[')) &&
           !name.startsWith(QLatin1Char(';'));
}

QString AccountService::newAccountProblem(const NewAccount& form) {
    if (!lengthWithin(form.name, 20)) {
        return kNameLength;
    }
    if (!nameFitsLoginFile(form.name)) {
        return kNameNotForLoginFile;
    }
    if (!lengthWithin(form.password, 16)) {
        return kPasswordLength;
    }
    // The confirmation needs no length check of its own, because it must equal a password that has
    // just passed one.
    if (form.confirmation != form.password) {
        return kPasswordsDiffer;
    }
    if (!lengthWithin(form.question, 30)) {
        return kQuestionLength;
    }
    if (!lengthWithin(form.answer, 30)) {
        return kAnswerLength;
    }
    return QString();
}

AccountService::CreateResult AccountService::createAccount(const NewAccount& form) {
    Transaction transaction(m_db);
    if (!transaction.isActive()) {
        return CreateResult::Busy;
    }
    // The write lock is already held here, so the answer still holds when the insert runs.
    switch (lookUp(m_db, QStringLiteral("select id from admin_brov where name = ?"), {form.name})) {
        case Lookup::Busy:
            return CreateResult::Busy;
        case Lookup::Found:
            return CreateResult::NameTaken;
        case Lookup::NotFound:
            break;
    }
    int changed = 0;
    const bool ok = m_db.execute(
        QStringLiteral("insert into admin_brov (name, pass, wt, da) values (?, ?, ?, ?)"),
        {form.name, passwordDigest(form.confirmation), form.question, form.answer}, nullptr,
        &changed);
    // The order of the operands matters: commit() runs only after an insert that added exactly one
    // row, and a failed commit is reported as InsertFailed too.
    return ok && changed == 1 && transaction.commit() ? CreateResult::Created
                                                      : CreateResult::InsertFailed;
}

QString AccountService::temporaryPassword(qint64 uptimeMs) {
    return QStringLiteral("orlwen") + QString::number(uptimeMs).right(3);
}

// For example, 12 s and 345678901 ns give 12000 + 345 = 12345. The seconds are widened before the
// multiplication so that it is done in 64 bits.
qint64 AccountService::uptimeMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<qint64>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

AccountService::Recovery AccountService::recoverPassword(const QString& name,
                                                         const QString& question,
                                                         const QString& answer, qint64 uptimeMs) {
    Recovery recovery;
    Transaction transaction(m_db);
    if (!transaction.isActive()) {
        recovery.result = Recovery::Busy;
        return recovery;
    }
    switch (lookUp(m_db,
                   QStringLiteral("select id from admin_brov where name = ? and wt = ? and da = ?"),
                   {name, question, answer})) {
        case Lookup::Busy:
            recovery.result = Recovery::Busy;
            return recovery;
        case Lookup::NotFound:
            recovery.result = Recovery::NoMatch;
            return recovery;
        case Lookup::Found:
            break;
    }
    const QString password = temporaryPassword(uptimeMs);
    int changed = 0;
    // The row is picked by name alone, as the question and answer were matched above in the same
    // transaction. Only the digest is stored; the plain text goes back to the caller.
    const bool ok = m_db.execute(QStringLiteral("update admin_brov set pass = ? where name = ?"),
                                 {passwordDigest(password), name}, nullptr, &changed);
    // An update that changed nothing is a failure too: the user must not be handed a password
    // that does not open anything.
    if (!ok || changed == 0 || !transaction.commit()) {
        recovery.result = Recovery::UpdateFailed;
        return recovery;
    }
    recovery.result = Recovery::Reset;
    // Set only after the commit, so the other results carry an empty password.
    recovery.temporaryPassword = password;
    return recovery;
}

AccountService::AccountRow AccountService::accountRow(int accountId) {
    AccountRow row;
    RecordSet rs = m_db.query(
        QStringLiteral("select name, pass, wt, da from admin_brov where id = ?"), {accountId});
    if (rs.next()) {
        row.name = rs.text(QStringLiteral("name"));
        row.pass = rs.text(QStringLiteral("pass"));
        row.question = rs.text(QStringLiteral("wt"));
        row.answer = rs.text(QStringLiteral("da"));
    }
    // Keeps a failed read apart from an id that does not exist: both leave the fields empty, but
    // only the first sets this flag.
    row.readFailed = rs.failed();
    rs.close();
    return row;
}

// An empty stored digest marks a row that was not found, and no password matches it.
bool AccountService::oldPasswordMatches(const AccountRow& row, const QString& oldPassword) {
    return !row.pass.isEmpty() && passwordDigest(oldPassword) == row.pass;
}

QString AccountService::changeLedgerInfo(int accountId, const AccountRow& row,
                                         const LedgerInfoChange& change) {
    // Has to come before the password check: a failed read leaves pass empty, which would
    // otherwise be reported as a wrong old password.
    if (row.readFailed) {
        return kLedgerBusy;
    }
    if (!oldPasswordMatches(row, change.oldPassword)) {
        return kWrongOldPassword;
    }
    // Rules out an empty new password, which is why the next check tests only the upper limit.
    if (change.name.isEmpty() || change.newPassword.isEmpty() || change.confirmation.isEmpty() ||
        change.answer.isEmpty() || change.question.isEmpty()) {
        return kIncomplete;
    }
    if (change.newPassword != change.confirmation || gbLength(change.newPassword) > 16) {
        return kNewPasswordLength;
    }
    // An unchanged name is let through, so an account that already has such a name can still
    // change its password or answer.
    if (change.name != row.name && !nameFitsLoginFile(change.name)) {
        return kNameNotForLoginFile;
    }
    Transaction transaction(m_db);
    if (!transaction.isActive()) {
        return kLedgerBusy;
    }
    // Leaving out the account's own id lets it keep its name: account 3 saving its current name
    // finds no clash, while the same name on account 4 does.
    switch (lookUp(m_db, QStringLiteral("select id from admin_brov where name = ? and id <> ?"),
                   {change.name, accountId})) {
        case Lookup::Busy:
            return kLedgerBusy;
        case Lookup::Found:
            return kLedgerNameTaken;
        case Lookup::NotFound:
            break;
    }
    int changed = 0;
    const bool ok = m_db.execute(
        QStringLiteral("update admin_brov set name = ?, pass = ?, wt = ?, da = ? where id = ?"),
        {change.name, passwordDigest(change.newPassword), change.question, change.answer,
         accountId},
        nullptr, &changed);
    // An id that matches no row gives changed == 0, which counts as a failure, as does a commit
    // that does not go through.
    if (!ok || changed == 0 || !transaction.commit()) {
        return kUpdateFailed;
    }
    return QString();
}
