#include <QApplication>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>

#include <functional>
#include <memory>

#include "core/common/PrivateFiles.h"
#include "core/startup/AppContext.h"
#include "core/startup/ProgramFolders.h"
#include "ui/accounts/LoginWindow.h"
#include "ui/charts/ChartView.h"
#include "ui/common/AppIcon.h"
#include "ui/common/LoadTrace.h"
#include "ui/common/ProgramLocale.h"
#include "ui/common/Prompter.h"
#include "ui/mainwin/MainWindow.h"

int main(int argc, char* argv[]) {
    // Before anything is written (the web engine's cache included): what the program makes is
    // its user's alone, whatever umask the desktop gave it.
    PrivateFiles::restrictNewFiles();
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
    // Off unless ORLWEN_TRACE_LOAD is set (the benchmark of the whole load sets it).
    LoadTrace::installIfWanted(app);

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

    // The main window opens on a successful login and lives until the program ends (also
    // while it is hidden in the tray) or until a restored backup sends the user back to the login;
    // the login window goes.
    std::unique_ptr<MainWindow> mainWindow;
    std::function<bool()> showLogin;
    // Shows a new login window (start-up runs inside it); false when start-up ended the program.
    showLogin = [&]() -> bool {
        auto* login = new LoginWindow(context, prompter, QApplication::applicationFilePath());
        if (!login->startupSucceeded()) {
            delete login;
            return false;
        }
        login->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(login, &LoginWindow::loginSucceeded, login, [&, login] {
            mainWindow = std::make_unique<MainWindow>(context, prompter);
            // From now on the program ends from the main window only: it may hide in the tray
            // while other windows close.
            QApplication::setQuitOnLastWindowClosed(false);
            QObject::connect(mainWindow.get(), &MainWindow::loginAgainRequested, &app, [&] {
                // Out of the main window's own handler: the window goes (its list stops a load),
                // the running work drains, and the login starts over on the restored ledger.
                QTimer::singleShot(0, &app, [&] {
                    mainWindow.reset();
                    context.threadPool().waitForDone();
                    QApplication::setQuitOnLastWindowClosed(true);
                    if (!showLogin()) {
                        QCoreApplication::exit(0);
                    }
                });
            });
            mainWindow->show();
            login->deleteLater();
        });
        login->show();
        return true;
    };
    if (!showLogin()) {
        return 0;
    }
    // Every way out of the program (the close button, the close prompt, the tray's exit) leaves
    // this loop; nothing ends the process from inside a handler.
    const int exitCode = app.exec();
    // The main window goes first (its list stops a load and waits for a deletion), then the
    // context waits for the rest of the running work and closes the databases.
    mainWindow.reset();
    context.teardown();
    return exitCode;
}
