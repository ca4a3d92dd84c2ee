// Reads one bill file the way the import's preview does (BillFileReader::readFile) and prints
// what came of it, so the peak memory of reading can be measured from outside:
//
//   /usr/bin/time -v read_bill_tool FILE
#include <QCoreApplication>

#include <cstdio>

#include "core/import/BillFileReader.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: read_bill_tool FILE\n");
        return 2;
    }
    const BillReadResult bill = BillFileReader::readFile(QString::fromLocal8Bit(argv[1]));
    if (!bill.ok) {
        std::printf("refused: %s\n", bill.error.toUtf8().constData());
        return 1;
    }
    std::printf("%s: %lld rows%s\n", bill.formatName.toUtf8().constData(),
                static_cast<long long>(bill.rows.size()),
                bill.needsMapping ? " (columns to map)" : "");
    return 0;
}
