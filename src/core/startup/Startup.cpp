#include "core/startup/Startup.h"

#include <QDir>
#include <QFileInfo>

#include "core/startup/AppContext.h"
#include "core/store/Schema.h"

namespace Startup {

bool locationAllowed(const QString& executablePath) {
    QString path = executablePath;
    path.replace(QLatin1Char('/'), QLatin1Char('\\'));
    while (path.contains(QStringLiteral("\\\\"))) {
        path.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    }
    return !path.contains(QStringLiteral("local\\temp\\")) &&
           !path.contains(QStringLiteral("$exa"));
}

bool openLogDatabase(AppContext& context) {
    const QString path = context.dataDir() + QStringLiteral("log");
    if (!QFileInfo::exists(path)) {
        QDir().mkpath(context.dataDir());
        Schema::createLogFile(path);
    }
    return context.logDb().isOpen() || context.logDb().open(path, false);
}

Result run(AppContext& context, const QString& executablePath) {
    if (!locationAllowed(executablePath)) {
        return Result::LocationRefused;
    }
    const QString ledgerPath = context.dataDir() + QStringLiteral("zb.brov");
    if (!QFileInfo::exists(ledgerPath)) {
        QDir().mkpath(context.dataDir());
        Schema::createLedgerFile(ledgerPath);
    }
    context.setLogSwitch(
        context.settingsStore().readSetting(QStringLiteral("m6"), QStringLiteral("否")));

    if (!context.ledgerDb().isOpen() && !context.ledgerDb().open(ledgerPath, false)) {
        return Result::OpenFailed;
    }
    for (const QString& statement : Schema::upgradeStatements()) {
        context.ledgerDb().execute(statement);  // fails harmlessly once applied
    }
    if (context.logEnabled() && !openLogDatabase(context)) {
        return Result::OpenFailed;
    }
    return Result::Ok;
}

}  // namespace Startup
