#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include "core/export/TableExport.h"
#include "core/text/Gb18030.h"

// Exported files opened by a real spreadsheet program: LibreOffice converts the XLS and the CSV
// export to UTF-8 CSV under a Chinese locale (where it reads texts without a code page as GBK,
// as Chinese systems do), and the texts come back intact.
namespace {

const QString kLongRemark = QString(150, u'长') + QStringLiteral("结束");  // 304 GBK bytes

TableExport::Table chineseTable() {
    return {{QStringLiteral("序号"), QStringLiteral("时间"), QStringLiteral("收入 ↓"),
             QStringLiteral("备注")},
            {{QStringLiteral("1"), QStringLiteral("2024-05-01 星期三"), QStringLiteral("12.5"),
              QStringLiteral("午饭,晚饭")},
             {QStringLiteral("2"), QStringLiteral("2024-05-02 星期四"), QStringLiteral("0"),
              kLongRemark}}};
}

// The lines LibreOffice writes back: the cells as the export holds them, joined by ASCII
// commas. The CSV export has made the remark's comma full-width; the XLS cell keeps its comma,
// so LibreOffice quotes it.
std::string expectedLines(bool fromCsv) {
    QStringList lines;
    const TableExport::Table table = chineseTable();
    lines << table.titles.join(u',');
    for (const QStringList& row : table.rows) {
        QStringList cells;
        for (const QString& cell : row) {
            if (fromCsv) {
                cells << TableExport::cleanCsvCell(cell);
            } else {
                cells << (cell.contains(u',') ? u'"' + cell + u'"' : cell);
            }
        }
        lines << cells.join(u',');
    }
    return lines.join(u'\n').toStdString();
}

bool hasChineseLocale() {
    QProcess locales;
    locales.start(QStringLiteral("locale"), {QStringLiteral("-a")});
    if (!locales.waitForFinished(10000)) {
        return false;
    }
    const QString all = QString::fromLocal8Bit(locales.readAllStandardOutput()).toLower();
    return all.contains(QStringLiteral("zh_cn.utf8")) ||
           all.contains(QStringLiteral("zh_cn.utf-8"));
}

}  // namespace

TEST(ExportLibreOffice, ConvertedXlsAndCsvKeepTheChineseTexts) {
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) {
        GTEST_SKIP() << "soffice (LibreOffice) is not installed; scripts/setup-debian.sh "
                        "installs libreoffice-calc-nogui";
    }
    ASSERT_TRUE(hasChineseLocale())
        << "the zh_CN.UTF-8 locale is missing; scripts/setup-debian.sh generates it";
    ASSERT_GT(gbLength(kLongRemark), 255);  // more bytes than an 8-bit length could count

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString xls = dir.filePath(QStringLiteral("list.xls"));
    const QString csv = dir.filePath(QStringLiteral("list.csv"));
    ASSERT_EQ(TableExport::writeList(chineseTable(), xls), TableExport::Result::Written);
    ASSERT_EQ(TableExport::writeList(chineseTable(), csv), TableExport::Result::Written);

    const QString profile = QUrl::fromLocalFile(dir.filePath(QStringLiteral("profile"))).toString();
    // Output: comma-separated, double quotes, UTF-8 (76). CSV input: GB18030 (85), read from
    // line 1, every column as text (so "2024-05-01 星期三" is not taken for a date).
    const QString toUtf8Csv = QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76");
    const struct {
        QString input;
        QStringList filter;
    } conversions[] = {
        {xls, {}},
        {csv,
         {QStringLiteral("--infilter=Text - txt - csv (StarCalc):44,34,85,1,1/2/2/2/3/2/4/2")}},
    };
    for (const auto& conversion : conversions) {
        SCOPED_TRACE(conversion.input.toStdString());
        const QString outDir =
            dir.filePath(QStringLiteral("out-") + QFileInfo(conversion.input).suffix());
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LANG"), QStringLiteral("zh_CN.UTF-8"));
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("zh_CN.UTF-8"));
        process.setProcessEnvironment(environment);
        process.start(soffice,
                      QStringList{QStringLiteral("-env:UserInstallation=") + profile,
                                  QStringLiteral("--headless")} +
                          conversion.filter +
                          QStringList{QStringLiteral("--convert-to"), toUtf8Csv,
                                      QStringLiteral("--outdir"), outDir, conversion.input});
        ASSERT_TRUE(process.waitForFinished(180000)) << "soffice did not end";
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();

        QFile converted(outDir + QStringLiteral("/list.csv"));
        ASSERT_TRUE(converted.open(QIODevice::ReadOnly))
            << process.readAllStandardOutput().toStdString();
        QStringList lines = QString::fromUtf8(converted.readAll()).split(u'\n');
        while (!lines.isEmpty() && lines.last().isEmpty()) {
            lines.removeLast();
        }
        for (QString& line : lines) {
            if (line.endsWith(u'\r')) {
                line.chop(1);
            }
        }
        EXPECT_EQ(lines.join(u'\n').toStdString(), expectedLines(conversion.input == csv));
    }
}
