// Reading a bank's old Excel statement: a 10,000-row workbook (BIFF8 .xls, CCB's layout, Chinese
// texts, dates as 20250101) read into bill rows by BillFileReader, from its file on disk (FreeXL
// opens the path) and from memory as unpacked from a ZIP (through a memory file). Must stay within
// 0.3 s each.
//
// The workbook is made once, before any timing, by LibreOffice (soffice) from a CSV text: the
// records are those a spreadsheet program writes. Without soffice the benchmark cannot run.
//
//   xls_import_bench [benchmark flags]
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>

#include "BenchReport.h"
#include "core/import/BillFileReader.h"

namespace {

// Builds one made-up statement, has it converted to a workbook, then times two ways of reading it.
// main fills a Fixture through makeWorkbook and publishes it in the global pointer before the
// benchmarks run, since they receive only a benchmark state and must find the workbook there. This
// row count drives both the generator and the check of each result, so the two stay in step.
constexpr int kRows = 10000;

// Summary, counterparty and place of a row, picked by row number modulo 5. The order matters:
// index 3, the salary, is the one statementCsv books as income.
const char* const kRowsOf[][3] = {
    {"消费", "北京某某餐饮有限公司", "北京市朝阳区"},
    {"跨行转出", "王芳", "手机银行"},
    {"支付宝-盒马鲜生", "支付宝（中国）网络技术有限公司", "网上支付"},
    {"工资", "某某科技有限公司", "代发工资"},
    {"短信费", "", ""},
};

QString statementCsv() {
    QString text = QStringLiteral(
        "中国建设银行个人活期账户全部交易明细\n卡号:6217****1234\n客户名称:张三\n"
        "起始日期:20240101 结束日期:20241231\n"
        "记账日,交易日期,交易时间,支出,收入,账户余额,币种,摘要,对方账号,对方户名,交易地点\n");
    for (int i = 0; i < kRows; ++i) {
        const auto& row = kRowsOf[i % 5];
        // Month and day cycle separately, so dates do not ascend: row 13 gives 20240214. Stopping
        // at day 28 keeps each date valid in every month.
        const QString date = QStringLiteral("2024%1%2")
                                 .arg(i % 12 + 1, 2, 10, QLatin1Char('0'))
                                 .arg(i % 28 + 1, 2, 10, QLatin1Char('0'));
        // The remainder is taken before the division, so amounts run from 1.00 to 900.99: row 1
        // gives 1.37, row 2500 gives 26.00.
        const QString amount = QString::number(1 + (i * 37) % 90000 / 100.0, 'f', 2);
        const bool income = i % 5 == 3;
        text += QStringLiteral("%1,%1,%2:%3:00,%4,%5,%6,人民币,%7,6228****%8,%9,%10\n")
                    .arg(date)
                    .arg(i % 24, 2, 10, QLatin1Char('0'))
                    .arg(i % 60, 2, 10, QLatin1Char('0'))
                    .arg(income ? QString() : amount, income ? amount : QString())
                    .arg(QString::number(100000 - i, 'f', 2), QString::fromUtf8(row[0]))
                    .arg(i % 10000, 4, 10, QLatin1Char('0'))
                    .arg(QString::fromUtf8(row[1]), QString::fromUtf8(row[2]));
    }
    // A closing line that is no transaction; the reader must not count it, or check fails.
    text += QStringLiteral("以上数据仅供参考|具体内容请以柜台为准\n");
    return text;
}

// The directory is deleted with this object, so it must outlive every read of path.
struct Fixture {
    QTemporaryDir dir;
    QString path;
    QByteArray bytes;
};
Fixture* fixture = nullptr;

bool makeWorkbook(Fixture& f) {
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty() || !f.dir.isValid()) {
        std::fprintf(stderr, "soffice (LibreOffice) is needed to make the workbook\n");
        return false;
    }
    const QString csv = f.dir.filePath(QStringLiteral("statement.csv"));
    QFile file(csv);
    if (!file.open(QIODevice::WriteOnly) || file.write(statementCsv().toUtf8()) < 0) {
        return false;
    }
    file.close();
    QProcess process;
    // The private profile keeps this run apart from a LibreOffice the user has open. The filter
    // numbers must match the CSV written above: comma, double quote, UTF-8.
    process.start(soffice,
                  {QStringLiteral("-env:UserInstallation=") +
                       QUrl::fromLocalFile(f.dir.filePath(QStringLiteral("profile"))).toString(),
                   QStringLiteral("--headless"), QStringLiteral("--infilter=CSV:44,34,76"),
                   QStringLiteral("--convert-to"), QStringLiteral("xls:MS Excel 97"),
                   QStringLiteral("--outdir"), f.dir.path(), csv});
    if (!process.waitForFinished(300000) || process.exitCode() != 0) {
        return false;
    }
    // The converter keeps the base name, so statement.csv becomes statement.xls; failing to open
    // it also catches a run that exited with 0 but wrote nothing.
    f.path = f.dir.filePath(QStringLiteral("statement.xls"));
    QFile xls(f.path);
    if (!xls.open(QIODevice::ReadOnly)) {
        return false;
    }
    f.bytes = xls.readAll();
    return true;
}

void check(benchmark::State& state, const BillReadResult& result) {
    if (!result.ok || result.rows.size() != kRows) {
        // The temporary UTF-8 bytes live until the call ends, long enough for the message to be
        // copied.
        state.SkipWithError(result.ok ? "rows missing" : result.error.toUtf8().constData());
    }
}

void BM_XlsFile(benchmark::State& state) {
    for (auto _ : state) {
        // The result is a temporary, so freeing its rows is timed along with the read.
        check(state, BillFileReader::readFile(fixture->path));
    }
}

void BM_XlsMemory(benchmark::State& state) {
    for (auto _ : state) {
        check(state, BillFileReader::readBytes(fixture->bytes));
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Fixture shared;
    if (!makeWorkbook(shared)) {
        std::fprintf(stderr, "the workbook could not be made\n");
        return 1;
    }
    fixture = &shared;
    BenchReport::registerTimed("xls_file", 1, BM_XlsFile);
    BenchReport::registerTimed("xls_memory", 1, BM_XlsMemory);
    BenchReport::Reporter reporter;
    if (!BenchReport::runAll(argc, argv, reporter)) {
        return 1;
    }
    std::printf("\nSummary: %d statement rows, %lld bytes of workbook; medians (wall time)\n",
                kRows, static_cast<long long>(shared.bytes.size()));
    // The name must equal the registered one. The limit is only printed beside the median, not
    // compared with it here.
    std::printf("  from the file:   %s  [limit 300 ms]\n",
                BenchReport::medianText(reporter.times("xls_file").wallMs).c_str());
    std::printf("  from memory:     %s  [limit 300 ms]\n",
                BenchReport::medianText(reporter.times("xls_memory").wallMs).c_str());
    std::fflush(stdout);
    benchmark::Shutdown();
    return 0;
}
