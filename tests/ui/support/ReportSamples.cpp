#include "ReportSamples.h"

#include <QChar>
#include <QString>

#include "core/print/ReportTable.h"

std::shared_ptr<ReportTable> sampleReport(int n, int rowsPerPage, int pageNumberPosition) {
    auto table = std::make_shared<ReportTable>();
    table->loadTemplate(ReportTable::Template::Report);
    table->insertColumns(2, 1);
    table->mergeCells({1, 1, 1, 3});
    table->setText(1, 1, QStringLiteral("家庭账本收支明细"));
    table->setFontSize({1, 1, 1, 3}, 80);
    table->setFontAttributes({1, 1, 1, 3}, ReportTable::Bold);
    table->setRowHeight(1, 1, 240);
    table->setText(4, 1, QStringLiteral("时间"));
    table->setText(4, 2, QStringLiteral("收支类别"));
    table->setText(4, 3, QStringLiteral("收入"));
    table->appendRows(n);
    for (int j = 1; j <= n; ++j) {
        table->setText(j + 4, 1, QStringLiteral("2024-05-%1").arg(j % 28 + 1, 2, 10, QChar('0')));
        table->setText(j + 4, 2, j % 2 ? QStringLiteral("餐饮") : QStringLiteral("工资"));
        table->setText(j + 4, 3, QString::number(j * 12.5));
    }
    table->setRowHeight(5, n, 60);
    table->addLines({4, 1, n + 1, 3}, ReportTable::AllLines);
    table->setBackColor({4, 1, 1, 3}, ReportTable::rgb(222, 223, 206));
    table->setHeaderRowCount(4);
    PrintSettings settings;
    settings.rowsPerPage = rowsPerPage;
    settings.pageNumberPosition = pageNumberPosition;
    settings.marginLeft = settings.marginTop = settings.marginRight = settings.marginBottom = 180;
    table->setPrintSettings(settings);
    return table;
}
