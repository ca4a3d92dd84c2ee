// The change history's cost on the writes it journals, and a revert of a large deletion, each
// against what it must stay within.
//
// batch / batch_floor: RecordBatch::save of 100 grid rows (records and the history's entry in
//   one transaction) against the same 100 inserts in one transaction without the history. Must
//   stay within 1.3 × floor.
// delete / delete_floor: RecordDeletion::deleteRecords of the 10^5 records of the benchmarks'
//   generated ledger (before-images read in batches, the entry written) against the same delete
//   statements without the history. Must stay within 1.3 × floor.
// revert: ChangeRevert::revert of that deletion (10^5 records back with their ids, the revert's
//   own entry). Must stay within 2 s.
//
// Each works on a fresh copy of the generated ledger made before its timing starts; the
// deletion a revert undoes is made untimed.
//
//   history_bench [benchmark flags]
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>

#include "BenchReport.h"
#include "LedgerGenerator.h"
#include "core/history/ChangeHistory.h"
#include "core/history/ChangeRevert.h"
#include "core/import/ImportLedger.h"
#include "core/recordlist/RecordDeletion.h"
#include "core/records/RecordBatch.h"
#include "core/store/Database.h"
#include "core/store/IdBatches.h"
#include "core/store/Schema.h"

namespace {

constexpr int kRecords = 100000;
constexpr int kBatchRows = 100;
constexpr int kUser = 1;

struct Fixture {
    QTemporaryDir dir;
    QString ledger;
    QList<EntryRow> batch;
    int copies = 0;

    Fixture() {
        ledger = LedgerGenerator::benchLedger(kRecords);
        for (int i = 0; i < kBatchRows; ++i) {
            batch.append({QStringLiteral("餐饮"), QString(), QString::number(10 + i % 90) + ".5",
                          QStringLiteral("微信钱包"), QStringLiteral("自己"),
                          i % 3 == 0 ? QStringLiteral("和同事一起吃午饭") : QString()});
        }
    }

    // A fresh copy of the generated ledger, with the loan tables a started ledger has.
    bool open(Database& db) {
        const QString path = dir.filePath(QStringLiteral("copy%1.brov").arg(++copies));
        if (!QFile::copy(ledger, path) || !db.open(path, false)) {
            return false;
        }
        for (const QString& statement : Schema::upgradeStatements()) {
            db.execute(statement);  // the column upgrade fails on a file that has it
        }
        return true;
    }
};

Fixture* fixture = nullptr;

QList<qint64> allIds(Database& db) {
    QList<qint64> ids;
    RecordSet rs = db.query(QStringLiteral("select id from main_brov where userid = ?"), {kUser});
    while (rs.next()) {
        ids << rs.integerAt(0);
    }
    return ids;
}

void BM_BatchFloor(benchmark::State& state) {
    Database db;
    if (!fixture->open(db)) {
        state.SkipWithError("no ledger");
        return;
    }
    const QString insert = QStringLiteral(
        "insert into main_brov (addtime, lb, q1, q2, fl, bs, userid, ljr) "
        "values (?, ?, ?, ?, ?, ?, ?, ?)");
    for (auto _ : state) {
        Transaction transaction(db);
        for (const EntryRow& row : fixture->batch) {
            db.execute(insert,
                       {QStringLiteral("2025-04-02 12:00:00"), row.category, QStringLiteral("0"),
                        row.expense, row.account, row.remark, kUser, row.handler});
        }
        if (!transaction.commit()) {
            state.SkipWithError("batch failed");
        }
    }
}

void BM_Batch(benchmark::State& state) {
    Database db;
    if (!fixture->open(db)) {
        state.SkipWithError("no ledger");
        return;
    }
    for (auto _ : state) {
        if (!RecordBatch::save(db, kUser, QStringLiteral("2025-04-02 12:00:00"), fixture->batch)
                 .committed) {
            state.SkipWithError("batch failed");
        }
    }
}

void BM_DeleteFloor(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Database db;
        if (!fixture->open(db)) {
            state.SkipWithError("no ledger");
            return;
        }
        const QList<qint64> ids = allIds(db);
        state.ResumeTiming();
        {
            Transaction transaction(db);
            if (!IdBatches::execute(
                    db, QStringLiteral("DELETE FROM main_brov WHERE userid = ? AND id IN"), kUser,
                    ids) ||
                !ImportLedger::forgetRecords(db, kUser, ids) || !transaction.commit()) {
                state.SkipWithError("delete failed");
            }
        }
        state.PauseTiming();
        db.close();
        state.ResumeTiming();
    }
}

void BM_Delete(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Database db;
        if (!fixture->open(db)) {
            state.SkipWithError("no ledger");
            return;
        }
        const QList<qint64> ids = allIds(db);
        state.ResumeTiming();
        if (!RecordDeletion::deleteRecords(db, kUser, ids)) {
            state.SkipWithError("delete failed");
        }
        state.PauseTiming();
        db.close();
        state.ResumeTiming();
    }
}

void BM_Revert(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Database db;
        if (!fixture->open(db) || !RecordDeletion::deleteRecords(db, kUser, allIds(db))) {
            state.SkipWithError("no deletion");
            return;
        }
        const qint64 entry = ChangeHistory::entries(db, kUser, {}).at(0).id;
        state.ResumeTiming();
        const ChangeRevert::Outcome outcome =
            ChangeRevert::revert(db, kUser, entry, ChangeRevert::Answer::All);
        if (outcome.result != ChangeRevert::Result::Reverted || outcome.reverted != kRecords) {
            state.SkipWithError("revert failed");
        }
        state.PauseTiming();
        db.close();
        state.ResumeTiming();
    }
}

void printSummary(const BenchReport::Reporter& reporter) {
    using BenchReport::medianText;
    const BenchReport::Times batchFloor = reporter.times("batch_floor");
    const BenchReport::Times batch = reporter.times("batch");
    const BenchReport::Times deleteFloor = reporter.times("delete_floor");
    const BenchReport::Times deleted = reporter.times("delete");
    const BenchReport::Times reverted = reporter.times("revert");
    std::printf("\nSummary: medians of the repetitions (wall time)\n");
    std::printf("  %d-record batch without the history: %s\n", kBatchRows,
                medianText(batchFloor.wallMs).c_str());
    std::printf("  %d-record batch with its entry:      %s\n", kBatchRows,
                medianText(batch.wallMs).c_str());
    std::printf("  ratio batch: %.2f wall, %.2f CPU  [limit 1.3]\n",
                BenchReport::ratio(batch.wallMs, batchFloor.wallMs),
                BenchReport::ratio(batch.cpuMs, batchFloor.cpuMs));
    std::printf("  deleting %d records without the history: %s\n", kRecords,
                medianText(deleteFloor.wallMs).c_str());
    std::printf("  deleting %d records with their images:   %s\n", kRecords,
                medianText(deleted.wallMs).c_str());
    std::printf("  ratio delete: %.2f wall, %.2f CPU  [limit 1.3]\n",
                BenchReport::ratio(deleted.wallMs, deleteFloor.wallMs),
                BenchReport::ratio(deleted.cpuMs, deleteFloor.cpuMs));
    std::printf("  reverting that deletion: %s  [limit 2000 ms]\n",
                medianText(reverted.wallMs).c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    BenchReport::printMachine();
    Fixture shared;
    fixture = &shared;
    BenchReport::registerTimed("batch_floor", 20, BM_BatchFloor);
    BenchReport::registerTimed("batch", 20, BM_Batch);
    BenchReport::registerTimed("delete_floor", 1, BM_DeleteFloor);
    BenchReport::registerTimed("delete", 1, BM_Delete);
    BenchReport::registerTimed("revert", 1, BM_Revert);
    BenchReport::Reporter reporter;
    if (!BenchReport::runAll(argc, argv, reporter)) {
        return 1;
    }
    printSummary(reporter);
    benchmark::Shutdown();
    return 0;
}
