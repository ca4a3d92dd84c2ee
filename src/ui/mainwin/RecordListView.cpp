/*
 * Shows the controller's record model as a table of whole rows and turns keys and double clicks
 * into requests. The view changes no records itself: eventFilter() emits signals, and header
 * clicks go straight to the controller. The remark column takes up the width left by the others,
 * so it is recomputed on each resize and whenever the balance column comes or goes.
 */
#include "ui/mainwin/RecordListView.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <set>

#include "core/recordlist/RecordListController.h"
#include "core/recordlist/RecordListModel.h"
#include "ui/mainwin/RowStyleDelegate.h"

namespace {

// Widths of list columns 0..8 and of the "结余" column.
constexpr int kColumnWidths[] = {0, 60, 150, 150, 100, 100, 150, 125, 150};
constexpr int kBalanceWidth = 60;
// The remark column takes the list's width minus the other columns and the scroll bar.
constexpr int kRemarkMargin = 866;
// Larger than kRemarkMargin by exactly kBalanceWidth (866 + 60 = 926); change the three together.
constexpr int kRemarkMarginWithBalance = 926;

}  // namespace

RecordListView::RecordListView(RecordListController& controller, QWidget* parent)
    : QTableView(parent), m_controller(controller) {
    setObjectName(QStringLiteral("recordList"));
    setModel(&controller.model());
    setItemDelegate(new RowStyleDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setWordWrap(false);
    setShowGrid(true);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(22);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* header = horizontalHeader();
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    // Allows zero-width sections, which the remark column needs when the list is narrower than its
    // margin.
    header->setMinimumSectionSize(0);
    for (int column = 0; column < 9; ++column) {
        setColumnWidth(column, kColumnWidths[column]);
    }
    setColumnHidden(RecordListModel::IdColumn, true);
    // The view's own sorting is off, so a click on a header only tells the controller which column
    // was chosen.
    connect(header, &QHeaderView::sectionClicked, &controller,
            &RecordListController::setSortColumn);

    setContextMenuPolicy(Qt::CustomContextMenu);
    installEventFilter(this);
    // Mouse events arrive at the viewport, key presses at the view itself, so the filter has to
    // sit on both.
    viewport()->installEventFilter(this);
}

// Returns row numbers in ascending order without duplicates: the set merges ranges that share
// rows, so ranges 2 to 4 and 4 to 5 give 2, 3, 4, 5.
QList<int> RecordListView::selectedRows() const {
    std::set<int> rows;
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            rows.insert(row);
        }
    }
    return QList<int>(rows.begin(), rows.end());
}

// Call this after the model has switched the column: the indexes built here and the margin chosen
// by sizeRemarkColumn() both depend on the model's new state.
void RecordListView::balanceColumnChanged(bool shown) {
    if (shown) {
        setColumnWidth(RecordListModel::BalanceColumn, kBalanceWidth);
        // A row selection covers the columns it was made over; the new column joins the
        // selected rows so their highlight goes across it too.
        QItemSelectionModel* selection = selectionModel();
        const QModelIndex current = selection->currentIndex();
        QItemSelection rows;
        for (const int row : selectedRows()) {
            rows.select(model()->index(row, 0),
                        model()->index(row, RecordListModel::BalanceColumn));
        }
        selection->select(rows, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // NoUpdate puts the current cell back without touching the selection just extended.
        selection->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    }
    sizeRemarkColumn();
}

void RecordListView::sizeRemarkColumn() {
    const int margin =
        m_controller.model().balanceColumnShown() ? kRemarkMarginWithBalance : kRemarkMargin;
    // At a width of 1000 the column gets 134 pixels, or 74 with the balance column shown; at 800
    // the difference is negative and is held at 0.
    setColumnWidth(RecordListModel::RemarkColumn, std::max(0, width() - margin));
}

bool RecordListView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == this && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::SelectAll)) {
            selectAll();
            setFocus();
            return true;
        }
        if (key->key() == Qt::Key_Delete) {
            emit deleteRequested();
            return true;
        }
    }
    // Resizing is only observed: the event still goes on to the base class.
    if (watched == this && event->type() == QEvent::Resize) {
        sizeRemarkColumn();
    }
    if (watched == viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            if (!indexAt(mouse->position().toPoint()).isValid()) {
                // Empty list space: there is no current record.
                setCurrentIndex(QModelIndex());
                emit addRequested();
            } else {
                // The press that began the double click has already made this row current, and the
                // receiver can read it from currentIndex().
                emit editRequested();
            }
            return true;
        }
    }
    return QTableView::eventFilter(watched, event);
}
