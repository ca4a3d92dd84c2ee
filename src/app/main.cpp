#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "accounts/LoginWindow.h"
#include "common/AppIcon.h"
#include "common/Prompter.h"
#include "startup/AppContext.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orlwen-ledger"));
    QApplication::setOrganizationName(QStringLiteral("Orlwen"));
    QApplication::setWindowIcon(appIcon());

    // Standard buttons and common dialogs in Chinese, as on the users' systems.
    QTranslator qtTranslator;
    if (qtTranslator.load(QStringLiteral("qtbase_zh_CN"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        app.installTranslator(&qtTranslator);
    }

    // The context closes both databases when it goes out of scope, on every way out of main.
    AppContext context(QApplication::applicationDirPath());
    MessageBoxPrompter prompter;

    auto* login = new LoginWindow(context, prompter, QApplication::applicationFilePath());
    if (!login->startupSucceeded()) {
        delete login;
        return 0;
    }
    login->setAttribute(Qt::WA_DeleteOnClose);
    login->show();
    return app.exec();
}
