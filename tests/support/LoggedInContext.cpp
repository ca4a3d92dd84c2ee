/*
 * Starts a program in its temporary folder with one account logged in, and reads its operation log
 * back for comparison. logIn has to come first, and enableLog before the log is read.
 */
#include "support/LoggedInContext.h"

#include <gtest/gtest.h>

#include "core/startup/Startup.h"
#include "core/store/Database.h"

void LoggedInContext::logIn(int id, const QString& name) {
    ASSERT_EQ(Startup::run(context, program.executable()), Startup::Result::Ok);
    // An ASSERT inside addAccount returns from addAccount alone. This wrapper makes logIn stop
    // too, so a failed insert is not followed by setLoggedIn.
    ASSERT_NO_FATAL_FAILURE(addAccount(id, name));
    context.setLoggedIn(name, id);
}

void LoggedInContext::addAccount(int id, const QString& name) {
    ASSERT_TRUE(context.ledgerDb().execute(
        QStringLiteral("insert into admin_brov (id, name, pass) values (?, ?, 'x')"), {id, name}));
}

void LoggedInContext::enableLog() {
    context.setLogSwitch(QStringLiteral("是"));
    ASSERT_TRUE(Startup::openLogDatabase(context));
}

QStringList LoggedInContext::logRows() {
    QStringList rows;
    RecordSet rs = context.logDb().query(
        QStringLiteral("select name, nl, userid from log_orlwen order by id"));
    while (rs.next()) {
        rows << rs.text("name") + u'|' + rs.text("nl") + u'|' + rs.text("userid");
    }
    return rows;
}

QStringList LoggedInContext::logNamesAndDetails() {
    QStringList rows;
    RecordSet rs =
        context.logDb().query(QStringLiteral("select name, nl from log_orlwen order by id"));
    while (rs.next()) {
        rows << rs.text("name") + u'|' + rs.text("nl");
    }
    return rows;
}
