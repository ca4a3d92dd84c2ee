// A program that makes backups of a ledger into a folder one after another until it is killed:
// the core tests kill it at random points of a backup and look at what it left in the folder.
// Arguments: the ledger file, the backup folder. It writes "started" once the ledger is open.

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>

#include <cstdio>

#include "core/backup/LedgerBackup.h"
#include "core/startup/ProgramFolders.h"
#include "core/store/Database.h"

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        return 2;
    }
    Database ledger;
    if (!ledger.open(args.at(1), false)) {
        return 1;
    }
    const ProgramFolders folders = ProgramFolders::beside(QFileInfo(args.at(1)).absolutePath());
    const QDateTime first(QDate(2024, 3, 5), QTime(14, 7, 9));
    std::puts("started");
    std::fflush(stdout);
    for (int i = 0;; ++i) {
        LedgerBackup::make(ledger, args.at(2), first.addSecs(i), folders);
    }
}
