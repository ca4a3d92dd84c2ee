#include <gtest/gtest.h>
#include <QBuffer>
#include <QCoreApplication>

#include <functional>
#include <memory>
#include <optional>

#include "core/export/SnapshotReader.h"
#include "core/export/TableExport.h"
#include "core/recordlist/RecordListModel.h"
#include "support/CoreApp.h"

namespace {

using TableExport::Format;

// Rows enough for several slices, with texts the CSV cleaning changes and empty cells.
constexpr int kRows = SnapshotReader::kSliceRows * 2 + 77;

void appendRows(RecordListModel& model, int from, int count) {
    for (int i = from; i < from + count; ++i) {
        model.appendRecord(
            i + 1, QStringLiteral("2024-05-01 08:30:00"), QStringLiteral("餐饮"),
            i % 3 == 0 ? 12.5 : 0, i % 3 == 0 ? 0 : i, QStringLiteral("现金"),
            i % 2 == 0 ? QString() : QStringLiteral("小王"),
            i % 5 == 0 ? QStringLiteral("午饭,\"好吃\"\r\n第%1笔").arg(i) : QString());
    }
}

void fillModel(RecordListModel& model, int rows) {
    model.setColumnTitles({"id", "序号", "时间", "类别", "收入", "支出", "账户", "经手人", "备注"});
    model.setTimeMode(QStringLiteral("b"));
    appendRows(model, 0, rows);
}

QByteArray fileOf(const EncodedTable& table) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_EQ(TableExport::writeInto(table, buffer), TableExport::Result::Written);
    return bytes;
}

// Runs a reader to its end; changeAfterFirstSlice (when given) runs once, after the first
// slice. Returns the file of the table read, empty when the reader did not finish completely.
struct Reading {
    QByteArray file;
    int slices = 0;
    bool complete = false;
    bool finished = false;
};

Reading readInSlices(const QAbstractItemModel& model, int firstColumn, Format format,
                     const std::function<void()>& changeAfterFirstSlice = {}) {
    ensureCoreApp();
    Reading run;
    SnapshotReader reader(model, firstColumn, format);
    int lastRead = -1;
    QObject::connect(&reader, &SnapshotReader::progressed, [&](int read, int rows) {
        EXPECT_LE(read, rows);
        if (changeAfterFirstSlice) {
            if (run.slices == 0) {
                changeAfterFirstSlice();
            }
        } else if (read <= lastRead) {
            ADD_FAILURE() << "no progress: " << read;
        }
        lastRead = read;
        ++run.slices;
    });
    QObject::connect(&reader, &SnapshotReader::finished, [&](bool complete) {
        run.finished = true;
        run.complete = complete;
    });
    reader.start();
    // Nothing is read before the event loop runs.
    EXPECT_EQ(reader.rowsRead(), 0);
    while (!run.finished) {
        QCoreApplication::processEvents();
    }
    if (run.complete) {
        run.file = fileOf(reader.takeTable());
    }
    return run;
}

}  // namespace

// Read in slices, the list gives the same file as its snapshot taken at once, in both formats
// and for both first columns.
TEST(SnapshotReader, SlicesMakeTheSameFileAsOneSnapshot) {
    RecordListModel model;
    fillModel(model, kRows);
    for (const Format format : {Format::Csv, Format::Xls}) {
        for (const int first :
             {TableExport::kListFirstColumn, TableExport::kWholeListFirstColumn}) {
            SCOPED_TRACE(first);
            const Reading run = readInSlices(model, first, format);
            ASSERT_TRUE(run.complete);
            EXPECT_GE(run.slices, 3);
            EXPECT_EQ(run.file, fileOf(TableExport::snapshot(model, first, format)));
        }
    }
    // An empty list finishes too: the CSV file is empty, the XLS one holds the titles.
    RecordListModel empty;
    fillModel(empty, 0);
    for (const Format format : {Format::Csv, Format::Xls}) {
        const Reading run = readInSlices(empty, TableExport::kListFirstColumn, format);
        ASSERT_TRUE(run.complete);
        EXPECT_EQ(run.file, fileOf(TableExport::listSnapshot(empty, format)));
    }
}

// A list that changes while it is read (it should not: the window holds it) is read again from
// the start: the file is that of the list as it is at the end, never a mix of two states.
TEST(SnapshotReader, AChangedListIsReadAgain) {
    const struct {
        const char* name;
        std::function<void(RecordListModel&)> change;
    } cases[] = {
        {"rows appended", [](RecordListModel& m) { appendRows(m, m.rowCount(), 10); }},
        {"a row removed", [](RecordListModel& m) { m.removeRowAt(3); }},
        {"a text rewritten",
         [](RecordListModel& m) {
             m.setRowTexts(2, {"2024-06-01 09:00:00", "交通", "0", "7", "现金", "小李", "新"});
         }},
        {"titles changed",
         [](RecordListModel& m) {
             m.setColumnTitles(
                 {"id", "序号", "时间", "类别", "收入 ↓", "支出", "账户", "经手人", "备注"});
         }},
        {"emptied", [](RecordListModel& m) { m.clear(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordListModel model;
        fillModel(model, kRows);
        const QByteArray before = fileOf(TableExport::listSnapshot(model, Format::Csv));
        const Reading run = readInSlices(model, TableExport::kListFirstColumn, Format::Csv,
                                         [&] { c.change(model); });
        ASSERT_TRUE(run.complete);
        const QByteArray after = fileOf(TableExport::listSnapshot(model, Format::Csv));
        EXPECT_NE(after, before);
        EXPECT_EQ(run.file, after);
    }
}

// A cancelled reader reads no more and reports nothing; a reader whose list is gone finishes
// incomplete.
TEST(SnapshotReader, CancelAndAListThatIsGone) {
    ensureCoreApp();
    RecordListModel model;
    fillModel(model, kRows);
    SnapshotReader reader(model, TableExport::kListFirstColumn, Format::Csv);
    int reports = 0;
    QObject::connect(&reader, &SnapshotReader::progressed, [&] {
        ++reports;
        reader.cancel();
    });
    QObject::connect(&reader, &SnapshotReader::finished, [&] { ++reports; });
    reader.start();
    while (reader.isReading()) {
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(reports, 1);
    EXPECT_LT(reader.rowsRead(), kRows);

    auto gone = std::make_unique<RecordListModel>();
    fillModel(*gone, kRows);
    SnapshotReader orphan(*gone, TableExport::kListFirstColumn, Format::Xls);
    std::optional<bool> complete;
    QObject::connect(&orphan, &SnapshotReader::finished, [&](bool done) { complete = done; });
    QObject::connect(&orphan, &SnapshotReader::progressed, [&] { gone.reset(); });
    orphan.start();
    while (!complete) {
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(*complete);
}
