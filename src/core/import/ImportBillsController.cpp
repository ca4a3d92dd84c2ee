/*
 * Runs the import window's slow work on the context's thread pool and brings the results back to
 * this object. What decides how a bill is read (path, date order, password, preferences) is stored
 * in members first; readPreview then copies it for the worker, and its result replaces the bill,
 * the category list and the model's rows together. Reads go through LatestRun, where a newer
 * request replaces an older one, while storing and undoing go through AsyncTask. All of them share
 * one busy count. An import, and an undo while a file is open, end with a new preview, because
 * both change which rows the ledger already holds.
 */
#include "core/import/ImportBillsController.h"

#include <QFileInfo>

#include <algorithm>

#include "core/common/AsyncTask.h"
#include "core/import/BillMapper.h"
#include "core/import/ImportPreviewModel.h"
#include "core/records/ChoiceListFiles.h"
#include "core/startup/AppContext.h"

namespace {

// What the worker hands over in one value, so that the bill, its rows and the list they were
// mapped with always belong to the same read.
struct Preview {
    BillReadResult bill;
    ImportCandidates candidates;
    QStringList ledgerCategories;  // the ledger's 收支类别 list as the rows were mapped with it
};

// Reads the bill, maps its rows and marks those already imported.
Preview makePreview(AppContext& context, const QString& path,
                    const BillFileReader::Options& options, BillMapper::Settings settings) {
    Preview preview;
    // Read from the file for each preview, so names added to the list since the last one take part
    // in the mapping.
    settings.ledgerCategories = ChoiceListFiles::listItems(
        ChoiceListFiles::readListText(context.dataDir(), ChoiceListFiles::kCategories).text);
    // The first account of the list is the default; value(0) gives an empty text when the list has
    // none.
    settings.defaultAccount =
        ChoiceListFiles::listItems(
            ChoiceListFiles::readListText(context.dataDir(), ChoiceListFiles::kAccounts).text)
            .value(0);
    preview.ledgerCategories = settings.ledgerCategories;
    preview.bill = BillFileReader::readFile(path, options);
    if (preview.bill.ok && !preview.bill.needsMapping) {
        // The rows move into the candidates; the bill keeps its description.
        BillReadResult rows;
        rows.source = preview.bill.source;
        rows.account = preview.bill.account;
        rows.holder = preview.bill.holder;
        // From here on the bill has no rows of its own. Whoever needs their number must count the
        // model's candidates, as billRowCount does.
        rows.rows = std::move(preview.bill.rows);
        preview.candidates = BillMapper::map(std::move(rows), settings);
        ImportLedger::markDuplicates(context.ledgerDb(), context.loggedInId(), preview.candidates);
    }
    return preview;
}

// The reader refuses what goes wrong while it reads; the mapping after it may still run out of
// memory on a bill just within the reader's bounds. That too ends as a refused file, never as an
// exception carried to the window thread by the worker's result.
Preview guardedPreview(AppContext& context, const QString& path,
                       const BillFileReader::Options& options,
                       const BillMapper::Settings& settings) {
    try {
        return makePreview(context, path, options, settings);
    } catch (...) {
        Preview refused;
        refused.bill.error = BillFileReader::errorTextOfCurrentException();
        return refused;
    }
}

}  // namespace

// The model is a child of the controller and is deleted with it. The context is kept by reference
// and handed to the workers as a pointer, so it must outlive both the controller and the work
// still running.
ImportBillsController::ImportBillsController(AppContext& context, QObject* parent)
    : QObject(parent),
      m_context(context),
      m_model(new ImportPreviewModel(this)),
      m_preferences(ImportPreferences::load(context.dataDir())) {}

void ImportBillsController::openFile(const QString& path) {
    m_path = path;
    // The order and the password were given for the file before; kept, they would be applied to
    // the new one.
    m_dateOrder.clear();
    m_archivePassword.clear();
    readPreview();
}

void ImportBillsController::chooseDateOrder(const QString& order) {
    m_dateOrder = order;
    readPreview();
}

bool ImportBillsController::setRules(const QList<ImportRule>& rules) {
    // The change is made on a copy and taken over only once it is saved, so a failed save leaves
    // the rules in use as they were. True means saved: the new preview arrives later.
    ImportPreferences updated = m_preferences;
    updated.rules = rules;
    if (!updated.save(m_context.dataDir())) {
        return false;
    }
    m_preferences = updated;
    if (!m_path.isEmpty()) {
        readPreview();
    }
    return true;
}

void ImportBillsController::openWithPassword(const QString& password) {
    m_archivePassword = password;
    readPreview();
}

void ImportBillsController::mapColumns(const ColumnMapping& mapping) {
    // The key comes from the header of the bill delivered last, so this must follow a preview that
    // has arrived.
    m_preferences.mappings.insert(ColumnMapping::headerKey(m_bill.headerNames), mapping);
    m_preferences.save(m_context.dataDir());
    readPreview();
}

QString ImportBillsController::fileName() const {
    return QFileInfo(m_path).fileName();
}

// Signals only when the count leaves or reaches 0. A preview (0 to 1) emits true, an import
// started meanwhile (1 to 2) and the first of them to end (2 to 1) emit nothing, the last (1 to 0)
// emits false.
void ImportBillsController::setBusy(int delta) {
    const bool was = m_busy > 0;
    m_busy += delta;
    if (was != (m_busy > 0)) {
        emit busyChanged(m_busy > 0);
    }
}

void ImportBillsController::readPreview() {
    BillFileReader::Options options;
    options.mappings = m_preferences.mappings;
    options.qifDateOrder = m_dateOrder;
    options.archivePassword = m_archivePassword;
    BillMapper::Settings settings;
    settings.rules = m_preferences.rules;
    settings.accounts = m_preferences.accounts;
    AppContext* context = &m_context;
    const QString path = m_path;
    // Busy once while reads run: only the newest read's result arrives, and it ends the busy time.
    if (!m_previewRead.isRunning()) {
        setBusy(1);
    }
    // The worker gets copies and the context pointer, not this: the members may change in the
    // window while it reads.
    m_previewRead.start(
        m_context.threadPool(), this,
        [context, path, options, settings](std::stop_token) {
            return guardedPreview(*context, path, options, settings);
        },
        [this](Preview preview) {
            // Comes before the new bill is in place, so a slot called directly by busyChanged
            // still sees the old one. The new state is there from previewReady or previewFailed
            // on.
            setBusy(-1);
            m_bill = std::move(preview.bill);
            m_ledgerCategories = std::move(preview.ledgerCategories);
            // Done for a refused file too: its candidates are empty, so no rows of the file before
            // stay in the preview.
            m_model->setCandidates(std::move(preview.candidates));
            if (!m_bill.ok) {
                emit previewFailed(m_bill.error);
                return;
            }
            emit previewReady();
        });
}

QString ImportBillsController::formatText() const {
    if (!m_bill.ok) {
        return QString();
    }
    const int read = billRowCount();
    // No rows are mapped yet at this point, so a count would read as 0.
    if (m_bill.needsMapping) {
        return m_bill.formatName + QStringLiteral("，请先设置各列的含义");
    }
    // A negative declaredCount means the bill states no count; the rows read are given instead,
    // and countDiffers stays false.
    const int stated = m_bill.declaredCount >= 0 ? m_bill.declaredCount : read;
    QString text = m_bill.formatName + QStringLiteral("，共 ") + QString::number(stated) +
                   QStringLiteral(" 笔");
    if (countDiffers()) {
        text += QStringLiteral("（读到 ") + QString::number(read) +
                QStringLiteral(" 笔，与账单所记不符）");
    }
    return text;
}

bool ImportBillsController::countDiffers() const {
    return m_bill.ok && !m_bill.needsMapping && m_bill.declaredCount >= 0 &&
           m_bill.declaredCount != billRowCount();
}

int ImportBillsController::billRowCount() const {
    const ImportCandidates& rows = m_model->candidates();
    // With nine bill rows and one fee made from a withdrawal, the model holds ten candidates and
    // this gives 9.
    return static_cast<int>(
        std::count_if(rows.cbegin(), rows.cend(), [](const auto& c) { return !c.derived; }));
}

bool ImportBillsController::rememberCategory(int row) {
    if (row < 0 || row >= m_model->rowCount()) {
        return false;
    }
    const ImportCandidate& candidate = m_model->candidate(row);
    const ImportRule rule = BillMapper::ruleFromRow(candidate);
    if (rule.keyword.isEmpty() || rule.category.isEmpty() ||
        rule.category == BillMapper::kUncategorised) {
        return false;
    }
    ImportPreferences updated = m_preferences;
    updated.addRule(rule);
    if (!updated.save(m_context.dataDir())) {
        return false;
    }
    m_preferences = updated;
    // The rows are changed in the model's own list, so rowsChanged has to follow with their
    // numbers.
    const QList<int> changed = BillMapper::applyRule(m_model->mutableCandidates(), rule);
    m_model->rowsChanged(changed);
    m_rememberedRule = rule;
    // The corrected row may be among the changed ones and is not counted: changed rows 2, 5 and 7
    // give 2 for row 5 and 3 for row 4.
    m_rememberedOtherRows = static_cast<int>(changed.size() - (changed.contains(row) ? 1 : 0));
    return true;
}

QStringList ImportBillsController::categoriesOutsideList() const {
    QStringList names;
    for (const ImportCandidate& c : m_model->candidates()) {
        // Compared with the list the preview was mapped with, plus the names addToCategoryList has
        // added since, so a name just added is not offered again.
        if (c.ticked && !c.category.isEmpty() && c.category != BillMapper::kUncategorised &&
            !m_ledgerCategories.contains(c.category) && !names.contains(c.category)) {
            names.append(c.category);
        }
    }
    return names;
}

bool ImportBillsController::addToCategoryList(const QStringList& names) {
    const QString dataDir = m_context.dataDir();
    // The file is read again rather than written from m_ledgerCategories, which would lose what
    // was changed in it since the preview.
    const ChoiceListFiles::ListText list =
        ChoiceListFiles::readListText(dataDir, ChoiceListFiles::kCategories);
    if (list.tooLarge) {
        return false;
    }
    QString text = list.text;
    for (const QString& name : names) {
        // The line break goes before a name, and not at the start of an empty list: A and B become
        // "A", CR LF, "B".
        if (!text.isEmpty()) {
            text += QStringLiteral("\r\n");
        }
        text += name;
    }
    if (!ChoiceListFiles::writeListText(dataDir, ChoiceListFiles::kCategories,
                                        ChoiceListFiles::cleanListText(text))) {
        return false;
    }
    m_ledgerCategories.append(names);
    return true;
}

void ImportBillsController::importTicked() {
    // Accounts the user chose by hand for a payment method are remembered for the next bills.
    bool accountsChanged = false;
    for (const ImportCandidate& c : m_model->candidates()) {
        const QString key = BillMapper::methodKey(c.bill.method);
        // Only a row that is imported, whose account was set by hand and which has both a payment
        // method and an account teaches anything.
        if (!c.ticked || !c.accountEdited || key.isEmpty() || c.account.isEmpty()) {
            continue;
        }
        m_preferences.accounts.insert(key, c.account);
        accountsChanged = true;
    }
    if (accountsChanged) {
        m_preferences.save(m_context.dataDir());
    }

    AppContext* context = &m_context;
    const QString name = fileName();
    const QString handler = m_handler;
    // The worker stores the rows as they are ticked now; later changes in the window do not reach
    // it.
    const ImportCandidates candidates = m_model->candidates();
    setBusy(1);
    AsyncTask::run(
        m_context.threadPool(), this,
        [context, name, handler, candidates] {
            return ImportLedger::storeAndLog(*context, name, handler, candidates);
        },
        [this](ImportLedger::ImportOutcome outcome) {
            setBusy(-1);
            // An import in which every ticked row was already stored also commits: imported then
            // carries 0 and the number skipped.
            if (outcome.committed) {
                emit imported(outcome.inserted, outcome.skipped);
            } else {
                emit importFailed();
            }
            readPreview();
        });
}

void ImportBillsController::readImports() {
    AppContext* context = &m_context;
    // Taken when the request is made, so the worker reads for the account logged in at that
    // moment.
    const int userId = m_context.loggedInId();
    // A request that replaces one still running keeps the one busy count.
    if (!m_importsRead.isRunning()) {
        setBusy(1);
    }
    m_importsRead.start(
        m_context.threadPool(), this,
        [context, userId](std::stop_token) {
            return ImportLedger::imports(context->ledgerDb(), userId);
        },
        [this](const QList<ImportLedger::ImportEntry>& entries) {
            setBusy(-1);
            emit importsRead(entries);
        });
}

void ImportBillsController::readUndoPlan(const ImportLedger::ImportEntry& entry) {
    AppContext* context = &m_context;
    const int userId = m_context.loggedInId();
    if (!m_planRead.isRunning()) {
        setBusy(1);
    }
    m_planRead.start(
        m_context.threadPool(), this,
        [context, userId, importId = entry.importId](std::stop_token) {
            return ImportLedger::undoPlan(context->ledgerDb(), userId, importId);
        },
        [this, entry](const ImportLedger::UndoPlan& plan) {
            // The entry travels with the plan, so the receiver knows which import the numbers
            // belong to.
            setBusy(-1);
            emit undoPlanRead(entry, plan);
        });
}

void ImportBillsController::undo(const ImportLedger::ImportEntry& entry,
                                 ImportLedger::ChangedRecords changed) {
    AppContext* context = &m_context;
    setBusy(1);
    AsyncTask::run(
        m_context.threadPool(), this,
        [context, entry, changed] { return ImportLedger::undoAndLog(*context, entry, changed); },
        [this](ImportLedger::UndoOutcome outcome) {
            setBusy(-1);
            emit undone(outcome.committed, outcome.removed, outcome.kept);
            // Imports can be undone with no bill open. With one open, rows whose records were
            // removed no longer count as imported.
            if (!m_path.isEmpty()) {
                readPreview();
            }
        });
}
