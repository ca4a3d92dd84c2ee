/*
 * Fixed sample data for the print tests: a finished report table of any length, and one month of
 * household records in the two source forms the printing code takes. Nothing here depends on the
 * clock or on chance, so page counts and texts can be compared between runs. Both month functions
 * draw on monthRows(), which keeps their records identical; they differ in the id and in the
 * column descriptions.
 */
#include "ReportSamples.h"

#include <QChar>
#include <QRegularExpression>
#include <QString>

#include "core/print/PrintSource.h"
#include "core/print/ReportRequest.h"
#include "core/print/ReportTable.h"

// Rows 1 to 4 are the header, with the title in row 1 and the column titles in row 4, so record j
// stands in row j + 4. The records' rows must be appended before their texts are set.
std::shared_ptr<ReportTable> sampleReport(int n, int rowsPerPage, int pageNumberPosition) {
    auto table = std::make_shared<ReportTable>();
    table->loadTemplate(ReportTable::Template::Report);
    table->insertColumns(2, 1);
    table->mergeCells({1, 1, 1, 3});
    table->setText(1, 1, QStringLiteral("家庭账本收支明细"));
    table->setDocumentTitle(QStringLiteral("家庭账本收支明细"));
    table->setFontSize({1, 1, 1, 3}, 80);
    table->setFontAttributes({1, 1, 1, 3}, ReportTable::Bold);
    table->setRowHeight(1, 1, 240);
    table->setText(4, 1, QStringLiteral("时间"));
    table->setText(4, 2, QStringLiteral("收支类别"));
    table->setText(4, 3, QStringLiteral("收入"));
    table->appendRows(n);
    for (int j = 1; j <= n; ++j) {
        // The day stays within 01 to 28, valid in every month: record 1 gets 02, record 27 gets 28
        // and record 28 gets 01. Odd records are 餐饮 and even ones 工资; record 3 has the amount
        // 37.5.
        table->setText(j + 4, 1, QStringLiteral("2024-05-%1").arg(j % 28 + 1, 2, 10, QChar('0')));
        table->setText(j + 4, 2, j % 2 ? QStringLiteral("餐饮") : QStringLiteral("工资"));
        table->setText(j + 4, 3, QString::number(j * 12.5));
    }
    table->setRowHeight(5, n, 60);
    // The range gives first row, first column, row count and column count. n + 1 rows take in the
    // column titles: with n = 3 the lines run around rows 4 to 7.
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

namespace {

// The month's rows without the id: 时间, 收支类别, 收入, 支出, 收支账户, 经手人, 备注.
std::vector<QStringList> monthRows() {
    const QStringList categories = {QStringLiteral("餐饮"),     QStringLiteral("交通"),
                                    QStringLiteral("购物"),     QStringLiteral("水电燃气"),
                                    QStringLiteral("话费"),     QStringLiteral("医疗"),
                                    QStringLiteral("人情往来"), QStringLiteral("子女教育")};
    const QStringList accounts = {QStringLiteral("现金"), QStringLiteral("工商银行"),
                                  QStringLiteral("支付宝"), QStringLiteral("微信")};
    const QStringList people = {QStringLiteral("爸爸"), QStringLiteral("妈妈"),
                                QStringLiteral("小明")};
    const QStringList remarks = {
        QString(),
        QStringLiteral("早餐"),
        QStringLiteral("给孩子买冬季校服和两双运动鞋，商场打八折"),
        QStringLiteral("十二月电费"),
        QStringLiteral("同事结婚随礼"),
        QStringLiteral("地铁"),
        QStringLiteral("感冒去社区医院看病拿药，医保报销一部分后自付"),
    };
    std::vector<QStringList> rows;
    rows.push_back({QStringLiteral("2026-12-01 09:00:00"), QStringLiteral("工资"),
                    QStringLiteral("12800.5"), QStringLiteral("0"), QStringLiteral("工商银行"),
                    QStringLiteral("爸爸"), QStringLiteral("十一月工资")});
    rows.push_back({QStringLiteral("2026-12-05 10:30:00"), QStringLiteral("房租"),
                    QStringLiteral("0"), QStringLiteral("3200"), QStringLiteral("工商银行"),
                    QStringLiteral("妈妈"), QStringLiteral("十二月房租")});
    // 58 generated rows and the four written out make 62. The list lengths 8, 4, 3 and 7 first
    // repeat together after 168 rows, so no combination of category, account, person and remark
    // comes twice.
    for (int i = 0; i < 58; ++i) {
        // Integer division spreads the rows over days 1 to 30; hours run from 7 to 20. For i = 3
        // this gives day 2, hour 8 and minute 51: "2026-12-02 08:51:00".
        const int day = 1 + i * 30 / 58;
        const QString time = QStringLiteral("2026-12-%1 %2:%3:00")
                                 .arg(day, 2, 10, QChar('0'))
                                 .arg(7 + (i * 5) % 14, 2, 10, QChar('0'))
                                 .arg((i * 17) % 60, 2, 10, QChar('0'));
        const double amount = 3.5 + ((i * 37) % 41) * 7.15 + (i % 3) * 0.05;
        rows.push_back({time, categories[i % categories.size()], QStringLiteral("0"),
                        QString::number(amount, 'f', 2).remove(QRegularExpression("\\.?0+$")),
                        accounts[i % accounts.size()], people[i % people.size()],
                        remarks[i % remarks.size()]});
    }
    // Follows generated rows dated up to 30 December, so the list is not sorted by time; only the
    // row after this one is the latest.
    rows.push_back({QStringLiteral("2026-12-20 18:00:00"), QStringLiteral("兼职收入"),
                    QStringLiteral("3237.75"), QStringLiteral("0"), QStringLiteral("支付宝"),
                    QStringLiteral("妈妈"), QStringLiteral("周末家教")});
    rows.push_back({QStringLiteral("2026-12-31 20:00:00"), QStringLiteral("餐饮"),
                    QStringLiteral("0"), QStringLiteral("468.8"), QStringLiteral("微信"),
                    QStringLiteral("爸爸"), QStringLiteral("跨年夜全家聚餐")});
    return rows;
}

}  // namespace

PrintSource sampleMonthForFreePrint() {
    PrintSource source;
    source.titles = {QStringLiteral("时间"), QStringLiteral("收支类别"), QStringLiteral("收入"),
                     QStringLiteral("支出"), QStringLiteral("收支账户"), QStringLiteral("经手人"),
                     QStringLiteral("备注")};
    source.rows = monthRows();
    return source;
}

ReportSource sampleMonthForReport() {
    using Align = ReportSource::Align;
    ReportSource source;
    // The order must match the rows built below: the id first, then the seven texts of
    // monthRows().
    source.columns = {{QStringLiteral("id"), 0, Align::Left},
                      {QStringLiteral("时间"), 130, Align::Left},
                      {QStringLiteral("收支类别"), 80, Align::Centre},
                      {QStringLiteral("收入"), 70, Align::Right},
                      {QStringLiteral("支出"), 70, Align::Right},
                      {QStringLiteral("收支账户"), 80, Align::Left},
                      {QStringLiteral("经手人"), 60, Align::Centre},
                      {QStringLiteral("备注"), 150, Align::Left}};
    int id = 1;
    // Taken by value because the id is put in front of it; the ids run from 1 to 62.
    for (QStringList row : monthRows()) {
        row.prepend(QString::number(id++));
        source.rows.push_back(row);
    }
    return source;
}
