#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

#include "core/startup/AppContext.h"
#include "core/startup/ProgramFolders.h"
#include "ui/accounts/LoginWindow.h"
#include "ui/charts/ChartView.h"
#include "ui/common/AppIcon.h"
#include "ui/common/ProgramLocale.h"
#include "ui/common/Prompter.h"
#include "ui/mainwin/MainWindow.h"

int main(int argc, char* argv[]) {
    // The chart windows' web engine needs its settings before the application object exists.
    ChartView::prepareEngine();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orlwen-ledger"));
    // Docks that match windows by desktop entry (Wayland) find the installed one.
    QGuiApplication::setDesktopFileName(ProgramFolders::installedId());
    QApplication::setOrganizationName(QStringLiteral("Orlwen"));
    QApplication::setWindowIcon(appIcon());
    // Calendars and date boxes speak Chinese whatever the system's locale is.
    useProgramLocale();

    // Standard buttons and common dialogs in Chinese, as on the users' systems.
    QTranslator qtTranslator;
    if (qtTranslator.load(QStringLiteral("qtbase_zh_CN"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        app.installTranslator(&qtTranslator);
    }

    // The context closes both databases when it goes out of scope, on every way out of main. The
    // executable's real path (symbolic links resolved) decides where the data folder is.
    AppContext context(ProgramFolders::forExecutable(QApplication::applicationFilePath()));
    MessageBoxPrompter prompter;

    auto* login = new LoginWindow(context, prompter, QApplication::applicationFilePath());
    if (!login->startupSucceeded()) {
        delete login;
        return 0;
    }
    login->setAttribute(Qt::WA_DeleteOnClose);

    // The main window opens on a successful login and lives until the program ends (also
    // while it is hidden in the tray); the login window goes.
    std::unique_ptr<MainWindow> mainWindow;
    QObject::connect(login, &LoginWindow::loginSucceeded, login, [&] {
        mainWindow = std::make_unique<MainWindow>(context, prompter);
        // From now on the program ends from the main window only: it may hide in the tray
        // while other windows close.
        QApplication::setQuitOnLastWindowClosed(false);
        mainWindow->show();
        login->deleteLater();
    });
    login->show();
    // Every way out of the program (the close button, the close prompt, the tray's exit) leaves
    // this loop; nothing ends the process from inside a handler.
    const int exitCode = app.exec();
    // The main window goes first (its list stops a load and waits for a deletion), then the
    // context waits for the rest of the running work and closes the databases.
    mainWindow.reset();
    context.teardown();
    return exitCode;
}
