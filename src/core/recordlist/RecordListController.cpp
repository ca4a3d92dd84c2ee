#include "core/recordlist/RecordListController.h"

#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include "core/oplog/OperationLog.h"
#include "core/recordlist/KeywordSearch.h"
#include "core/recordlist/ListStatusTexts.h"
#include "core/recordlist/RecordDeletion.h"
#include "core/recordlist/RecordListModel.h"
#include "core/recordlist/RecordLoader.h"
#include "core/recordlist/RecordQuery.h"
#include "core/recordlist/RowHighlighting.h"
#include "core/startup/AppContext.h"

RecordListController::RecordListController(AppContext& context, QObject* parent)
    : QObject(parent),
      m_context(context),
      m_filterStatus(ListStatusTexts::welcomeStatus()),
      m_message(ListStatusTexts::welcomeMessage()) {
    m_model = new RecordListModel(this);
    m_model->setColumnTitles(RecordQuery::columnTitles(m_sort));
    m_loader = new RecordLoader(m_context.ledgerDb(), *m_model, &m_context.threadPool(), this);
    connect(m_loader, &RecordLoader::finished, this, &RecordListController::onLoadFinished);
    m_finishTimer.setSingleShot(true);
    connect(&m_finishTimer, &QTimer::timeout, this, &RecordListController::finishLoad);
}

RecordListController::~RecordListController() {
    m_finishTimer.stop();
    m_deletion.waitForFinished();
    // The loader stops its worker and waits for it before the model goes.
    delete m_loader;
    m_loader = nullptr;
}

bool RecordListController::isIdle() const {
    return !m_loading && !m_deleting && !m_finishTimer.isActive();
}

void RecordListController::start() {
    m_context.settingsStore().restoreSettingsIfMissing(m_context.ledgerDb(),
                                                       m_context.loggedInId());
    m_context.settings() = LedgerSettings::read(m_context.settingsStore());
    m_model->setTimeMode(m_context.settings().timeMode);
    loadInitialRange();
    writeLogEntry(m_context, QStringLiteral("登录账本"));
}

// ---------------------------------------------------------------------------------------------
// Choosing the records

void RecordListController::showRange(QuickRange range) {
    setFilterStatus(DateRanges::applyRange(range, m_context.now(), m_filter));
    load();
}

void RecordListController::loadInitialRange() {
    if (const std::optional<QuickRange> range =
            DateRanges::rangeForLoadMode(m_context.settings().loadMode)) {
        showRange(*range);
    }
}

void RecordListController::reloadAfterAdding() {
    if (const std::optional<QuickRange> range =
            DateRanges::rangeForReloadMode(m_context.settings().loadModeAfterAdding)) {
        showRange(*range);
    } else {
        // The new records may belong to the list's filter: a sort asks the ledger again.
        m_listCurrent = false;
    }
}

void RecordListController::searchByKeyword(const QString& field, const QString& containsText,
                                           const QString& keyword) {
    const std::optional<FilterStatus> status =
        KeywordSearch::apply(m_filter, field, containsText, keyword);
    if (!status) {
        return;
    }
    setFilterStatus(*status);
    load();
}

void RecordListController::searchByDate(const QString& joinText, const QDateTime& from,
                                        const QDateTime& to) {
    setFilterStatus(DateRanges::searchByDate(m_filter, joinText, from, to, m_filterStatus.text));
    load();
}

void RecordListController::searchRecordsOf(const QString& fieldLabel, const QString& name,
                                           const QDateTime& from, const QDateTime& to) {
    m_negated = false;
    const QString field = RecordQuery::fieldForLabel(fieldLabel);
    if (field.isEmpty()) {
        // The range alone: no keyword condition joins it.
        KeywordSearch::apply(m_filter, QString(), QString(), QString());
        searchByDate(QStringLiteral("并且"), from, to);
        return;
    }
    m_filter.mode = fieldLabel;
    m_filter.keyword = name;
    m_filter.keywordExact = true;
    m_filter.keywordActive = true;
    m_filter.savedKeyword = SavedKeyword{field, false, name, true, true};
    const QString keywordText =
        QStringLiteral("根据") + fieldLabel +
        (name.isEmpty() ? QStringLiteral("为空") : QStringLiteral("等于：") + name) +
        QStringLiteral(" 的筛选");
    setFilterStatus(
        DateRanges::searchByDate(m_filter, QStringLiteral("并且"), from, to, keywordText));
    load();
}

void RecordListController::setSortColumn(int column) {
    if (!m_sort.setSortColumn(column)) {
        return;
    }
    if (m_loading || m_deleting || !m_listCurrent) {
        // The list is not the whole result of its filter: the ledger is asked in the new order.
        load();
        return;
    }
    // The list holds every record of its filter: they are put in order where they are. The
    // totals and the filter's status stay; the running numbers and the colours are redone.
    m_model->setColumnTitles(RecordQuery::columnTitles(m_sort));
    m_model->sortRows(m_sort.column, m_sort.ascending);
    m_finishTimer.start(1);
}

// ---------------------------------------------------------------------------------------------
// Loading

void RecordListController::load() {
    if (m_deleting) {
        // A deletion is removing rows from the list: load when it has ended.
        m_loadWaiting = true;
        return;
    }
    m_finishTimer.stop();
    emit commandsEnabledChanged(false);
    const BuiltQuery query =
        RecordQuery::prepareLoad(m_filter, m_sort, m_negated, m_context.loggedInId());
    m_loading = true;
    m_listCurrent = false;
    setMessage(ListStatusTexts::loadingText());
    // A running load is superseded: none of its rows reach the list any more.
    m_loader->start(query);
}

void RecordListController::onLoadFinished(const LoadResult& result) {
    m_loading = false;
    // A query that failed on the way left only some of the records.
    m_listCurrent = result.ok;
    setMessage(ListStatusTexts::loadedText());
    // A query that failed (a ledger busy in another program, or damaged) read no rows or only
    // some: its totals would be wrong, so the status bar says that the load failed.
    setMessage(result.ok
                   ? ListStatusTexts::totalsText(result.income, result.expense, m_filter.dayCount)
                   : ListStatusTexts::loadFailedText());
    emit commandsEnabledChanged(true);
    m_finishTimer.start(1);
    emit loaded(m_message);
}

void RecordListController::finishLoad() {
    m_finishTimer.stop();
    if (m_model->rowStyleCount() == 0) {
        m_model->addRowStyle(RowStyle{0, 0xFFFFFF});
    }
    m_model->setAllRowStyles(1);
    const LedgerSettings& settings = m_context.settings();
    if (settings.colourMode > 0) {
        const int highlight =
            m_model->addRowStyle(RowStyle{settings.foreColor, settings.backColor});
        m_model->setRowStyles(RowHighlighting::rowsToHighlight(settings.colourMode, *m_model),
                              highlight);
    }
    emit finished();
}

void RecordListController::applyDisplaySettings() {
    m_model->setTimeMode(m_context.settings().timeMode);
    if (!m_loading) {
        m_finishTimer.start(100);
    }
}

bool RecordListController::setBalanceShown(bool shown) {
    if (shown == m_model->balanceColumnShown()) {
        return false;
    }
    m_model->setBalanceColumnShown(shown);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Editing and totals of a selection

bool RecordListController::chooseRecordToEdit(int row) {
    if (row < 0 || row >= m_model->rowCount()) {
        return false;
    }
    const qint64 id = m_model->recordId(row);
    if (id <= 0) {
        return false;
    }
    m_editId = id;
    m_editRecordId = QString::number(id);
    m_editRecordTexts = m_model->rowTexts(row);
    return true;
}

void RecordListController::recordEdited(const QStringList& texts) {
    const int row = m_model->rowForId(m_editId);
    if (row >= 0) {
        m_model->setRowTexts(row, texts);
    }
    // The edited record may no longer belong to the filter, or belong elsewhere in the order.
    m_listCurrent = false;
    setMessage(ListStatusTexts::editSucceededText());
}

void RecordListController::showSelectionTotals(const QList<int>& rows) {
    setMessage(ListStatusTexts::selectionTotalsText(*m_model, rows));
}

// ---------------------------------------------------------------------------------------------
// Deleting

bool RecordListController::beginDeletion() {
    if (m_deleting || m_loading) {
        // The list is being filled or changed by another worker.
        return false;
    }
    m_deleting = true;
    emit commandsEnabledChanged(false);
    return true;
}

void RecordListController::cancelDeletion() {
    if (m_deleting) {
        endDeletion(false);
    }
}

bool RecordListController::deleteRows(const QList<int>& rows) {
    if (!m_deleting && !beginDeletion()) {
        return false;
    }
    const int count = static_cast<int>(rows.size());
    if (count == 0) {
        endDeletion(false);
        return false;
    }
    m_statusBeforeDeletion = m_filterStatus.text;
    setFilterStatus({ListStatusTexts::deletingText(), m_filterStatus.width});
    QElapsedTimer clock;
    clock.start();
    QList<qint64> ids;
    ids.reserve(count);
    for (int row : rows) {
        ids.append(m_model->recordId(row));
    }

    AppContext* context = &m_context;
    const int userId = m_context.loggedInId();
    // The worker is kept so that the destructor waits for it: the transaction then ends whole
    // (committed or rolled back) before the databases close.
    m_deletion = QtConcurrent::run(&m_context.threadPool(), [context, userId, ids, count] {
        const bool deleted = RecordDeletion::deleteRecords(context->ledgerDb(), userId, ids);
        if (deleted) {
            writeLogEntry(*context, QStringLiteral("删除记录"), RecordDeletion::logDetails(count));
        }
        return deleted;
    });
    auto* watcher = new QFutureWatcher<bool>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, ids, count, clock] {
        watcher->deleteLater();
        const bool deleted = watcher->result();
        if (deleted) {
            // The rows go from the list without a reload: running numbers keep their gaps.
            m_model->removeRowsById(ids);
            setFilterStatus(
                {ListStatusTexts::deletedText(count, clock.elapsed()), m_filterStatus.width});
            setMessage(ListStatusTexts::deleteSucceededText());
        } else {
            // Nothing was deleted (the transaction was rolled back): the rows stay.
            setFilterStatus({m_statusBeforeDeletion, m_filterStatus.width});
            setMessage(ListStatusTexts::deleteFailedText());
        }
        endDeletion(deleted);
    });
    watcher->setFuture(m_deletion);
    return true;
}

void RecordListController::endDeletion(bool deleted) {
    m_deleting = false;
    emit commandsEnabledChanged(true);
    emit deletionEnded(deleted);
    if (m_loadWaiting) {
        m_loadWaiting = false;
        load();
    }
}

// ---------------------------------------------------------------------------------------------
// Status texts

void RecordListController::setFilterStatus(const FilterStatus& status) {
    m_filterStatus = status;
    emit filterStatusChanged(status.text, status.width);
}

void RecordListController::setMessage(const QString& text) {
    m_message = text;
    emit messageChanged(text);
}
