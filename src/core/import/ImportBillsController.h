#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include "core/common/LatestRun.h"
#include "core/import/BillFileReader.h"
#include "core/import/ImportLedger.h"
#include "core/import/ImportPreferences.h"

class AppContext;
class ImportPreviewModel;

// The import window's behaviour without widgets: reading a chosen bill into the preview on the
// context's workers (read, mapped with the remembered rules and accounts, duplicates marked), the
// format line, remembering a corrected category as a rule, storing the ticked rows in one
// transaction, and the list of imports with their undo. The newest preview request wins over an
// older one still running.
class ImportBillsController : public QObject {
    Q_OBJECT
public:
    ImportBillsController(AppContext& context, QObject* parent = nullptr);

    ImportPreviewModel& model() const { return *m_model; }

    // Reads the file on a worker; previewReady or previewFailed follows.
    void openFile(const QString& path);
    // Reads the current file again in the given QIF date order ("mdy" or "dmy").
    void chooseDateOrder(const QString& order);
    // Reads the current file again with this mapping of its columns, remembered by their names.
    void mapColumns(const ColumnMapping& mapping);

    bool isBusy() const { return m_busy > 0; }
    const QString& filePath() const { return m_path; }
    QString fileName() const;
    const BillReadResult& bill() const { return m_bill; }

    // "支付宝账单，共 9 笔", with "（读到 8 笔，与账单所记不符）" when the rows read differ from
    // the count the bill gives; "" before a bill is read.
    QString formatText() const;
    // True when the bill's own count and the rows read differ.
    bool countDiffers() const;

    // "记住这个分类": the row's category becomes a rule for its counterparty (saved at once) and is
    // given to the other rows still 需确认 that it matches. False when the row has no category to
    // remember or the rule could not be saved.
    bool rememberCategory(int row);
    // "分类规则": the remembered rules replaced by the user's list (saved at once); the open bill
    // is read again so its rows follow them. False when they could not be saved.
    bool setRules(const QList<ImportRule>& rules);

    // Reads the file again with the password of its ZIP archive (bill().passwordNeeded).
    void openWithPassword(const QString& password);
    // What the last rememberCategory remembered, and how many other rows of the preview it gave
    // the category to.
    const ImportRule& rememberedRule() const { return m_rememberedRule; }
    int rememberedRuleOtherRows() const { return m_rememberedOtherRows; }

    // The categories of the ticked rows that the ledger's 收支类别 list does not hold (未分类
    // left out), each once, in the rows' order.
    QStringList categoriesOutsideList() const;
    // Adds the names to the end of the 收支类别 list file; false when it could not be written.
    bool addToCategoryList(const QStringList& names);

    void setHandler(const QString& handler) { m_handler = handler; }
    const QString& handler() const { return m_handler; }

    // "导入选中的记录": stores the ticked rows on a worker; imported (with the rows skipped because
    // the ledger held them already) or importFailed follows, and then the preview is read again
    // (the stored rows now show 已导入). The payment methods whose account the user changed are
    // remembered for the next import.
    void importTicked();

    // Reads the imports of the logged-in account, newest first, on a worker; importsRead
    // follows. The newest request wins.
    void readImports();
    // Reads on a worker which of the import's records are still as stored and which changed
    // since; undoPlanRead follows. The newest request wins.
    void readUndoPlan(const ImportLedger::ImportEntry& entry);
    // Removes one import's records on a worker (those changed since only with Remove); undone
    // follows.
    void undo(const ImportLedger::ImportEntry& entry, ImportLedger::ChangedRecords changed);

    const ImportPreferences& preferences() const { return m_preferences; }

signals:
    void busyChanged(bool busy);
    void previewReady();
    void previewFailed(const QString& error);
    void imported(int count, int skipped);
    void importFailed();
    void undone(bool committed, int removed, int kept);
    void importsRead(const QList<ImportLedger::ImportEntry>& imports);
    void undoPlanRead(const ImportLedger::ImportEntry& entry, const ImportLedger::UndoPlan& plan);

private:
    // The preview's rows that are rows of the bill (a fee made from a row is not).
    int billRowCount() const;
    void readPreview();
    void setBusy(int delta);

    AppContext& m_context;
    ImportPreviewModel* m_model;
    ImportPreferences m_preferences;
    QStringList m_ledgerCategories;
    ImportRule m_rememberedRule;
    int m_rememberedOtherRows = 0;
    QString m_path;
    QString m_dateOrder;
    QString m_archivePassword;
    QString m_handler;
    BillReadResult m_bill;
    int m_busy = 0;
    LatestRun m_previewRead;
    LatestRun m_importsRead;
    LatestRun m_planRead;
};
