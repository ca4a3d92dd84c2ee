#include <QAction>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QToolBar>
#include <QtTest>

#include <memory>

#include "GateAnswer.h"
#include "LoggedInLedger.h"
#include "core/export/SnapshotReader.h"
#include "core/export/TableExport.h"
#include "core/export/XlsWriter.h"
#include "core/recordlist/RecordListController.h"
#include "core/recordlist/RecordListModel.h"
#include "core/text/Gb18030.h"
#include "support/FileBytes.h"
#include "ui/accounts/LedgerUnlockWindow.h"
#include "ui/export/ChartTableExporter.h"
#include "ui/export/ExportJob.h"
#include "ui/export/ListExporter.h"
#include "ui/mainwin/MainWindow.h"

namespace {

using TableExport::Result;

// Reads two bytes with the low one first: 04 02 gives 0x0204. The casts to quint8 matter because a
// plain char may be negative and would fill the upper bits. Both bytes must lie inside the array.
quint16 at16(const QByteArray& bytes, qsizetype at) {
    return static_cast<quint16>(static_cast<quint8>(bytes.at(at)) |
                                (static_cast<quint8>(bytes.at(at + 1)) << 8));
}

// The cells of an exported XLS file as rows of texts, read back record by record.
QList<QStringList> xlsSheet(const QByteArray& bytes) {
    QList<QStringList> rows;
    qsizetype at = 0;
    // Each record has a 4-byte header, type then length, followed by its data. The loop ends when
    // no full header is left.
    while (at + 4 <= bytes.size()) {
        const quint16 type = at16(bytes, at);
        const quint16 length = at16(bytes, at + 2);
        const QByteArray data = bytes.mid(at + 4, length);
        // Both types start with the row and the column. Only 0x0204 brings a text; a 0x0201 cell
        // still widens the grid and stays empty, so that rows compare equal to the shown ones,
        // empty texts included.
        if (type == 0x0204 || type == 0x0201) {
            const int row = at16(data, 0);
            const int column = at16(data, 2);
            // The grid grows as cells arrive, so they may come in any order, and cells that are
            // skipped become empty texts.
            while (rows.size() <= row) {
                rows.append(QStringList());
            }
            while (rows[row].size() <= column) {
                rows[row].append(QString());
            }
            if (type == 0x0204) {
                // The length at offset 6 counts encoded bytes, so the text is cut out before
                // decoding. 餐饮, for instance, takes four bytes.
                rows[row][column] = fromGb18030(data.mid(8, at16(data, 6)));
            }
        }
        // Record types that are not read are stepped over by their length: one with 10 data bytes
        // at offset 0 puts the next header at 14.
        at += 4 + length;
    }
    return rows;
}

// What the list view shows: the titles and texts of columns 1..last.
QList<QStringList> shownTexts(const RecordListModel& model) {
    // Titles become row 0, so the record in model row r is found at r + 1. Column 0 holds the id
    // that the view hides.
    QList<QStringList> rows;
    QStringList titles;
    for (int column = 1; column < model.columnCount(); ++column) {
        titles << model.headerData(column, Qt::Horizontal).toString();
    }
    rows << titles;
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList cells;
        for (int column = 1; column < model.columnCount(); ++column) {
            cells << model.text(row, column);
        }
        rows << cells;
    }
    return rows;
}

// The program folder with the account "家庭" (password 123456) logged in and a few records.
struct ExportLedger : LoggedInLedger {
    // The test's own settings are written after m6, so a test can replace that value too. They
    // must be passed here, before openWindow(), for the window to start with them.
    explicit ExportLedger(const QList<QPair<QString, QString>>& settings = {}) {
        enableLog();
        // The account keeps a digest of its password, while gateGuardsTheExport types the plain
        // 123456.
        context.ledgerDb().execute(QStringLiteral("update admin_brov set pass = ? where id = 3"),
                                   {passwordDigest(QStringLiteral("123456"))});
        context.settingsStore().writeSetting(QStringLiteral("m6"), QStringLiteral("是"));
        for (const auto& [key, value] : settings) {
            context.settingsStore().writeSetting(key, value);
        }
    }

    // Writes straight to the database under account 3, the one logged in. A window that is already
    // open shows the record only after its next reload.
    void addRecord(const QString& time, double income, double expense, const QString& remark) {
        context.ledgerDb().execute(
            QStringLiteral("insert into main_brov (addtime, lb, q1, q2, fl, ljr, bs, userid) "
                           "values (?, '餐饮', ?, ?, '现金', '小王', ?, 3)"),
            {time, income, expense, remark});
    }

    // Returns once the first load is over, so tests start from a filled list. A load that does not
    // end gives only a warning, because QVERIFY leaves with a plain return and cannot be used in a
    // function that returns a value. The ledger must outlive the window.
    std::unique_ptr<MainWindow> openWindow() {
        auto window = std::make_unique<MainWindow>(context, prompter);
        window->show();
        if (!QTest::qWaitFor([&] { return window->controller().isIdle(); })) {
            qWarning("first load did not end");
        }
        return window;
    }

    // A path in the program folder.
    QString path(const QString& name) const { return dir.path() + u'/' + name; }
};

// A record list model filled directly, for the exports of long lists.
void fillModel(RecordListModel& model, int rows) {
    // The titles include the hidden id. Ids start at 1 while the income and the number in the
    // remark start at 0, so the third record has id 3, income 2 and remark 备注2.
    model.setColumnTitles({"id", "序号", "时间", "类别", "收入", "支出", "账户", "经手人", "备注"});
    for (int i = 0; i < rows; ++i) {
        model.appendRecord(i + 1, QStringLiteral("2024-05-01 08:30:00"), QStringLiteral("工资"), i,
                           0, QStringLiteral("银行卡"), QStringLiteral("小王"),
                           QStringLiteral("备注%1").arg(i));
    }
}

// Looks the action up by its object name; the result is null if no action carries it.
QAction* exportTool(const MainWindow& window) {
    return window.findChild<QAction*>(QStringLiteral("exportTool"));
}

}  // namespace

class ExportTest : public QObject {
    Q_OBJECT
private slots:
    // The real main list (time mode "b", sorted by 收入 so its title carries the arrow) saved
    // through the toolbar: the file holds exactly the view's texts, the hidden id left out.
    void mainListToFile_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("xls") << "账目.xls";
        QTest::newRow("csv") << "账目.csv";
    }

    void mainListToFile() {
        QFETCH(QString, name);
        ExportLedger ledger({{QStringLiteral("时间模式"), QStringLiteral("b")},
                             {QStringLiteral("加载方式"), QStringLiteral("a")}});
        ledger.addRecord(QStringLiteral("2024-05-01 08:00:00"), 50, 0, QStringLiteral("工资,五月"));
        ledger.addRecord(QStringLiteral("2024-05-03 08:00:00"), 12.5, 0,
                         QStringLiteral("\"红包\"\r\n两行"));
        ledger.addRecord(QStringLiteral("2024-05-02 08:00:00"), 0, 30, QString());
        auto window = ledger.openWindow();
        RecordListModel& model = window->controller().model();
        QSignalSpy loaded(&window->controller(), &RecordListController::finished);
        QHeaderView* header =
            window->findChild<QTableView*>(QStringLiteral("recordList"))->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(4) + 10, header->height() / 2));
        QVERIFY(loaded.wait(5000));
        QCOMPARE(model.headerData(4, Qt::Horizontal).toString(), QStringLiteral("收入 ↓"));
        QCOMPARE(model.text(0, 2), QStringLiteral("2024-05-01 星期三"));

        const QString path = ledger.path(name);
        ledger.prompter.queueSaveFile(path);
        QVERIFY(exportTool(*window)->isEnabled());
        exportTool(*window)->trigger();
        QTRY_COMPARE(ledger.prompter.shown.size(), 1);

        QCOMPARE(ledger.prompter.asked.size(), 1);
        QCOMPARE(ledger.prompter.asked[0].title, QStringLiteral("Orlwen记账本导出表格"));
        QCOMPARE(
            ledger.prompter.asked[0].filters,
            QStringList({QStringLiteral("XLS表格 (*.xls)"), QStringLiteral("CSV表格 (*.csv)")}));
        QCOMPARE(ledger.prompter.asked[0].start, QString());
        QCOMPARE(ledger.prompter.shown[0].title, QStringLiteral("Orlwen恭喜您："));
        QCOMPARE(ledger.prompter.shown[0].text, QStringLiteral("导出表格成功！"));
        QCOMPARE(ledger.logTexts().last(), QStringLiteral("导出表格|") + path);

        const QList<QStringList> shown = shownTexts(model);
        QCOMPARE(shown[0].at(3), QStringLiteral("收入 ↓"));
        const QByteArray bytes = readFileBytes(path);
        if (name.endsWith(QStringLiteral("xls"))) {
            QCOMPARE(xlsSheet(bytes), shown);
        } else {
            QStringList lines = fromGb18030(bytes).split(QStringLiteral("\r\n"));
            QCOMPARE(lines.takeLast(), QString());  // the last line ends in CR LF too
            QCOMPARE(lines.size(), shown.size());
            for (qsizetype i = 0; i < lines.size(); ++i) {
                QStringList cleaned;
                for (const QString& text : shown[i]) {
                    cleaned << (i == 0 ? text : TableExport::cleanCsvCell(text));
                }
                QCOMPARE(lines[i], cleaned.join(u','));
            }
            QVERIFY(lines.contains(
                QStringLiteral("1,2024-05-01 星期三,餐饮,50,0,现金,小王,工资，五月")));
        }

        // The dialog shows the path chosen last; a cancelled dialog saves and says nothing.
        ledger.prompter.queueSaveFile(QString());
        exportTool(*window)->trigger();
        QCOMPARE(ledger.prompter.asked.size(), 2);
        QCOMPARE(ledger.prompter.asked[1].start, path);
        QCOMPARE(ledger.prompter.shown.size(), 1);
        QCOMPARE(ledger.logTexts().filter(QStringLiteral("导出表格")).size(), 1);
    }

    // With m5 = "是" the export runs only after the ledger password.
    void gateGuardsTheExport() {
        ExportLedger ledger({{QStringLiteral("m5"), QStringLiteral("是")},
                             {QStringLiteral("加载方式"), QStringLiteral("a")}});
        ledger.addRecord(QStringLiteral("2024-05-01 08:00:00"), 1, 0, QString());
        auto window = ledger.openWindow();
        const QString path = ledger.path(QStringLiteral("gate.xls"));
        ledger.prompter.queueSaveFile(path);

        bool opened = false;
        answerGate(QStringLiteral("654321"), &opened);
        exportTool(*window)->trigger();
        QVERIFY(opened);
        QCOMPARE(ledger.context.pendingOperation,
                 protectedOperationCode(ProtectedOperation::Export));
        QVERIFY(!window->findChild<QTimer*>(QStringLiteral("pendingOperationTimer"))->isActive());
        QVERIFY(ledger.prompter.asked.isEmpty());

        answerGate(QStringLiteral("123456"), &opened);
        exportTool(*window)->trigger();
        QTRY_COMPARE(ledger.prompter.asked.size(), 1);
        QTRY_VERIFY(ledger.prompter.lastText() == QStringLiteral("导出表格成功！"));
        QCOMPARE(xlsSheet(readFileBytes(path)).size(), 2);
    }

    // While an export reads the record list the window holds it: the commands are disabled and a
    // reload asked for meanwhile (as the add window asks) runs when the export has ended, so the
    // file holds the list as it was when the export began.
    void exportHoldsTheRecordList() {
        ExportLedger ledger({{QStringLiteral("加载方式"), QStringLiteral("a")},
                             {QStringLiteral("加载方式2"), QStringLiteral("aa")}});
        const int rows = SnapshotReader::kSliceRows * 2;
        QVERIFY(ledger.context.ledgerDb().execute(
            QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n "
                           "where i < ?) insert into main_brov (addtime, lb, q1, q2, fl, ljr, bs, "
                           "userid) select '2024-05-01 08:00:00', '餐饮', i, 0, '现金', '小王', "
                           "'', 3 from n"),
            {rows}));
        auto window = ledger.openWindow();
        RecordListModel& model = window->controller().model();
        QCOMPARE(model.rowCount(), rows);
        const QString path = ledger.path(QStringLiteral("held.csv"));
        ledger.prompter.queueSaveFile(path);
        QSignalSpy loaded(&window->controller(), &RecordListController::loaded);

        exportTool(*window)->trigger();
        auto* exporter = window->findChild<ListExporter*>(QStringLiteral("recordListExporter"));
        QVERIFY(exporter != nullptr);
        QVERIFY(exporter->isBusy());
        auto* toolBar = window->findChild<QToolBar*>();
        QVERIFY(toolBar != nullptr);
        QVERIFY(!toolBar->isEnabled());
        ledger.addRecord(QStringLiteral("2024-05-02 08:00:00"), 1, 0, QStringLiteral("新的"));
        window->findChild<QTimer*>(QStringLiteral("reloadTimer"))->start(0);

        QTRY_VERIFY_WITH_TIMEOUT(!exporter->isBusy(), 30000);
        QCOMPARE(ledger.prompter.lastText(), QStringLiteral("导出表格成功！"));
        QCOMPARE(readFileBytes(path).count('\n'), rows + 1);
        QTRY_COMPARE(loaded.size(), 1);
        QTRY_VERIFY(window->controller().isIdle());
        QCOMPARE(model.rowCount(), rows + 1);
        QVERIFY(toolBar->isEnabled());
    }

    // A file that cannot be saved: the failure message, no log entry, never the success text.
    void failureIsSaid() {
        ExportLedger ledger;
        QWidget window;
        RecordListModel model;
        fillModel(model, 2);
        ListExporter exporter(ledger.context, ledger.prompter, model, QString(), &window);
        ledger.prompter.queueSaveFile(ledger.path(QStringLiteral("no/such/folder/a.xls")));
        QSignalSpy finished(&exporter, &ListExporter::finished);
        exporter.exportListToFile();
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished[0][0].value<Result>(), Result::Failed);
        QCOMPARE(ledger.prompter.shown.size(), 1);
        QCOMPARE(ledger.prompter.shown[0].title, QStringLiteral("Orlwen提醒您："));
        QCOMPARE(ledger.prompter.shown[0].text, QStringLiteral("导出表格失败，文件没有保存！"));
        QCOMPARE(ledger.logTexts().filter(QStringLiteral("导出表格")), QStringList());
    }

    // 65,536 data rows do not fit an XLS sheet: refused before writing, suggesting CSV; the
    // same list saves as CSV (a long list: on a worker behind the progress dialog), and the
    // loan list's prefix leads the log entry.
    void tooManyRowsForXlsSuggestCsv() {
        ExportLedger ledger;
        QWidget window;
        RecordListModel model;
        fillModel(model, TableExport::kMaxXlsDataRows + 1);
        ListExporter exporter(ledger.context, ledger.prompter, model,
                              QStringLiteral("导出借款表格："), &window);
        const QString xls = ledger.path(QStringLiteral("big.xls"));
        const QString csv = ledger.path(QStringLiteral("big.csv"));
        ledger.prompter.queueSaveFile(xls);
        ledger.prompter.queueSaveFile(csv);
        QSignalSpy finished(&exporter, &ListExporter::finished);

        exporter.exportListToFile();
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished[0][0].value<Result>(), Result::TooManyRows);
        QVERIFY(!QFile::exists(xls));
        QCOMPARE(ledger.prompter.lastText(),
                 QStringLiteral("要导出的记录超过65535行，XLS表格放不下，请导出为CSV表格！"));
        QVERIFY(ledger.prompter.lastText().contains(QStringLiteral("CSV")));

        exporter.exportListToFile();
        const QPointer<QProgressDialog> progress =
            window.findChild<QProgressDialog*>(QStringLiteral("exportProgress"));
        QVERIFY(progress != nullptr);
        QVERIFY(exporter.isBusy());
        // The percentage grows while the list is read.
        QTRY_VERIFY(finished.size() == 2 || progress->value() > 0);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 30000);
        QCOMPARE(finished[1][0].value<Result>(), Result::Written);
        const QList<QByteArray> lines = readFileBytes(csv).split('\n');
        QCOMPARE(lines.size(), TableExport::kMaxXlsDataRows + 1 + 1 + 1);
        QCOMPARE(ledger.logTexts().last(), QStringLiteral("导出表格|导出借款表格：") + csv);
        QCOMPARE(ledger.prompter.lastText(), QStringLiteral("导出表格成功！"));
    }

    // A long list is read in slices behind a progress dialog that shows the percentage done, and
    // written on a worker; the file is byte for byte what the list's texts make, written the
    // plain way: every cell set in an XlsWriter, or buildCsvText.
    void longListMatchesThePlainWriters_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("xls") << "long.xls";
        QTest::newRow("csv") << "long.csv";
    }

    void longListMatchesThePlainWriters() {
        QFETCH(QString, name);
        ExportLedger ledger;
        QWidget window;
        RecordListModel model;
        model.setColumnTitles(
            {"id", "序号", "时间", "类别", "收入 ↓", "支出", "账户", "经手人", "备注"});
        model.setTimeMode(QStringLiteral("b"));
        const int rows = SnapshotReader::kSliceRows * 3 + 5;
        for (int i = 0; i < rows; ++i) {
            model.appendRecord(
                i + 1, QStringLiteral("2024-05-%1 08:30:00").arg(1 + i % 28, 2, 10, QChar(u'0')),
                QStringLiteral("餐饮"), i % 3 == 0 ? i * 1.25 : 0, i % 3 == 0 ? 0 : 3.5,
                QStringLiteral("现金"), i % 2 == 0 ? QString() : QStringLiteral("小王"),
                i % 4 == 0 ? QStringLiteral("午饭,\"好吃\"\r\n第%1笔 😀").arg(i) : QString());
        }
        const QList<QStringList> shown = shownTexts(model);
        QByteArray expected;
        if (name.endsWith(QStringLiteral("xls"))) {
            XlsWriter writer;
            writer.setRowCount(static_cast<int>(shown.size()), false);
            writer.setColumnCount(static_cast<int>(shown[0].size()), false);
            for (int row = 0; row < shown.size(); ++row) {
                for (int column = 0; column < shown[row].size(); ++column) {
                    writer.setCell(row + 1, column + 1, shown[row][column]);
                }
            }
            expected = writer.bytes();
        } else {
            expected = toGb18030(TableExport::buildCsvText({shown[0], shown.mid(1)}));
        }

        ListExporter exporter(ledger.context, ledger.prompter, model, QString(), &window);
        const QString path = ledger.path(name);
        ledger.prompter.queueSaveFile(path);
        QSignalSpy finished(&exporter, &ListExporter::finished);
        exporter.exportListToFile();
        // Nothing is read before the event loop runs: the window thread is not held.
        auto* progress = window.findChild<QProgressDialog*>(QStringLiteral("exportProgress"));
        QVERIFY(progress != nullptr);
        QCOMPARE(progress->maximum(), ExportJob::kProgressSteps);
        auto* bar = progress->findChild<QProgressBar*>();
        QVERIFY(bar != nullptr);
        QVERIFY(bar->isTextVisible());
        QCOMPARE(bar->text(), QStringLiteral("0%"));
        QVERIFY(finished.wait(30000));
        QCOMPARE(finished[0][0].value<Result>(), Result::Written);
        QCOMPARE(readFileBytes(path), expected);
        QCOMPARE(ledger.prompter.lastText(), QStringLiteral("导出表格成功！"));
        QTRY_VERIFY(window.findChild<QProgressDialog*>() == nullptr);
    }

    // Cancel in the progress dialog while the list is read: an earlier file stays as it was, a
    // new one is never made, no temporary file is left, no log entry, no message.
    void cancelledProgressSavesNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("earlier");
        QTest::newRow("over an earlier xls") << "list.xls" << true;
        QTest::newRow("new csv") << "list.csv" << false;
    }

    void cancelledProgressSavesNothing() {
        QFETCH(QString, name);
        QFETCH(bool, earlier);
        ExportLedger ledger;
        QWidget window;
        RecordListModel model;
        fillModel(model, TableExport::kLongListRows * 4);
        ListExporter exporter(ledger.context, ledger.prompter, model, QString(), &window);
        QDir().mkpath(ledger.path(QStringLiteral("out")));
        const QString path = ledger.path(QStringLiteral("out/") + name);
        if (earlier) {
            QVERIFY(writeFileBytes(path, "earlier"));
        }
        ledger.prompter.queueSaveFile(path);
        QSignalSpy finished(&exporter, &ListExporter::finished);

        exporter.exportListToFile();
        auto* progress = window.findChild<QProgressDialog*>(QStringLiteral("exportProgress"));
        QVERIFY(progress != nullptr);
        QCOMPARE(progress->labelText(), QStringLiteral("正在导出表格…"));
        QVERIFY(progress->isVisible());
        auto* cancel = progress->findChild<QPushButton*>();
        QVERIFY(cancel != nullptr);
        QCOMPARE(cancel->text(), QStringLiteral("取消"));
        cancel->click();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished[0][0].value<Result>(), Result::Cancelled);
        QVERIFY(!exporter.isBusy());
        const QStringList left =
            QDir(ledger.path(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden);
        if (earlier) {
            QCOMPARE(readFileBytes(path), QByteArray("earlier"));
            QCOMPARE(left, QStringList{name});
        } else {
            QCOMPARE(left, QStringList());
        }
        QVERIFY(ledger.prompter.shown.isEmpty());
        QCOMPARE(ledger.logTexts().filter(QStringLiteral("导出表格")), QStringList());
        QTRY_VERIFY(window.findChild<QProgressDialog*>() == nullptr);
    }

    // The comparison table: the dialog starts in the XLS folder beside the program (made
    // first), every column is written as XLS whatever the extension, and the file is opened;
    // no log entry, no message. A cancelled dialog opens nothing, also after an earlier export.
    void chartTableOpensTheSavedFile() {
        ExportLedger ledger;
        QWidget window;
        RecordListModel model;
        fillModel(model, 3);
        const QStringList& opened = ledger.prompter.opened;
        ChartTableExporter exporter(ledger.context, ledger.prompter, model, &window);
        const QString xlsFolder = ledger.path(QStringLiteral("XLS"));
        const QString path = xlsFolder + QStringLiteral("/对比.csv");
        ledger.prompter.queueSaveFile(path);
        QSignalSpy finished(&exporter, &ChartTableExporter::finished);

        exporter.exportChartList();
        // The dialog was answered on the window thread; the file is written on a worker and
        // opened when the window hears back.
        QVERIFY(opened.isEmpty());
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(ledger.prompter.asked.size(), 1);
        QCOMPARE(ledger.prompter.asked[0].title, QStringLiteral("保存为XLS表格"));
        QCOMPARE(ledger.prompter.asked[0].filters, QStringList{QStringLiteral("XLS表格 (*.xls)")});
        QCOMPARE(ledger.prompter.asked[0].defaultSuffix, QStringLiteral("xls"));
        QCOMPARE(ledger.prompter.asked[0].start, xlsFolder);
        QVERIFY(QFileInfo(xlsFolder).isDir());
        QCOMPARE(opened, QStringList{path});
        const QList<QStringList> sheet = xlsSheet(readFileBytes(path));
        QCOMPARE(sheet.size(), 4);
        QCOMPARE(sheet[0].first(), QStringLiteral("id"));
        QCOMPARE(sheet[3].first(), QStringLiteral("3"));
        QVERIFY(ledger.prompter.shown.isEmpty());
        QCOMPARE(ledger.logTexts().filter(QStringLiteral("导出")), QStringList());

        ledger.prompter.queueSaveFile(QString());  // cancelled
        exporter.exportChartList();
        QCOMPARE(ledger.prompter.asked.size(), 2);
        QCOMPARE(ledger.prompter.asked[1].start, path);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(opened.size(), 1);
    }
};

QTEST_MAIN(ExportTest)
#include "ExportTest.moc"
