/*
 * Builds a LoginWindow on a temporary program folder and checks how start-up ended. Start-up has
 * finished when the constructor returns, so files are placed first and startupSucceeded() is read
 * straight after. Messages go to a ScriptedPrompter, whose record tells the outcomes apart: none
 * on success, exactly one on failure. openFailure() runs once per row of openFailure_data().
 */
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTabWidget>
#include <QtTest>

#include "ScriptedPrompter.h"
#include "core/startup/AppContext.h"
#include "support/TempProgramDir.h"
#include "ui/accounts/LoginWindow.h"

// What the user sees when start-up cannot go on, and the window it opens on otherwise.
class StartupMessagesTest : public QObject {
    Q_OBJECT
private slots:
    void freshFolderOpensOnAddAccountTab() {
        TempProgramDir program;
        AppContext context(program.path());
        ScriptedPrompter prompter;
        LoginWindow window(context, prompter, program.executable());
        QSignalSpy listLoaded(&window, &LoginWindow::accountListLoaded);
        QVERIFY(window.startupSucceeded());
        QVERIFY(prompter.shown.isEmpty());
        QCOMPARE(window.windowTitle(), QStringLiteral("Orlwen记账本"));
        // wait() counts only emissions made after it is called, so nothing between the constructor
        // and here may run the event loop, or the signal could be missed.
        QVERIFY(listLoaded.wait());  // the account list is read on a worker
        QCOMPARE(window.tabs()->tabText(window.tabs()->currentIndex()), QStringLiteral("添加账户"));
        QVERIFY(QFile::exists(program.dataDir() + QStringLiteral("zb.brov")));
    }

    void refusedLocation() {
        TempProgramDir program;
        AppContext context(program.path());
        ScriptedPrompter prompter;
        // Only the executable path differs from the fresh-folder test; the context still gets the
        // ordinary folder, so the refusal comes from this path.
        LoginWindow window(context, prompter,
                           program.path() + QStringLiteral("/AppData/local/temp/orlwen-ledger"));
        QVERIFY(!window.startupSucceeded());
        // The size is checked before first(), which must not be called on an empty list.
        QCOMPARE(prompter.shown.size(), 1);
        const auto& shown = prompter.shown.first();
        QCOMPARE(shown.title, QStringLiteral("Orlwen提醒您："));
        QCOMPARE(shown.text, QStringLiteral("为了避免数据丢失，请解压后再使用本软件！\r\n"
                                            "如果软件已解压，请更换一个位置再使用。"));
        QCOMPARE(shown.icon, Prompter::Icon::None);
        QCOMPARE(shown.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        // The refusal has to come before the data folder is created.
        QVERIFY(!QDir(program.dataDir()).exists());
    }

    // A ledger file, or with the log on a log file, that is not a database or not this
    // program's (an empty file): the open failure, and the file is left as it was.
    void openFailure_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("settings");
        // set.ini in GBK bytes: m6=是
        const QByteArray logOn("[Orlwen\xbc\xc7\xd5\xcb\xb1\xbe]\r\nm6=\xca\xc7\r\n");
        QTest::newRow("ledger") << QStringLiteral("zb.brov") << QByteArray(10000, '\x7f')
                                << QByteArray();
        QTest::newRow("empty ledger") << QStringLiteral("zb.brov") << QByteArray() << QByteArray();
        // No ledger file is placed in the log rows. A missing ledger alone does not stop start-up,
        // as the fresh-folder test shows, so the failure comes from the log.
        QTest::newRow("log while the log is on")
            << QStringLiteral("log") << QByteArray(5000, '\x01') << logOn;
        QTest::newRow("empty log while the log is on")
            << QStringLiteral("log") << QByteArray() << logOn;
    }

    void openFailure() {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, settings);
        TempProgramDir program;
        // Opening a file for writing does not create its folder.
        QDir().mkpath(program.dataDir());
        writeFile(program.dataDir() + file, bytes);
        // Empty settings mean that no set.ini is written at all.
        if (!settings.isEmpty()) {
            writeFile(program.dataDir() + QStringLiteral("set.ini"), settings);
        }
        AppContext context(program.path());
        ScriptedPrompter prompter;
        LoginWindow window(context, prompter, program.executable());
        QVERIFY(!window.startupSucceeded());
        QCOMPARE(prompter.shown.size(), 1);
        const auto& shown = prompter.shown.first();
        // This title has no trailing colon, unlike the one for a refused location.
        QCOMPARE(shown.title, QStringLiteral("Orlwen提醒您"));
        QCOMPARE(shown.text, QStringLiteral("数据库打开失败！请检查是否已被杀毒软件误杀了？"));
        QCOMPARE(shown.icon, Prompter::Icon::Error);
        QCOMPARE(shown.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QFile written(program.dataDir() + file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // For the empty rows, readAll() gives an empty array, which compares equal to the row's
        // null QByteArray.
        QCOMPARE(written.readAll(), bytes);
    }

private:
    static void writeFile(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        // QVERIFY returns from the enclosing function on failure, so this helper must return void;
        // the calling test still runs on. The file is closed when f goes out of scope.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

// Creates the QApplication that the widgets need. The .moc include must stay because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_MAIN(StartupMessagesTest)
#include "StartupMessagesTest.moc"
