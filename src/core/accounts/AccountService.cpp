#include "core/accounts/AccountService.h"

#include <QMutex>
#include <QMutexLocker>

#include <time.h>

#include "core/store/Database.h"
#include "core/text/Gb18030.h"

namespace {

// Serialises account creation across the process: the duplicate check and the insert of one
// creation never interleave with another's.
QMutex& creationMutex() {
    static QMutex mutex;
    return mutex;
}

int countRows(Database& db, const QString& sql, const QVariantList& params) {
    RecordSet rs = db.query(sql, params);
    const int rows = rs.count();
    rs.close();
    return rows;
}

bool lengthWithin(const QString& text, int maxBytes) {
    const int bytes = gbLength(text);
    return bytes >= 1 && bytes <= maxBytes;
}

}  // namespace

const QString AccountService::kNameLength = QStringLiteral("账户名长度要求1到20个字符！");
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

int AccountService::loginCheck(const QString& name, const QString& password) {
    RecordSet rs = m_db.query(
        QStringLiteral("select id from admin_brov where name = ? and pass = ? order by id"),
        {name, passwordDigest(password)});
    const int id = rs.next() ? rs.integer(QStringLiteral("id")) : 0;
    rs.close();
    return id;
}

bool AccountService::passwordMatches(const QString& name, const QString& password) {
    return countRows(m_db, QStringLiteral("select id from admin_brov where name = ? and pass = ?"),
                     {name, passwordDigest(password)}) > 0;
}

QString AccountService::withoutSpaces(const QString& text) {
    QString result = text;
    result.remove(QLatin1Char(' '));
    return result;
}

QString AccountService::newAccountProblem(const NewAccount& form) {
    if (!lengthWithin(form.name, 20)) {
        return kNameLength;
    }
    if (!lengthWithin(form.password, 16)) {
        return kPasswordLength;
    }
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
    QMutexLocker lock(&creationMutex());
    if (countRows(m_db, QStringLiteral("select id from admin_brov where name = ?"), {form.name}) >
        0) {
        return CreateResult::NameTaken;
    }
    int changed = 0;
    const bool ok = m_db.execute(
        QStringLiteral("insert into admin_brov (name, pass, wt, da) values (?, ?, ?, ?)"),
        {form.name, passwordDigest(form.confirmation), form.question, form.answer}, nullptr,
        &changed);
    return ok && changed == 1 ? CreateResult::Created : CreateResult::InsertFailed;
}

QString AccountService::temporaryPassword(qint64 uptimeMs) {
    return QStringLiteral("orlwen") + QString::number(uptimeMs).right(3);
}

qint64 AccountService::uptimeMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<qint64>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

AccountService::Recovery AccountService::recoverPassword(const QString& name,
                                                         const QString& question,
                                                         const QString& answer, qint64 uptimeMs) {
    Recovery recovery;
    if (countRows(m_db,
                  QStringLiteral("select id from admin_brov where name = ? and wt = ? and da = ?"),
                  {name, question, answer}) == 0) {
        recovery.result = Recovery::NoMatch;
        return recovery;
    }
    const QString password = temporaryPassword(uptimeMs);
    int changed = 0;
    const bool ok = m_db.execute(QStringLiteral("update admin_brov set pass = ? where name = ?"),
                                 {passwordDigest(password), name}, nullptr, &changed);
    // An update that changed nothing (the account vanished in between) is a failure too: the
    // user must not be handed a password that does not open anything.
    if (!ok || changed == 0) {
        recovery.result = Recovery::UpdateFailed;
        return recovery;
    }
    recovery.result = Recovery::Reset;
    recovery.temporaryPassword = password;
    return recovery;
}

AccountService::AccountRow AccountService::accountRow(int accountId) {
    AccountRow row;
    RecordSet rs =
        m_db.query(QStringLiteral("select pass, wt, da from admin_brov where id = ?"), {accountId});
    if (rs.next()) {
        row.pass = rs.text(QStringLiteral("pass"));
        row.question = rs.text(QStringLiteral("wt"));
        row.answer = rs.text(QStringLiteral("da"));
    }
    rs.close();
    return row;
}

bool AccountService::oldPasswordMatches(const AccountRow& row, const QString& oldPassword) {
    return !row.pass.isEmpty() && passwordDigest(oldPassword) == row.pass;
}

QString AccountService::changeLedgerInfo(int accountId, const AccountRow& row,
                                         const LedgerInfoChange& change) {
    if (!oldPasswordMatches(row, change.oldPassword)) {
        return kWrongOldPassword;
    }
    if (change.name.isEmpty() || change.newPassword.isEmpty() || change.confirmation.isEmpty() ||
        change.answer.isEmpty() || change.question.isEmpty()) {
        return kIncomplete;
    }
    if (change.newPassword != change.confirmation || gbLength(change.newPassword) > 16) {
        return kNewPasswordLength;
    }
    if (countRows(m_db, QStringLiteral("select id from admin_brov where name = ? and id <> ?"),
                  {change.name, accountId}) > 0) {
        return kLedgerNameTaken;
    }
    int changed = 0;
    const bool ok = m_db.execute(
        QStringLiteral("update admin_brov set name = ?, pass = ?, wt = ?, da = ? where id = ?"),
        {change.name, passwordDigest(change.newPassword), change.question, change.answer,
         accountId},
        nullptr, &changed);
    if (!ok || changed == 0) {
        return kUpdateFailed;
    }
    return QString();
}
