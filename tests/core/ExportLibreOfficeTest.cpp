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

// The lines LibreOffice writes when it converts the file to UTF-8 CSV (comma-separated, double
// quotes, UTF-8: 76) under a Chinese locale, read with the given input filter (none: the one
// LibreOffice chooses); empty when the conversion failed (the failure is recorded).
QStringList convertedLines(const QString& soffice, const QTemporaryDir& dir, const QString& input,
                           const QString& filter) {
    const QString profile = QUrl::fromLocalFile(dir.filePath(QStringLiteral("profile"))).toString();
    const QString outDir = dir.filePath(
        QStringLiteral("out-") + QFileInfo(input).completeBaseName() + QFileInfo(input).suffix());
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LANG"), QStringLiteral("zh_CN.UTF-8"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("zh_CN.UTF-8"));
    process.setProcessEnvironment(environment);
    QStringList arguments{QStringLiteral("-env:UserInstallation=") + profile,
                          QStringLiteral("--headless")};
    if (!filter.isEmpty()) {
        arguments << QStringLiteral("--infilter=") + filter;
    }
    arguments << QStringLiteral("--convert-to")
              << QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76")
              << QStringLiteral("--outdir") << outDir << input;
    process.start(soffice, arguments);
    if (!process.waitForFinished(180000)) {
        ADD_FAILURE() << "soffice did not end";
        return {};
    }
    if (process.exitCode() != 0) {
        ADD_FAILURE() << process.readAllStandardError().toStdString();
        return {};
    }
    QFile converted(outDir + u'/' + QFileInfo(input).completeBaseName() + QStringLiteral(".csv"));
    if (!converted.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no converted file: " << process.readAllStandardOutput().toStdString();
        return {};
    }
    QStringList lines = QString::fromUtf8(converted.readAll()).split(u'\n');
    while (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    for (QString& line : lines) {
        if (line.endsWith(u'\r')) {
            line.chop(1);
        }
    }
    return lines;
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

    // CSV input: GB18030 (85), read from line 1, every column as text (so "2024-05-01 星期三" is
    // not taken for a date).
    const struct {
        QString input;
        QString filter;
    } conversions[] = {
        {xls, {}},
        {csv, QStringLiteral("Text - txt - csv (StarCalc):44,34,85,1,1/2/2/2/3/2/4/2")},
    };
    for (const auto& conversion : conversions) {
        SCOPED_TRACE(conversion.input.toStdString());
        const QStringList lines = convertedLines(soffice, dir, conversion.input, conversion.filter);
        EXPECT_EQ(lines.join(u'\n').toStdString(), expectedLines(conversion.input == csv));
    }
}

// A remark that LibreOffice would run as a formula when it opens the CSV export with the column
// types it guesses (the file opened by a double click) reaches the sheet as the text it was,
// behind an apostrophe; amounts stay numbers.
TEST(ExportLibreOffice, CsvCellsAreNeverRunAsFormulas) {
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) {
        GTEST_SKIP() << "soffice (LibreOffice) is not installed; scripts/setup-debian.sh "
                        "installs libreoffice-calc-nogui";
    }
    ASSERT_TRUE(hasChineseLocale())
        << "the zh_CN.UTF-8 locale is missing; scripts/setup-debian.sh generates it";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString csv = dir.filePath(QStringLiteral("formulas.csv"));
    const TableExport::Table table{
        {QStringLiteral("序号"), QStringLiteral("支出"), QStringLiteral("备注")},
        {{QStringLiteral("1"), QStringLiteral("-12.50"), QStringLiteral("=1+1")},
         {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("=HYPERLINK(\"http://x\")")},
         {QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("@SUM(1+2)")}}};
    ASSERT_EQ(TableExport::writeList(table, csv), TableExport::Result::Written);
    // GB18030 (85), from line 1, columns as LibreOffice guesses them.
    const QStringList lines =
        convertedLines(soffice, dir, csv, QStringLiteral("Text - txt - csv (StarCalc):44,34,85,1"));
    EXPECT_EQ(lines.join(u'\n').toStdString(),
              "序号,支出,备注\n1,-12.5,'=1+1\n2,3,'=HYPERLINK(http://x)\n3,4,'@SUM(1+2)");
}
