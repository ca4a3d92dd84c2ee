/*
 * Tests AccountService both as plain text checks and against a real ledger file. The form checks
 * need no database. The Ledger tests each start with a new ledger in a temporary folder, create
 * accounts through the service, then verify the outcome by logging in again or by reading
 * admin_brov directly. Races are driven in two ways: threads sharing one Database, and forked
 * processes that each open their own. Triggers and a foreign lock on the ledger produce the
 * failures that ordinary input cannot.
 */
#include <gtest/gtest.h>

#include <QFuture>
#include <QList>
#include <QtConcurrent/QtConcurrentRun>

#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "core/accounts/AccountService.h"
#include "core/store/Database.h"
#include "core/store/Schema.h"
#include "core/text/Gb18030.h"
#include "support/ForeignLock.h"
#include "support/TempProgramDir.h"

namespace {

using NewAccount = AccountService::NewAccount;
using Change = AccountService::LedgerInfoChange;
using Lookup = AccountService::Lookup;

QString repeat(const QString& piece, int times) {
    return piece.repeated(times);
}

// Member order matters: accounts is built from db, so db must be declared first, and program comes
// before both so that the folder object outlives the open database.
struct Ledger : ::testing::Test {
    TempProgramDir program;
    Database db;
    AccountService accounts{db};

    QString path() const { return program.path() + QStringLiteral("/zb.brov"); }

    void SetUp() override {
        // The file must exist with its tables before it is opened. A fatal failure here makes
        // gtest skip the test body, so no test runs on a half-prepared ledger.
        ASSERT_TRUE(Schema::createLedgerFile(path()));
        ASSERT_TRUE(db.open(path(), false));
    }

    // Runs work(i) in count child processes released together, each on a connection of its
    // own (as copies of the program would be), and returns their exit codes.
    template <typename Work>
    std::vector<int> inCopiesOfTheProgram(int count, Work work) {
        // The pipe serves as a starting gate. Nothing is ever written to it: each child blocks in
        // read until the last write end is closed, and then gets end of file.
        int gate[2];
        EXPECT_EQ(pipe(gate), 0);
        std::vector<pid_t> children;
        for (int i = 0; i < count; ++i) {
            const pid_t pid = fork();
            // The child inherits a copy of the write end and has to close it first. While it held
            // that copy, its own read could never see end of file and it would hang.
            if (pid == 0) {
                ::close(gate[1]);
                char byte = 0;
                const ssize_t ignored = ::read(gate[0], &byte, 1);  // returns when released
                (void)ignored;
                // Opened after the fork because an SQLite connection must not be carried into a
                // child process. The inherited db is therefore left unused here.
                Database own;
                // _exit skips the exit handlers and buffered output inherited from the test
                // runner, which would otherwise run twice. The result has to fit an exit status, 0
                // to 255, and 100 marks a ledger that did not open, so work should not return 100
                // itself. A gtest failure recorded in a child would be lost with it, hence checks
                // belong in the parent.
                _exit(own.open(path(), false) ? work(own, i) : 100);
            }
            children.push_back(pid);
        }
        ::close(gate[0]);
        ::close(gate[1]);  // releases every child at once
        std::vector<int> codes;
        for (const pid_t pid : children) {
            int status = 0;
            waitpid(pid, &status, 0);
            // A child ended by a signal gives -1, which no exit status can equal, so a crash is
            // not mistaken for a result. Codes are in the order of the children, not of their
            // finishing.
            codes.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        }
        return codes;
    }

    // Creates an account with the password as its own confirmation, then obtains the id by logging
    // in, since createAccount returns only a result. The check is an EXPECT because ASSERT macros
    // cannot be used in a function that returns a value; callers that depend on the id assert that
    // it is above 0.
    int create(const QString& name, const QString& password,
               const QString& question = QStringLiteral("我的电话"),
               const QString& answer = QStringLiteral("123")) {
        EXPECT_EQ(accounts.createAccount({name, password, password, question, answer}),
                  AccountService::CreateResult::Created);
        return accounts.loginCheck(name, password).id;
    }

    struct Row {
        QString name, pass, wt, da;
    };
    // Reads the stored columns without going through the service, so a test sees exactly what was
    // written; pass holds the digest, not the password. An id without a row gives four empty
    // strings.
    Row row(int id) {
        RecordSet rs = db.query(QStringLiteral("select * from admin_brov where id = ?"), {id});
        Row r;
        if (rs.next()) {
            r = {rs.text(QStringLiteral("name")), rs.text(QStringLiteral("pass")),
                 rs.text(QStringLiteral("wt")), rs.text(QStringLiteral("da"))};
        }
        return r;
    }
    int accountCount() {
        RecordSet rs = db.query(QStringLiteral("select id from admin_brov"));
        return rs.count();
    }
    int countNamed(const QString& name) {
        RecordSet rs = db.query(QStringLiteral("select id from admin_brov where name = ?"), {name});
        return rs.count();
    }
};

// Another program holding the ledger, with the program's connection waiting only briefly for it.
class OtherProgramHolds : public ForeignLock {
public:
    // The comma expression lowers the busy timeout before the base class tries for the lock, so
    // every later call on db gives up soon instead of holding up the test. A constructor cannot
    // return a failure, so a lock that was not obtained is recorded as a test failure and the body
    // still runs.
    OtherProgramHolds(const QString& path, Database& db)
        : ForeignLock((db.setBusyTimeout(100), path), Kind::Exclusive) {
        if (!holding()) {
            ADD_FAILURE() << "could not take the ledger";
        }
    }
};

}  // namespace

// Lengths count GB18030 bytes: a Chinese character takes 2 and an emoji 4. For names, 10 × 2 = 20
// passes and 11 × 2 = 22 does not; 5 emoji make 20 and one more letter makes 21. Passwords stop at
// 16 bytes and questions at 30, while an answer of 32 is refused.
TEST(AccountForm, CreationChecksInOrderWithLengthsInGb18030Bytes) {
    const QString ok = QStringLiteral("abc");
    const QString q = QStringLiteral("我最爱看的书");
    // An empty expected text means the form is acceptable. Forms with several faults pin the order
    // of the checks: name length, name characters, password length, confirmation, question,
    // answer. Only the first fault is reported.
    struct Case {
        const char* what;
        NewAccount form;
        QString expected;
    } cases[] = {
        {"all fine", {ok, ok, ok, q, ok}, QString()},
        {"ten Chinese characters are 20 bytes",
         {repeat(QStringLiteral("账"), 10), ok, ok, q, ok},
         QString()},
        {"eleven Chinese characters",
         {repeat(QStringLiteral("账"), 11), ok, ok, q, ok},
         AccountService::kNameLength},
        {"21 letters",
         {repeat(QStringLiteral("a"), 21), ok, ok, q, ok},
         AccountService::kNameLength},
        {"five emoji are 20 bytes", {repeat(QStringLiteral("😀"), 5), ok, ok, q, ok}, QString()},
        {"five emoji and a letter",
         {repeat(QStringLiteral("😀"), 5) + "a", ok, ok, q, ok},
         AccountService::kNameLength},
        {"equals sign in the name", {"a=b", ok, ok, q, ok}, AccountService::kNameNotForLoginFile},
        {"name starting with a bracket",
         {QStringLiteral("[账本账户]"), ok, ok, q, ok},
         AccountService::kNameNotForLoginFile},
        {"name starting with a semicolon",
         {";x", ok, ok, q, ok},
         AccountService::kNameNotForLoginFile},
        {"bracket and semicolon inside the name", {"a[b];c]", ok, ok, q, ok}, QString()},
        {"the length is checked first",
         {repeat(QStringLiteral("="), 21), ok, ok, q, ok},
         AccountService::kNameLength},
        {"the name is checked before the password",
         {"=", QString(), ok, q, ok},
         AccountService::kNameNotForLoginFile},
        {"empty name comes before every other fault",
         {QString(), QString(), ok, QString(), ""},
         AccountService::kNameLength},
        {"empty password", {ok, QString(), QString(), q, ok}, AccountService::kPasswordLength},
        {"eight Chinese characters of password",
         {ok, repeat(QStringLiteral("密"), 8), repeat(QStringLiteral("密"), 8), q, ok},
         QString()},
        {"17-byte password even when confirmed",
         {ok, repeat(QStringLiteral("密"), 8) + "x", repeat(QStringLiteral("密"), 8) + "x", q, ok},
         AccountService::kPasswordLength},
        {"confirmation differs in case",
         {ok, "Secret", "secret", q, ok},
         AccountService::kPasswordsDiffer},
        {"mismatch is found before a bad question",
         {ok, "a", "b", QString(), ok},
         AccountService::kPasswordsDiffer},
        {"empty question", {ok, ok, ok, QString(), ok}, AccountService::kQuestionLength},
        {"question of 30 bytes", {ok, ok, ok, repeat(QStringLiteral("问"), 15), ok}, QString()},
        {"question of 31 bytes",
         {ok, ok, ok, repeat(QStringLiteral("问"), 15) + "?", ok},
         AccountService::kQuestionLength},
        {"empty answer", {ok, ok, ok, q, QString()}, AccountService::kAnswerLength},
        {"answer of 32 bytes",
         {ok, ok, ok, q, repeat(QStringLiteral("答"), 16)},
         AccountService::kAnswerLength},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AccountService::newAccountProblem(c.form), c.expected) << c.what;
    }
}

// Only the ordinary space is dropped, wherever it stands. A tab and the full-width space U+3000
// stay in the text.
TEST(AccountForm, SpacesAreRemovedButNothingElse) {
    EXPECT_EQ(AccountService::withoutSpaces(QStringLiteral(" 张 三 ")), QStringLiteral("张三"));
    EXPECT_EQ(AccountService::withoutSpaces(QStringLiteral("a\tb\u3000c")),
              QStringLiteral("a\tb\u3000c"));
}

TEST(AccountForm, TemporaryPasswordEndsInTheLastThreeDigitsOfTheUptime) {
    // The ending is the last three characters of the decimal text, not a remainder printed as a
    // number: 1000 gives "000", where 1000 % 1000 would print "0". An uptime shorter than three
    // digits is used whole, so 42 is not padded.
    EXPECT_EQ(AccountService::temporaryPassword(123456789), QStringLiteral("orlwen789"));
    EXPECT_EQ(AccountService::temporaryPassword(1000), QStringLiteral("orlwen000"));
    EXPECT_EQ(AccountService::temporaryPassword(42), QStringLiteral("orlwen42"));
    const qint64 first = AccountService::uptimeMilliseconds();
    EXPECT_GT(first, 0);
    // Equality is allowed because both calls can fall within the same millisecond.
    EXPECT_GE(AccountService::uptimeMilliseconds(), first);
}

TEST_F(Ledger, AccountNamesAreSortedAndEmptyWithoutAccounts) {
    EXPECT_TRUE(accounts.accountNames().isEmpty());
    // Created out of order so that the result cannot match by insertion order. The expected list
    // puts capitals before small letters and Chinese after both, which is the order of the
    // character codes.
    for (const char* name : {"b", "张三", "a", "A"}) {
        create(QString::fromUtf8(name), QStringLiteral("pw"));
    }
    EXPECT_EQ(accounts.accountNames(), (QStringList{"A", "a", "b", QStringLiteral("张三")}));
}

TEST_F(Ledger, SqlSpecialTextIsStoredAndComparedExactly) {
    const QStringList texts = {
        QStringLiteral("O'Brien"),         QStringLiteral("100%_x"),
        QStringLiteral("back\\slash"),     QStringLiteral("'; drop table admin_brov; --"),
        QStringLiteral("\" or 1=1 or \""), QStringLiteral("select"),
        QStringLiteral("😀账本"),
    };
    QList<int> ids;
    for (const QString& text : texts) {
        const int id = create(text, text, text, text);
        ASSERT_GT(id, 0) << text.toStdString();
        ids.append(id);
        const Row r = row(id);
        EXPECT_EQ(r.name, text);
        EXPECT_EQ(r.wt, text);
        EXPECT_EQ(r.da, text);
    }
    // The full count also shows that the text holding a drop table statement was stored as data
    // and left the table standing.
    EXPECT_EQ(accountCount(), texts.size());
    // Each name is tried with its own password, then with the next one in the list; the remainder
    // makes the last entry, index 6, wrap round to index 0.
    for (int i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(accounts.loginCheck(texts[i], texts[i]).id, ids[i]);
        // A wildcard or a neighbour's password never stands in for the real text.
        EXPECT_EQ(accounts.loginCheck(texts[i], texts[(i + 1) % texts.size()]).id, 0);
        EXPECT_EQ(accounts.loginCheck(texts[i], QStringLiteral("%")).id, 0);
    }
    // As a LIKE pattern, the stored name "100%_x" would match "100ab_x". The password given is the
    // right one for that account, so only an exact name comparison makes this fail. The next line
    // does the same for letter case.
    EXPECT_EQ(accounts.loginCheck(QStringLiteral("100ab_x"), QStringLiteral("100%_x")).id, 0);
    EXPECT_EQ(accounts.loginCheck(QStringLiteral("o'brien"), QStringLiteral("O'Brien")).id, 0);
}

// The digits have the same bytes in GB18030 and UTF-8, so that case checks only the digest and its
// lowercase form. The Chinese and emoji passwords are the ones that would expose a wrong encoding.
TEST_F(Ledger, PasswordIsStoredAsLowercaseMd5OfItsGb18030Bytes) {
    const struct {
        QString password;
        QString digest;
    } cases[] = {
        {QStringLiteral("123456"), QStringLiteral("e10adc3949ba59abbe56e057f20f883e")},
        {QStringLiteral("密码"), QStringLiteral("d2293e30f0c964c5f6242486aa8a483c")},
        {QStringLiteral("😀x"), QStringLiteral("ff03dafbdc4c31eb04cfc5e39d773acf")},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Numbered names, user1 to user3, keep the cases apart, since a repeated name would be
        // refused.
        const int id = create(QStringLiteral("user%1").arg(++n), c.password);
        ASSERT_GT(id, 0);
        EXPECT_EQ(row(id).pass, c.digest);
    }
}

TEST_F(Ledger, DuplicateNameIsRefusedButCaseMakesADifferentName) {
    create(QStringLiteral("家庭账本"), QStringLiteral("a"));
    EXPECT_EQ(accounts.createAccount({QStringLiteral("家庭账本"), "b", "b", "q", "a"}),
              AccountService::CreateResult::NameTaken);
    // The refused creation must not have replaced the password of the existing account either.
    EXPECT_EQ(accounts.loginCheck(QStringLiteral("家庭账本"), QStringLiteral("b")).id, 0);
    create(QStringLiteral("Bob"), QStringLiteral("1"));
    EXPECT_EQ(accounts.createAccount({QStringLiteral("bob"), "2", "2", "q", "a"}),
              AccountService::CreateResult::Created);
    EXPECT_EQ(accountCount(), 3);
}

// Eight tasks share one Database, each through a service object of its own, so a lock kept inside
// a single AccountService could not make the name check and the insert one step.
TEST_F(Ledger, ConcurrentCreationsOfOneNameInsertItOnce) {
    for (int round = 0; round < 10; ++round) {
        const QString name = QStringLiteral("同名%1").arg(round);
        QList<QFuture<AccountService::CreateResult>> runs;
        for (int i = 0; i < 8; ++i) {
            runs.append(QtConcurrent::run([this, name, i] {
                AccountService own(db);
                const QString pw = QString::number(i);
                return own.createAccount({name, pw, pw, "q", "a"});
            }));
        }
        int created = 0;
        for (auto& run : runs) {
            // result() blocks until its task is done, so all eight have finished before the round
            // is judged and before the next one starts.
            created += run.result() == AccountService::CreateResult::Created ? 1 : 0;
        }
        EXPECT_EQ(created, 1) << name.toStdString();
    }
    EXPECT_EQ(accountCount(), 10);
}

// The trigger aborts the insert after the name was found to be free, so the outcome must be
// InsertFailed and not NameTaken.
TEST_F(Ledger, InsertFailureIsReported) {
    ASSERT_TRUE(
        db.execute(QStringLiteral("create trigger refuse before insert on admin_brov "
                                  "begin select raise(abort, 'no'); end")));
    EXPECT_EQ(accounts.createAccount({"x", "y", "y", "q", "a"}),
              AccountService::CreateResult::InsertFailed);
}

TEST_F(Ledger, RecoveryNeedsAllThreeExactlyAndReplacesThePassword) {
    const QString name = QStringLiteral("O'Neil%");
    const QString question = QStringLiteral("我的出生地是哪里");
    const QString answer = QStringLiteral("Beijing\\北京");
    const int id = create(name, QStringLiteral("old"), question, answer);
    // A second account with the same question and answer: a reset that did not also select by name
    // would change its password too, which the last check of this test would show.
    create(QStringLiteral("other"), QStringLiteral("keep"), question, answer);

    const struct {
        QString name, question, answer;
    } misses[] = {
        {name, question, QStringLiteral("beijing\\北京")},
        {name, question, QStringLiteral("Beijing%")},
        {name, QStringLiteral("我的电话"), answer},
        {QStringLiteral("O'Neil_"), question, answer},
        {QStringLiteral("nobody"), question, answer},
    };
    // Each entry differs from the real account in one field. "Beijing%" and "O'Neil_" would match
    // as LIKE patterns, and the lowercase answer would match if case were ignored.
    for (const auto& m : misses) {
        const auto r = accounts.recoverPassword(m.name, m.question, m.answer, 5555);
        EXPECT_EQ(r.result, AccountService::Recovery::NoMatch) << m.answer.toStdString();
        EXPECT_TRUE(r.temporaryPassword.isEmpty());
    }
    // None of the misses may have touched the stored password.
    EXPECT_EQ(accounts.loginCheck(name, QStringLiteral("old")).id, id);

    const auto r = accounts.recoverPassword(name, question, answer, 987654321);
    ASSERT_EQ(r.result, AccountService::Recovery::Reset);
    EXPECT_EQ(r.temporaryPassword, QStringLiteral("orlwen321"));
    EXPECT_EQ(accounts.loginCheck(name, QStringLiteral("old")).id, 0);
    EXPECT_EQ(accounts.loginCheck(name, QStringLiteral("orlwen321")).id, id);
    EXPECT_GT(accounts.loginCheck(QStringLiteral("other"), QStringLiteral("keep")).id, 0);
}

// raise(ignore) skips the row without an error, so the update statement succeeds with no row
// changed. Success therefore has to be judged by the number of changed rows, and no temporary
// password may be handed out, because it would not log in.
TEST_F(Ledger, RecoveryReportsAnUpdateThatChangedNothing) {
    create(QStringLiteral("a"), QStringLiteral("p"), QStringLiteral("q"), QStringLiteral("x"));
    ASSERT_TRUE(
        db.execute(QStringLiteral("create trigger refuse before update on admin_brov "
                                  "begin select raise(ignore); end")));
    const auto r = accounts.recoverPassword("a", "q", "x", 123);
    EXPECT_EQ(r.result, AccountService::Recovery::UpdateFailed);
    EXPECT_TRUE(r.temporaryPassword.isEmpty());
}

// The order pinned here is old password, empty fields, new password, characters of the name, name
// already taken. A confirmation that differs and a password that is too long share one message,
// kNewPasswordLength.
TEST_F(Ledger, LedgerInfoChecksRunInOrder) {
    const int id = create(QStringLiteral("我的账本"), QStringLiteral("旧密码"), QStringLiteral("q"),
                          QStringLiteral("a"));
    create(QStringLiteral("别人"), QStringLiteral("x"));
    const AccountService::AccountRow stored = accounts.accountRow(id);
    ASSERT_EQ(stored.question, QStringLiteral("q"));
    ASSERT_EQ(stored.answer, QStringLiteral("a"));
    const QString old = QStringLiteral("旧密码");
    const QString name = QStringLiteral("我的账本");
    // Eight characters of 2 bytes and one digit make 17 bytes, one more than a password may have.
    const QString seventeen = repeat(QStringLiteral("新"), 8) + "1";
    struct Case {
        const char* what;
        Change change;
        QString expected;
    } cases[] = {
        {"wrong old password comes first",
         {QString(), "x", "", "", "", ""},
         AccountService::kWrongOldPassword},
        {"old password differing in case",
         {name, QStringLiteral("旧密码").toUpper() + " ", "n", "n", "q", "a"},
         AccountService::kWrongOldPassword},
        {"empty name", {QString(), old, "n", "n", "q", "a"}, AccountService::kIncomplete},
        {"empty new password", {name, old, "", "", "q", "a"}, AccountService::kIncomplete},
        {"empty confirmation", {name, old, "n", "", "q", "a"}, AccountService::kIncomplete},
        {"empty question", {name, old, "n", "n", "", "a"}, AccountService::kIncomplete},
        {"empty answer before a mismatch",
         {name, old, "n", "m", "q", ""},
         AccountService::kIncomplete},
        {"mismatch", {name, old, "n", "m", "q", "a"}, AccountService::kNewPasswordLength},
        {"17 bytes confirmed",
         {name, old, seventeen, seventeen, "q", "a"},
         AccountService::kNewPasswordLength},
        {"name with an equals sign",
         {QStringLiteral("我的=账本"), old, "n", "n", "q", "a"},
         AccountService::kNameNotForLoginFile},
        {"name starting with a semicolon",
         {QStringLiteral(";我的账本"), old, "n", "n", "q", "a"},
         AccountService::kNameNotForLoginFile},
        {"name of another account",
         {QStringLiteral("别人"), old, "n", "n", "q", "a"},
         AccountService::kLedgerNameTaken},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(accounts.changeLedgerInfo(id, stored, c.change), c.expected) << c.what;
        // A refused change must leave name and password as they were. This also keeps the stored
        // row valid for the following cases.
        EXPECT_EQ(accounts.loginCheck(name, old).id, id) << c.what;
    }
    EXPECT_EQ(accounts.changeLedgerInfo(id, {}, {name, QString(), "n", "n", "q", "a"}),
              AccountService::kWrongOldPassword)
        << "an empty stored digest never matches";
}

// Creation limits a name to 20 bytes, but a change accepts the much longer one used below. Spaces
// are also kept as typed, including the trailing one in "q " and the leading one in " a".
TEST_F(Ledger, LedgerInfoUpdateStoresTextAsTypedAndKeepsTheGateWorking) {
    const int id = create(QStringLiteral("旧名"), QStringLiteral("pw"));
    create(QStringLiteral("别人"), QStringLiteral("pw"));
    const auto stored = accounts.accountRow(id);
    // Same name and same password are allowed; only the question and answer change.
    EXPECT_EQ(accounts.changeLedgerInfo(id, stored,
                                        {QStringLiteral("旧名"), "pw", "pw", "pw",
                                         QStringLiteral("新问题"), "new answer"}),
              QString());
    EXPECT_EQ(row(id).wt, QStringLiteral("新问题"));
    EXPECT_EQ(row(id).da, QStringLiteral("new answer"));

    const QString renamed = QStringLiteral("it's 100% 新 名字 with a very long name indeed");
    const QString password = QStringLiteral("新 密码'%");
    // The row is read again because the first change altered it; the one read earlier still has
    // the old question and answer.
    EXPECT_EQ(accounts.changeLedgerInfo(id, accounts.accountRow(id),
                                        {renamed, "pw", password, password, "q ", " a"}),
              QString());
    const Row r = row(id);
    EXPECT_EQ(r.name, renamed);
    EXPECT_EQ(r.wt, QStringLiteral("q "));
    EXPECT_EQ(r.da, QStringLiteral(" a"));
    EXPECT_EQ(accounts.loginCheck(QStringLiteral("旧名"), QStringLiteral("pw")).id, 0);
    EXPECT_EQ(accounts.loginCheck(renamed, password).id, id);
    // The other account had the same password as the changed one, so this shows that the update
    // was confined to one id.
    EXPECT_GT(accounts.loginCheck(QStringLiteral("别人"), QStringLiteral("pw")).id, 0);
}

TEST_F(Ledger, LedgerInfoUpdateOfAVanishedAccountFails) {
    const int id = create(QStringLiteral("a"), QStringLiteral("pw"));
    const auto stored = accounts.accountRow(id);
    // Deleted after the row was read, so the typed old password still agrees with that copy and
    // the checks pass. The update then finds no row, which must be reported and must not bring the
    // account back.
    ASSERT_TRUE(db.execute(QStringLiteral("delete from admin_brov where id = ?"), {id}));
    EXPECT_EQ(accounts.changeLedgerInfo(id, stored, {"a", "pw", "n", "n", "q", "a"}),
              AccountService::kUpdateFailed);
    EXPECT_EQ(accountCount(), 0);
}

TEST_F(Ledger, AccountsWhoseNamesDoNotFitLoginIniKeepWorking) {
    // Made before such names were refused.
    const QString name = QStringLiteral("[家]=a");
    // Inserted by SQL because createAccount refuses this name, both for its leading bracket and
    // for its equals sign. The digest has to be made as the service makes it, or the login below
    // would fail.
    ASSERT_TRUE(db.execute(QStringLiteral("insert into admin_brov (name, pass, wt, da) "
                                          "values (?, ?, 'q', 'a')"),
                           {name, passwordDigest(QStringLiteral("pw"))}));
    const int id = accounts.loginCheck(name, QStringLiteral("pw")).id;
    ASSERT_GT(id, 0);
    // Keeping the name while changing the rest is allowed; renaming to another such name not.
    EXPECT_EQ(
        accounts.changeLedgerInfo(id, accounts.accountRow(id), {name, "pw", "n", "n", "q", "a"}),
        QString());
    EXPECT_EQ(
        accounts.changeLedgerInfo(id, accounts.accountRow(id), {";家", "n", "m", "m", "q", "a"}),
        AccountService::kNameNotForLoginFile);
    // The password is "n" from the accepted change; "m" from the refused rename was not stored.
    EXPECT_EQ(accounts.loginCheck(name, QStringLiteral("n")).id, id);
}

// Separate processes share nothing but the file, so locking inside one process cannot help here:
// the name check and the insert have to be protected by the ledger itself.
TEST_F(Ledger, CopiesOfTheProgramCreatingOneNameInsertItOnce) {
    for (int round = 0; round < 10; ++round) {
        const QString name = QStringLiteral("同名%1").arg(round);
        const std::vector<int> results = inCopiesOfTheProgram(4, [&](Database& own, int i) {
            const QString pw = QString::number(i);
            return static_cast<int>(AccountService(own).createAccount({name, pw, pw, "q", "a"}));
        });
        int created = 0;
        for (const int result : results) {
            if (result == static_cast<int>(AccountService::CreateResult::Created)) {
                ++created;
            } else {
                // The losers must learn that the name is taken. Busy is not accepted, so a copy
                // has to wait for its turn and then see the winner's row.
                EXPECT_EQ(result, static_cast<int>(AccountService::CreateResult::NameTaken));
            }
        }
        EXPECT_EQ(created, 1) << name.toStdString();
        EXPECT_EQ(countNamed(name), 1) << name.toStdString();
    }
    EXPECT_EQ(accountCount(), 10);
}

TEST_F(Ledger, CopiesOfTheProgramRenamingToOneNameRenameOnce) {
    constexpr int kCopies = 4;
    QList<int> ids;
    for (int i = 0; i < kCopies; ++i) {
        // Each copy gets an account of its own, so they compete for the new name and not for one
        // row.
        ids.append(create(QStringLiteral("账本%1").arg(i), QStringLiteral("pw")));
    }
    for (int round = 0; round < 10; ++round) {
        const QString name = QStringLiteral("新名%1").arg(round);
        const std::vector<int> results = inCopiesOfTheProgram(kCopies, [&](Database& own, int i) {
            AccountService accountsOfCopy(own);
            const QString problem = accountsOfCopy.changeLedgerInfo(
                ids[i], accountsOfCopy.accountRow(ids[i]), {name, "pw", "pw", "pw", "q", "a"});
            // The problem text cannot leave the child, so it is reduced to a code: 0 renamed, 1
            // name taken, 2 anything else. The parent accepts only 0 and 1, which also rejects 100
            // for a failed open and -1 for a crash.
            return problem.isEmpty() ? 0 : problem == AccountService::kLedgerNameTaken ? 1 : 2;
        });
        int renamed = 0;
        for (const int result : results) {
            renamed += result == 0 ? 1 : 0;
            EXPECT_TRUE(result == 0 || result == 1) << result;
        }
        EXPECT_EQ(renamed, 1) << name.toStdString();
        EXPECT_EQ(countNamed(name), 1) << name.toStdString();
    }
}

TEST_F(Ledger, ABusyLedgerIsReportedAsBusyAndChangesNothing) {
    const int id = create(QStringLiteral("家"), QStringLiteral("pw"), QStringLiteral("q"),
                          QStringLiteral("a"));
    create(QStringLiteral("别人"), QStringLiteral("x"));
    // Read before the lock is taken, because the same read fails while the ledger is held.
    const AccountService::AccountRow stored = accounts.accountRow(id);
    {
        // Held only to the end of this block; the checks after it need the ledger free again.
        OtherProgramHolds other(path(), db);
        const AccountService::LoginCheck right = accounts.loginCheck("家", "pw");
        EXPECT_EQ(right.lookup, Lookup::Busy);
        // An id of 0 alone does not mean a wrong password. The caller has to look at lookup first,
        // as right and wrong passwords give the same answer while the ledger is held.
        EXPECT_EQ(right.id, 0);
        EXPECT_EQ(accounts.loginCheck("家", "wrong").lookup, Lookup::Busy);

        EXPECT_EQ(accounts.createAccount({"新", "p", "p", "q", "a"}),
                  AccountService::CreateResult::Busy);
        // This name exists, yet the result is Busy and not NameTaken, since the name could not be
        // looked up.
        EXPECT_EQ(accounts.createAccount({"家", "p", "p", "q", "a"}),
                  AccountService::CreateResult::Busy);

        for (const char* answer : {"a", "wrong"}) {
            const auto recovery = accounts.recoverPassword("家", "q", answer, 123);
            EXPECT_EQ(recovery.result, AccountService::Recovery::Busy) << answer;
            EXPECT_TRUE(recovery.temporaryPassword.isEmpty());
        }

        const AccountService::AccountRow unread = accounts.accountRow(id);
        EXPECT_TRUE(unread.readFailed);
        // A row that could not be read has to lead to the busy message. Comparing the typed
        // password with it would wrongly tell the user that the old password is incorrect.
        EXPECT_EQ(accounts.changeLedgerInfo(id, unread, {"家", "pw", "n", "n", "q", "a"}),
                  AccountService::kLedgerBusy);
        // With a row read earlier the old password can be checked, so the change gets as far as
        // the ledger. A free name and a taken one must both end as busy.
        for (const char* name : {"改名", "别人"}) {
            EXPECT_EQ(accounts.changeLedgerInfo(id, stored, {name, "pw", "n", "n", "q", "a"}),
                      AccountService::kLedgerBusy)
                << name;
        }
    }
    // Nothing was written meanwhile or afterwards.
    EXPECT_EQ(accounts.accountNames(), (QStringList{QStringLiteral("别人"), QStringLiteral("家")}));
    EXPECT_EQ(accounts.loginCheck("家", "pw").id, id);
    EXPECT_FALSE(accounts.accountRow(id).readFailed);
    // Had the creation tried under the lock been stored after all, this one would return
    // NameTaken.
    EXPECT_EQ(accounts.createAccount({"新", "p", "p", "q", "a"}),
              AccountService::CreateResult::Created);
}
