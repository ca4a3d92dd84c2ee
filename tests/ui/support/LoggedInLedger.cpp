/*
 * Starts the program in a temporary folder, logs an account in and offers helpers for its list
 * files and operation log. Startup has to succeed before the ledger database is used, and
 * enableLog() must come before logTexts().
 */
#include "LoggedInLedger.h"

#include <QFile>
#include <QTest>

#include "core/startup/Startup.h"
#include "core/text/Gb18030.h"

LoggedInLedger::LoggedInLedger() {
    QVERIFY(Startup::run(context, dir.executable()) == Startup::Result::Ok);
    // The inserted id and name match those given to setLoggedIn() below.
    QVERIFY(context.ledgerDb().execute(
        QStringLiteral("insert into admin_brov (id, name, pass) values (3, ?, 'x')"),
        {QStringLiteral("家庭")}));
    context.setLoggedIn(QStringLiteral("家庭"), 3);
}

void LoggedInLedger::enableLog() {
    context.setLogSwitch(QStringLiteral("是"));
    QVERIFY(Startup::openLogDatabase(context));
}

QString LoggedInLedger::listPath(const QString& kind) const {
    return dir.dataDir() + kind + QStringLiteral(".zqv");
}

void LoggedInLedger::writeList(const QString& kind, const QString& text) const {
    writeListBytes(kind, toGb18030(text));
}

void LoggedInLedger::writeListBytes(const QString& kind, const QByteArray& bytes) const {
    QFile file(listPath(kind));
    // WriteOnly truncates, so a second write replaces the list.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QStringList LoggedInLedger::logTexts() {
    QStringList texts;
    RecordSet rs =
        context.logDb().query(QStringLiteral("select name, nl from log_orlwen order by id"));
    while (rs.next()) {
        texts << rs.text(QStringLiteral("name")) + u'|' + rs.text(QStringLiteral("nl"));
    }
    return texts;
}
