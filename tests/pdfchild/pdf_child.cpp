// A program that saves a long report as a PDF file over an existing one, the way the print
// preview's 保存为PDF does, and ends: the window tests kill it at random points of the save and
// look at the file and its folder. Arguments: the PDF file, the number of records. It writes
// "started" once the report is laid out, just before the save.

#include <QGuiApplication>
#include <QStringList>

#include <cstdio>

#include "ReportSamples.h"
#include "core/print/ReportTable.h"
#include "ui/print/ReportPdfFile.h"
#include "ui/print/ReportRenderer.h"

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() != 3) {
        return 2;
    }
    const auto table = sampleReport(args.at(2).toInt(), 1, 5);
    const ReportRenderer renderer(*table);
    std::puts("started");
    std::fflush(stdout);
    return ReportPdfFile::save(renderer, args.at(1)) ? 0 : 1;
}
