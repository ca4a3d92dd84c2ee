#pragma once

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "core/recordlist/DateRanges.h"
#include "core/recordlist/FilterStatus.h"
#include "core/recordlist/RecordFilter.h"
#include "core/recordlist/SortState.h"

class AppContext;
class RecordListModel;
class RecordLoader;
struct LoadResult;

// The record list of the main window without its widgets: the filter and the sort that choose
// the records, the loads on a worker, the after-load step (row colours), the deletion on the
// context's thread pool, the record handed to the edit window, and the two status texts. The
// window forwards the user's actions here and shows what the signals report.
//
// One piece of work changes the list at a time: a load started while another runs supersedes
// it; a load asked for during a deletion runs when the deletion has ended; a deletion does not
// start while a load runs. Commands are disabled (commandsEnabledChanged(false)) while a load
// or a deletion works.
class RecordListController : public QObject {
    Q_OBJECT
public:
    explicit RecordListController(AppContext& context, QObject* parent = nullptr);
    // Stops a running load, and waits for a running deletion so that its transaction ends whole
    // before the window (and then the databases) go.
    ~RecordListController() override;

    RecordListModel& model() { return *m_model; }
    const RecordListModel& model() const { return *m_model; }
    const RecordFilter& filter() const { return m_filter; }
    const SortState& sort() const { return m_sort; }

    // Status part 0 (what the list shows, or the deletion) and part 1 (totals and messages).
    const FilterStatus& filterStatus() const { return m_filterStatus; }
    const QString& message() const { return m_message; }

    bool isLoading() const { return m_loading; }
    bool isDeleting() const { return m_deleting; }
    // No load, no deletion and no after-load step waiting to run.
    bool isIdle() const;

    // The window's opening: restores set.ini from the account's snapshot when it is missing,
    // reads the settings into the context, applies the time display mode, loads the range
    // named by 加载方式 and writes the login's operation-log entry.
    void start();
    AppContext& context() const { return m_context; }

    // Commands that choose the records; each one that changes the filter starts a load.
    void showRange(QuickRange range);
    void loadInitialRange();   // the range named by 加载方式
    void reloadAfterAdding();  // the range named by 加载方式2
    void searchByKeyword(const QString& field, const QString& containsText, const QString& keyword);
    void searchByDate(const QString& joinText, const QDateTime& from, const QDateTime& to);
    // The records a chart's slice or bar stands for: those whose field ("收支类别" or
    // "收支账户") is exactly the name (the empty name: records without one), 并且 within the
    // range; an empty field label asks for the range alone. It stays the list's filter as the
    // user's own searches do: a date search 并且/或者 refines it, any other search leaves it.
    void searchRecordsOf(const QString& fieldLabel, const QString& name, const QDateTime& from,
                         const QDateTime& to);
    // A click on a column header. When the list holds the finished result of its filter, the
    // rows are sorted in memory in the order the query would give; otherwise (a load running,
    // a load that failed, a record edited or added since) the list is loaded in the new order.
    void setSortColumn(int column);
    // "不包含" in the contains box: the keyword condition of the loads from now on is negated.
    void setKeywordNegated(bool negated) { m_negated = negated; }

    // Loads the list from the filter and the sort state on a worker.
    void load();

    // The display settings in memory changed: the time display mode applies at once, and the
    // after-load step runs again in 100 ms so the row colours follow the highlighting settings
    // (a running load does that when it ends).
    void applyDisplaySettings();

    // The "统计单笔结余" column. Returns false when it already was as asked.
    bool setBalanceShown(bool shown);

    // The edit window's record: chooses the record of a row (false when the row has none), then
    // editRecordId() and editRecordTexts() hold its id and the texts of columns 2 to 8.
    bool chooseRecordToEdit(int row);
    const QString& editRecordId() const { return m_editRecordId; }
    const QStringList& editRecordTexts() const { return m_editRecordTexts; }
    // The edit window stored the chosen record: its row shows the new texts at once; totals,
    // running numbers and colours wait for the next load.
    void recordEdited(const QStringList& texts);

    // "统计已选" for the rows selected in the list.
    void showSelectionTotals(const QList<int>& rows);

    // A deletion in steps, so the window can ask the user in between: beginDeletion() holds
    // the list (false while a load or another deletion runs: nothing starts); then either
    // cancelDeletion(), or deleteRows() to delete the records of those rows on the thread pool,
    // all or none. deleteRows() begins the deletion itself when it was not begun.
    bool beginDeletion();
    void cancelDeletion();
    bool deleteRows(const QList<int>& rows);

signals:
    void filterStatusChanged(const QString& text, int width);
    void messageChanged(const QString& text);
    void commandsEnabledChanged(bool enabled);
    // A load has ended; statusText is the status part 1 it left: the totals, or the message
    // that the ledger could not be read.
    void loaded(const QString& statusText);
    // The after-load step has given the rows their colours.
    void finished();
    // A deletion has ended: deleted, failed (nothing deleted) or cancelled.
    void deletionEnded(bool deleted);

private:
    void setFilterStatus(const FilterStatus& status);
    void setMessage(const QString& text);
    void onLoadFinished(const LoadResult& result);
    void finishLoad();
    void endDeletion(bool deleted);

    AppContext& m_context;
    RecordListModel* m_model = nullptr;
    RecordLoader* m_loader = nullptr;
    RecordFilter m_filter;
    SortState m_sort;
    bool m_negated = false;
    FilterStatus m_filterStatus;
    QString m_message;

    bool m_loading = false;
    bool m_deleting = false;
    bool m_loadWaiting = false;  // a load asked for while a deletion ran
    bool m_listCurrent = false;  // the list holds every record of its filter as stored
    QString m_statusBeforeDeletion;
    QFuture<bool> m_deletion;
    QTimer m_finishTimer;  // the after-load step

    qint64 m_editId = 0;
    QString m_editRecordId;
    QStringList m_editRecordTexts;
};
