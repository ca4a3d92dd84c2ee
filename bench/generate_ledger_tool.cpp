// Writes a realistic ledger file for trying the program or the benchmarks with many records:
//   generate_ledger_tool <path> [records=100000] [userid=1]
// The account is named "测试账本" with the password 123456.
#include <QCoreApplication>
#include <QTextStream>

#include "LedgerGenerator.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        QTextStream(stderr) << "usage: generate_ledger_tool <path> [records] [userid]\n";
        return 2;
    }
    const int records = args.size() > 2 ? args.at(2).toInt() : 100000;
    const int userId = args.size() > 3 ? args.at(3).toInt() : 1;
    if (records < 0 || userId <= 0 || !LedgerGenerator::generate(args.at(1), records, userId)) {
        QTextStream(stderr) << "could not write " << args.at(1) << "\n";
        return 1;
    }
    QTextStream(stdout) << "wrote " << records << " records to " << args.at(1) << "\n";
    return 0;
}
