// A program that makes backups of a ledger into a folder one after another until it is killed:
// the core tests kill it at random points of a backup and look at what it left in the folder.
// Arguments: the ledger file, the backup folder. It writes "started" once the ledger is open.
//
// With "--restore", the program folder, two backups and the backup folder as arguments, it
// restores the two backups into the program folder's ledger in turn until it is killed.

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>

#include <cstdio>

#include "core/backup/BackupRestore.h"
#include "core/backup/LedgerBackup.h"
#include "core/startup/AppContext.h"
#include "core/startup/ProgramFolders.h"
#include "core/store/Database.h"

namespace {

const QDateTime kFirst(QDate(2024, 3, 5), QTime(14, 7, 9));

void announceStart() {
    std::puts("started");
    std::fflush(stdout);
}

int restoreInTurn(const QStringList& args) {
    AppContext context(args.at(2));
    if (!context.ledgerDb().open(context.dataDir() + QStringLiteral("zb.brov"), false)) {
        return 1;
    }
    announceStart();
    for (int i = 0;; ++i) {
        context.now = [i] { return kFirst.addSecs(i); };
        BackupRestore::restore(context, BackupRestore::entryOf(args.at(3 + i % 2)), args.at(5));
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 6 && args.at(1) == QStringLiteral("--restore")) {
        return restoreInTurn(args);
    }
    if (args.size() != 3) {
        return 2;
    }
    Database ledger;
    if (!ledger.open(args.at(1), false)) {
        return 1;
    }
    const ProgramFolders folders = ProgramFolders::beside(QFileInfo(args.at(1)).absolutePath());
    announceStart();
    for (int i = 0;; ++i) {
        LedgerBackup::make(ledger, args.at(2), kFirst.addSecs(i), folders);
    }
}
