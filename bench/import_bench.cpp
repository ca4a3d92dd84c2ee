// Importing a large bill: a 100,000-row Alipay CSV (GB18030, the 2023 layout) read into the
// preview, and its rows stored, each against what it must stay within.
//
// preview: the file read, decoded, split and parsed (BillFileReader), mapped to records
//   (BillMapper) and checked for duplicates against the ledger (ImportLedger::markDuplicates on a
//   ledger that already holds the 10^5 records of the benchmarks' generated ledger, so the
//   day-amount query has real work). Must stay within 1 s.
// floor: the same rows inserted into main_brov with one prepared statement, bound and stepped
//   through the raw SQLite API in one transaction — the least any import of these rows costs.
// import: ImportLedger::store of the same rows (records and their keys in the side table, made
//   by this first import, in one transaction). Must stay within 2 × floor.
//
// Each stores into a fresh copy of an empty ledger made before its timing starts.
//
//   import_bench [benchmark flags]
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QMutexLocker>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>

#include <sqlite3.h>

#include "BenchReport.h"
#include "LedgerGenerator.h"
#include "core/import/BillFileReader.h"
#include "core/import/BillMapper.h"
#include "core/import/ImportLedger.h"
#include "core/store/Database.h"
#include "core/store/Schema.h"
#include "core/text/Gb18030.h"

namespace {

constexpr int kRows = 100000;
constexpr int kUser = 1;

const char* const kMerchants[][3] = {
    {"餐饮美食", "瑞幸咖啡", "生椰拿铁"}, {"餐饮美食", "老乡鸡", "午餐套餐"},
    {"日用百货", "盒马鲜生", "蔬菜水果"}, {"交通出行", "滴滴出行", "快车"},
    {"充值缴费", "中国移动", "话费充值"}, {"服饰装扮", "优衣库官方旗舰店", "纯棉T恤"},
    {"医疗健康", "大药房", "感冒药"},     {"文化休闲", "万达影城", "电影票"},
    {"其他", "菜鸟驿站", "快递寄件"},     {"转账红包", "王芳", "转账收款"},
};
const char* const kMethods[] = {"招商银行(9876)", "余额宝", "花呗", "花呗&红包", ""};

QByteArray bigAlipayBill() {
    QString text = QStringLiteral(
                       "---------------------------------------------------------------------------"
                       "---------\r\n"
                       "导出信息：\r\n共%1笔记录\r\n"
                       "------------------------支付宝支付科技有限公司  "
                       "电子客户回单------------------------\r\n"
                       "交易时间,交易分类,交易对方,对方账号,商品说明,收/支,金额,收/"
                       "付款方式,交易状态,交易订单号,"
                       "商家订单号,备注,\r\n")
                       .arg(kRows);
    const QDateTime start(QDate(2024, 1, 1), QTime(7, 0));
    for (int i = 0; i < kRows; ++i) {
        const auto& m = kMerchants[i % std::size(kMerchants)];
        const bool income = QString::fromUtf8(m[0]) == QStringLiteral("转账红包");
        text += start.addSecs(static_cast<qint64>(i) * 317)
                    .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
                u',' + QString::fromUtf8(m[0]) + u',' + QString::fromUtf8(m[1]) +
                QStringLiteral(",,") + QString::fromUtf8(m[2]) + u',' +
                (income ? QStringLiteral("收入") : QStringLiteral("支出")) + u',' +
                QString::number((i % 5000) / 10.0 + 1, 'f', 2) + u',' +
                QString::fromUtf8(kMethods[i % std::size(kMethods)]) +
                QStringLiteral(",交易成功,") +
                QStringLiteral("2024%1\t,M%1\t,,\r\n").arg(i, 20, 10, QLatin1Char('0'));
    }
    return toGb18030(text);
}

struct Fixture {
    QTemporaryDir dir;
    QString billPath;
    QString emptyLedger;
    QString fullLedger;
    ImportCandidates candidates;
    int copies = 0;

    Fixture() {
        billPath = dir.filePath(QStringLiteral("bill.csv"));
        QFile bill(billPath);
        if (bill.open(QIODevice::WriteOnly)) {
            bill.write(bigAlipayBill());
        }
        bill.close();
        emptyLedger = dir.filePath(QStringLiteral("empty.brov"));
        Schema::createLedgerFile(emptyLedger);
        fullLedger = LedgerGenerator::benchLedger(kRows);
        candidates = BillMapper::map(BillFileReader::readFile(billPath), {});
        for (ImportCandidate& c : candidates) {
            c.ticked = true;  // store every row, closed or own moves alike: the figure is per row
        }
        std::printf("bill: %lld bytes, %lld rows read\n",
                    static_cast<long long>(QFile(billPath).size()),
                    static_cast<long long>(candidates.size()));
    }

    // A fresh copy of the empty ledger.
    QString freshLedger() {
        const QString path = dir.filePath(QStringLiteral("copy%1.brov").arg(++copies));
        QFile::copy(emptyLedger, path);
        return path;
    }
};

Fixture* fixture = nullptr;

void BM_Preview(benchmark::State& state) {
    Database db;
    if (!db.open(fixture->fullLedger, false)) {
        state.SkipWithError("no bench ledger");
        return;
    }
    for (auto _ : state) {
        BillReadResult bill = BillFileReader::readFile(fixture->billPath);
        ImportCandidates rows = BillMapper::map(std::move(bill), {});
        ImportLedger::markDuplicates(db, kUser, rows);
        benchmark::DoNotOptimize(rows.size());
        if (rows.size() != kRows) {
            state.SkipWithError("rows lost");
        }
    }
}

void BM_Floor(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Database db;
        db.open(fixture->freshLedger(), false);
        state.ResumeTiming();
        {
            Transaction transaction(db);
            QMutexLocker lock(&db.mutex());
            sqlite3_stmt* insert = nullptr;
            sqlite3_prepare_v2(db.handle(),
                               "insert into main_brov (addtime, lb, q1, q2, fl, bs, userid, ljr) "
                               "values (?, ?, ?, ?, ?, ?, ?, ?)",
                               -1, &insert, nullptr);
            for (const ImportCandidate& c : fixture->candidates) {
                const QByteArray texts[] = {c.time.toUtf8(), c.category.toUtf8(),
                                            c.account.toUtf8(), c.remark.toUtf8()};
                sqlite3_bind_text(insert, 1, texts[0].constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(insert, 2, texts[1].constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_double(insert, 3, c.income);
                sqlite3_bind_double(insert, 4, c.expense);
                sqlite3_bind_text(insert, 5, texts[2].constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(insert, 6, texts[3].constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_int(insert, 7, kUser);
                sqlite3_bind_text(insert, 8, "", -1, SQLITE_STATIC);
                if (sqlite3_step(insert) != SQLITE_DONE) {
                    state.SkipWithError("insert failed");
                }
                sqlite3_reset(insert);
            }
            sqlite3_finalize(insert);
            transaction.commit();
        }
        state.PauseTiming();
        db.close();
        state.ResumeTiming();
    }
}

void BM_Import(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Database db;
        db.open(fixture->freshLedger(), false);
        state.ResumeTiming();
        const ImportLedger::ImportOutcome outcome = ImportLedger::store(
            db, kUser, QStringLiteral("bill.csv"), QStringLiteral("2025-04-02 09:00:00"), QString(),
            fixture->candidates);
        if (!outcome.committed || outcome.inserted != kRows) {
            state.SkipWithError("import failed");
        }
        state.PauseTiming();
        db.close();
        state.ResumeTiming();
    }
}

void printSummary(const BenchReport::Reporter& reporter) {
    using BenchReport::medianText;
    const BenchReport::Times preview = reporter.times("preview");
    const BenchReport::Times floor = reporter.times("floor");
    const BenchReport::Times imported = reporter.times("import");
    std::printf("\nSummary: %d bill rows; medians of the repetitions (wall time)\n", kRows);
    std::printf("  preview (read, map, duplicates): %s  [limit 1000 ms]\n",
                medianText(preview.wallMs).c_str());
    std::printf("  raw prepared-insert loop (floor): %s\n", medianText(floor.wallMs).c_str());
    std::printf("  import (records + keys):          %s\n", medianText(imported.wallMs).c_str());
    std::printf("  ratio import/floor: %.2f wall, %.2f CPU  [limit 2]\n",
                BenchReport::ratio(imported.wallMs, floor.wallMs),
                BenchReport::ratio(imported.cpuMs, floor.cpuMs));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Fixture shared;
    fixture = &shared;
    const int iterations = 1;
    BenchReport::registerTimed("preview", iterations, BM_Preview);
    BenchReport::registerTimed("floor", iterations, BM_Floor);
    BenchReport::registerTimed("import", iterations, BM_Import);
    BenchReport::Reporter reporter;
    if (!BenchReport::runAll(argc, argv, reporter)) {
        return 1;
    }
    printSummary(reporter);
    benchmark::Shutdown();
    return 0;
}
