// A program that reverts one entry of a ledger's change history and is killed on the way: the
// core tests kill it at random points of the revert and look at what the ledger holds.
// Arguments: the ledger file, the account, the entry. It writes "started" once the ledger is
// open, just before the revert begins, and "reverted" after it.

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

#include "core/history/ChangeRevert.h"
#include "core/store/Database.h"

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 4) {
        return 2;
    }
    Database ledger;
    if (!ledger.open(args.at(1), false)) {
        return 1;
    }
    std::puts("started");
    std::fflush(stdout);
    const ChangeRevert::Outcome outcome = ChangeRevert::revert(
        ledger, args.at(2).toInt(), args.at(3).toLongLong(), ChangeRevert::Answer::All);
    std::puts(outcome.result == ChangeRevert::Result::Reverted ? "reverted" : "failed");
    std::fflush(stdout);
    return outcome.result == ChangeRevert::Result::Reverted ? 0 : 1;
}
