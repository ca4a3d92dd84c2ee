/*
 * Draws income against expense per period as a web chart above a table of the same figures.
 * drawComparison() turns the selectors into a request and has it drawn on the pool; showDrawing()
 * fills the table and starts two timers, after which fillTotals() adds the totals and fitAndLoad()
 * fits the page text to the chart area. Clicks on the chart or the table are read against the
 * request last shown, not against the selectors as they stand now. Resizing the window or
 * double-clicking the table moves the border between the two areas.
 */
#include "ui/charts/IncomeExpenseChartWindow.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "core/charts/ComparisonTableModel.h"
#include "core/charts/WindowPlace.h"
#include "core/oplog/OperationLog.h"
#include "core/records/ChoiceListFiles.h"
#include "core/startup/AppContext.h"
#include "ui/charts/ChartImageSaver.h"
#include "ui/charts/ChartView.h"
#include "ui/charts/WindowPlaceKeeper.h"
#include "ui/common/AppIcon.h"
#include "ui/common/BusyBar.h"
#include "ui/common/ChoiceComboFiller.h"
#include "ui/export/ChartTableExporter.h"

using ChartPages::Template;
using ComparisonAggregation::Period;

namespace {

// The window with its title bar fits a 1366 × 768 screen with a panel.
constexpr int kWindowWidth = 950;
constexpr int kWindowHeight = 660;
// The chart area is the window less 30 wide and less 325 high; the table fills the rest below
// it, less 42.
constexpr int kSideMargin = 15;
// A window of 950 × 660 gives a chart area of 920 × 335.
constexpr int kChartHeightMargin = 325;
// The table also starts kAreaGap below the chart, so 42 less 2 leaves 40 free under it.
constexpr int kTableBottomMargin = 42;
constexpr int kAreaGap = 2;
// A double-click on the table moves the border between chart and table by this much.
constexpr int kSplitStep = 100;
// Decides the direction of the step: a chart of 335 goes to 235, then 135, and from there back to
// 235, so further double-clicks swing between the last two.
constexpr int kTallChart = 200;
// In the daily view a window narrower than this gets a page wider than the chart area by
// kWideExtra, which scrolls sideways.
constexpr int kNarrowWindow = 1000;
// A daily view in a window 950 wide has a chart area of 920 and gets a page 1320 wide; at 1000 the
// page is as wide as its area, 970.
constexpr int kWideExtra = 400;
constexpr int kPageDelayMs = 10;
constexpr int kResizePageDelayMs = 1000;
constexpr int kTotalsDelayMs = 1;

QRadioButton* makeRadio(const QString& text, const char* name, QWidget* parent) {
    auto* radio = new QRadioButton(text, parent);
    radio->setObjectName(QString::fromLatin1(name));
    return radio;
}

}  // namespace

// The order of the steps matters: the table and the exporter need the model, the chart view needs
// the area made in buildControls(), and placeAreas() needs the controls, the chart area and the
// table.
IncomeExpenseChartWindow::IncomeExpenseChartWindow(AppContext& context, Prompter& prompter,
                                                   QWidget* parent)
    : QWidget(parent, Qt::Window), m_context(context), m_prompter(prompter) {
    setWindowTitle(kTitle);
    setWindowIcon(appIcon());
    m_model = new ComparisonTableModel(this);
    buildControls();
    buildTable();
    m_exporter = new ChartTableExporter(context, prompter, *m_model, this);
    m_exporter->setObjectName(QStringLiteral("chartTableExporter"));

    // One timer serves both new drawings and resizes. Each start() replaces the wait still
    // running, so a burst of size changes ends in a single page load.
    m_pageTimer.setSingleShot(true);
    connect(&m_pageTimer, &QTimer::timeout, this, &IncomeExpenseChartWindow::fitAndLoad);
    m_totalsTimer.setSingleShot(true);
    connect(&m_totalsTimer, &QTimer::timeout, this, &IncomeExpenseChartWindow::fillTotals);

    fillPeriodSelectors();

    m_chartView = new ChartView(this);
    m_chartView->create(m_chartArea);
    m_chartView->disableNewWindows();
    m_imageSaver = new ChartImageSaver(*m_chartView, prompter, m_context.threadPool(), this,
                                       QStringLiteral("收入、支出的图表.png"));
    connect(m_saveImageButton, &QPushButton::clicked, m_imageSaver, &ChartImageSaver::saveImage);
    connect(m_chartView, &ChartView::chartClicked, this,
            [this](const QString& series, const QString& name, int index) {
                // No drawing has been shown yet, so there is no request to read the click against.
                if (m_page.isEmpty()) {
                    return;
                }
                // The request and the stacked flag are those of the drawing on screen; a selector
                // changed since then does not alter which records a click asks for.
                if (const auto ask = ChartClicks::comparisonAsk(m_shownRequest, m_shownStacked,
                                                                {series, name, index})) {
                    emit recordsAsked(*ask);
                }
            });

    // "全部" at once; the categories follow from the list file, read on a worker.
    m_categoryBox->addItem(ComparisonAggregation::kAllCategories);
    m_categoryBox->setCurrentIndex(0);
    auto* filler = new ChoiceComboFiller(context, prompter, this);
    filler->fetchItems(ChoiceListFiles::kCategories, [this](const QStringList& items) {
        // The user may have picked an entry before the list arrived, so the choice is carried over
        // the refill. A text the new list does not hold leaves the first entry, "全部", selected.
        const QString chosen = m_categoryBox->currentText();
        m_categoryBox->clear();
        m_categoryBox->addItem(ComparisonAggregation::kAllCategories);
        m_categoryBox->addItems(items);
        m_categoryBox->setCurrentText(chosen);
    });

    resize(kWindowWidth, kWindowHeight);
    m_placeKeeper =
        new WindowPlaceKeeper(*this, m_context.settingsStore(), WindowPlace::kComparisonKey);
    m_placeKeeper->restore();
    // A hidden widget gets its resize event only when it is shown, so the height is worked out and
    // the areas are placed here for the time before that.
    m_chartHeight = height() - kChartHeightMargin;
    placeAreas();

    drawComparison();
    writeLogEntry(m_context, kLogName);
}

// Timers and the drawing are stopped first, so nothing calls back into a half-destroyed window.
// The web view goes next, while the profile its page runs in still exists and before the members
// read by the click handler are gone.
IncomeExpenseChartWindow::~IncomeExpenseChartWindow() {
    m_pageTimer.stop();
    m_totalsTimer.stop();
    m_cellClickTimer.stop();
    m_drawing.stop();
    if (m_chartView != nullptr) {
        m_chartView->destroy();
    }
}

void IncomeExpenseChartWindow::buildControls() {
    m_controls = new QWidget(this);

    auto* periodGroup = new QGroupBox(QStringLiteral("收支对比图表"), m_controls);
    m_dayRadio = makeRadio(QStringLiteral("每天收支"), "dayRadio", periodGroup);
    m_monthRadio = makeRadio(QStringLiteral("每月收支"), "monthRadio", periodGroup);
    m_quarterRadio = makeRadio(QStringLiteral("季度收支"), "quarterRadio", periodGroup);
    m_yearRadio = makeRadio(QStringLiteral("年度收支"), "yearRadio", periodGroup);
    // setChecked() does not emit clicked, so fillPeriodSelectors() does not run here, where its
    // boxes do not exist yet; the constructor calls it once they do.
    m_dayRadio->setChecked(true);
    auto* periodLayout = new QHBoxLayout(periodGroup);
    for (QRadioButton* radio : {m_dayRadio, m_monthRadio, m_quarterRadio, m_yearRadio}) {
        periodLayout->addWidget(radio);
        // A period click fills the selectors for it and draws nothing.
        connect(radio, &QRadioButton::clicked, this,
                &IncomeExpenseChartWindow::fillPeriodSelectors);
    }

    m_yearBox = new QComboBox(m_controls);
    m_yearBox->setObjectName(QStringLiteral("yearBox"));
    m_yearBox->setMinimumContentsLength(4);
    m_monthBox = new QComboBox(m_controls);
    m_monthBox->setObjectName(QStringLiteral("monthBox"));
    m_monthBox->setMinimumContentsLength(2);
    m_monthLabel = new QLabel(QStringLiteral("月"), m_controls);
    m_monthLabel->setObjectName(QStringLiteral("monthLabel"));
    m_categoryBox = new QComboBox(m_controls);
    m_categoryBox->setObjectName(QStringLiteral("categoryBox"));
    m_categoryBox->setMinimumContentsLength(8);
    m_categoryBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);

    auto* kindGroup = new QButtonGroup(this);
    m_fullBarRadio = makeRadio(QStringLiteral("完整柱形图"), "fullBarRadio", m_controls);
    m_simpleBarRadio = makeRadio(QStringLiteral("简单柱形图"), "simpleBarRadio", m_controls);
    m_lineRadio = makeRadio(QStringLiteral("曲线图"), "lineRadio", m_controls);
    m_stackRadio = makeRadio(QStringLiteral("类别收支堆叠图"), "stackRadio", m_controls);
    // The chart kinds have no click handler: a change takes effect with the next drawing, when
    // checkedKind() is read.
    for (QRadioButton* radio : {m_fullBarRadio, m_simpleBarRadio, m_lineRadio, m_stackRadio}) {
        kindGroup->addButton(radio);
    }
    m_simpleBarRadio->setChecked(true);

    auto* drawButton = new QPushButton(QStringLiteral("确定"), m_controls);
    drawButton->setObjectName(QStringLiteral("drawButton"));
    drawButton->setAutoDefault(false);
    connect(drawButton, &QPushButton::clicked, this, &IncomeExpenseChartWindow::drawComparison);

    // Shown while a drawing of a large ledger takes more than a moment.
    m_busy = new BusyBar(m_controls);
    m_busy->setObjectName(QStringLiteral("drawingBusy"));

    auto* selectors = new QHBoxLayout;
    selectors->addWidget(new QLabel(QStringLiteral("查看："), m_controls));
    selectors->addWidget(m_yearBox);
    selectors->addWidget(new QLabel(QStringLiteral("年"), m_controls));
    selectors->addWidget(m_monthBox);
    selectors->addWidget(m_monthLabel);
    selectors->addSpacing(12);
    selectors->addWidget(new QLabel(QStringLiteral("类别："), m_controls));
    selectors->addWidget(m_categoryBox);
    selectors->addStretch(1);

    auto* kinds = new QHBoxLayout;
    for (QRadioButton* radio : {m_fullBarRadio, m_simpleBarRadio, m_lineRadio, m_stackRadio}) {
        kinds->addWidget(radio);
    }
    kinds->addSpacing(12);
    kinds->addWidget(drawButton);
    m_saveImageButton = new QPushButton(ChartImageSaver::kCommandText, m_controls);
    m_saveImageButton->setObjectName(QStringLiteral("saveImageButton"));
    m_saveImageButton->setAutoDefault(false);
    kinds->addWidget(m_saveImageButton);
    kinds->addWidget(m_busy);
    kinds->addStretch(1);

    auto* right = new QVBoxLayout;
    right->addLayout(selectors);
    right->addLayout(kinds);

    auto* layout = new QHBoxLayout(m_controls);
    layout->setContentsMargins(kSideMargin, 6, kSideMargin, 2);
    layout->addWidget(periodGroup);
    layout->addSpacing(8);
    layout->addLayout(right, 1);

    m_chartArea = new QWidget(this);
    m_chartArea->setObjectName(QStringLiteral("chartArea"));
}

void IncomeExpenseChartWindow::buildTable() {
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("valueTable"));
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(22);
    // The blank column is 5 wide and "隐藏空列" makes columns 0 wide: below the header's
    // default least section size.
    m_table->horizontalHeader()->setMinimumSectionSize(0);
    m_table->horizontalHeader()->setStretchLastSection(false);
    m_table->horizontalHeader()->setHighlightSections(false);

    m_tableMenu = new QMenu(this);
    m_tableMenu->setObjectName(QStringLiteral("tableMenu"));
    QAction* exportAction = m_tableMenu->addAction(QStringLiteral("导出表格"));
    exportAction->setObjectName(QStringLiteral("exportTableAction"));
    m_tableMenu->addSeparator();
    m_emptyColumnsAction = m_tableMenu->addAction(kHideEmptyText);
    m_emptyColumnsAction->setObjectName(QStringLiteral("emptyColumnsAction"));
    connect(exportAction, &QAction::triggered, this, &IncomeExpenseChartWindow::exportTable);
    connect(m_emptyColumnsAction, &QAction::triggered, this,
            &IncomeExpenseChartWindow::toggleEmptyColumns);

    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_table, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // For a scroll area the position of the request is relative to the viewport, so the
        // viewport does the mapping, not the table.
        m_tableMenu->popup(m_table->viewport()->mapToGlobal(pos));
    });
    // Mouse events of the cells go to the viewport, so a filter on the table itself would not see
    // the double-click.
    m_table->viewport()->installEventFilter(this);
    // A cell asks for the records of its row and column, as a bar does for its bucket.
    m_cellClickTimer.setSingleShot(true);
    connect(&m_cellClickTimer, &QTimer::timeout, this, [this] {
        // Taken out before the signal, so one click is answered once; an ask that was cleared
        // meanwhile emits nothing.
        if (const auto ask = std::exchange(m_cellAsk, std::nullopt)) {
            emit recordsAsked(*ask);
        }
    });
    connect(m_table, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        // A cell without records to ask for overwrites an earlier ask with nothing, so a timer
        // still running from that click finds it empty.
        m_cellAsk = ChartClicks::cellAsk(m_shownRequest, index.row(), index.column());
        if (m_cellAsk) {
            // The first click of a double-click looks like a single one, so the ask waits out the
            // double-click interval, in which eventFilter() can still cancel it.
            m_cellClickTimer.start(QApplication::doubleClickInterval());
        }
    });
}

// The last radio needs no test: the group is exclusive and starts with the day checked, so when
// the other three are off it must be the year.
Period IncomeExpenseChartWindow::checkedPeriod() const {
    if (m_dayRadio->isChecked()) {
        return Period::Day;
    }
    if (m_monthRadio->isChecked()) {
        return Period::Month;
    }
    return m_quarterRadio->isChecked() ? Period::Quarter : Period::Year;
}

Template IncomeExpenseChartWindow::checkedKind() const {
    if (m_fullBarRadio->isChecked()) {
        return Template::FullBar;
    }
    if (m_simpleBarRadio->isChecked()) {
        return Template::SimpleBar;
    }
    return m_lineRadio->isChecked() ? Template::Line : Template::CategoryStack;
}

// Refills the boxes from today's date for the checked period and selects the suggested year and
// month, so an earlier choice there is lost. When the period has no month, the month box is only
// hidden and keeps its entries and its text.
void IncomeExpenseChartWindow::fillPeriodSelectors() {
    const ComparisonAggregation::Selectors choices =
        ComparisonAggregation::selectors(checkedPeriod(), m_context.now().date());
    m_yearBox->clear();
    m_yearBox->addItems(choices.years);
    m_yearBox->setCurrentText(choices.year);
    m_monthBox->setVisible(choices.showMonth);
    m_monthLabel->setVisible(choices.showMonth);
    if (choices.showMonth) {
        m_monthBox->clear();
        m_monthBox->addItems(choices.months);
        m_monthBox->setCurrentText(choices.month);
    }
}

void IncomeExpenseChartWindow::drawComparison() {
    const Template kind = checkedKind();
    const Period period = checkedPeriod();
    // The last drawing's totals belong to the rows that go now.
    m_totalsTimer.stop();
    // Kept for fillTotals(), which must count rows by the category that was drawn even if the box
    // is changed before its timer fires.
    m_filter = m_categoryBox->currentText();
    // The rows go now; the new ones come with the drawing (the category list is read again on
    // the worker).
    m_model->setRows({});
    applyColumnWidths();
    if (period != Period::Day) {
        m_monthBox->setVisible(false);
        m_monthLabel->setVisible(false);
    }

    ComparisonAggregation::Request request;
    request.userId = m_context.loggedInId();
    request.period = period;
    // The one box fills both year and yearCount, so the request carries its number under either
    // meaning. toInt() gives 0 for a text that is not a number, such as that of an empty box.
    request.year = m_yearBox->currentText().toInt();
    request.month = m_monthBox->currentText().toInt();
    request.yearCount = m_yearBox->currentText().toInt();
    request.currentYear = m_context.now().date().year();
    request.filter = m_filter;

    // Held apart from the shown request until the drawing arrives, so chart clicks made in between
    // still match the chart on screen.
    m_pendingRequest = request;
    m_pendingStacked = kind == Template::CategoryStack;
    m_busy->start();
    Database& db = m_context.ledgerDb();
    // The worker gets the request, the chart kind and the data folder as copies and touches no
    // widget; the result comes back to showDrawing().
    m_drawing.start(
        m_context.threadPool(), this,
        [&db, dataDir = m_context.dataDir(), request, kind](std::stop_token stop) {
            return ComparisonDrawing::draw(db, dataDir, request, kind, stop);
        },
        [this](const Drawing& drawing) { showDrawing(drawing); });
}

void IncomeExpenseChartWindow::showDrawing(const Drawing& drawing) {
    m_busy->stop();
    m_shownRequest = m_pendingRequest;
    // The request was sent without rows. They are added here because a click is resolved by its
    // place in the table or chart, which has to match the rows drawn.
    m_shownRequest.rows = drawing.rows;
    m_shownStacked = m_pendingStacked;
    m_model->setRows(drawing.rows);
    m_model->setBuckets(drawing.result.buckets.labels, drawing.result.buckets.columnWidth,
                        drawing.result.cells);
    applyColumnWidths();
    m_page = drawing.page;
    // The totals are due after 1 ms and the page after 10, so the table is normally complete
    // before the page starts loading. If a resize wait was running, this shorter one replaces it.
    m_pageTimer.start(kPageDelayMs);
    m_totalsTimer.start(kTotalsDelayMs);
    emit drawingShown();
}

// Adds up the cells already in the model, so the ledger is not read again. categoryRowCount()
// works out from the filter and the row count how many rows are categories.
void IncomeExpenseChartWindow::fillTotals() {
    const int rows = m_model->rowCount();
    m_model->setTotals(ComparisonAggregation::totals(
        m_model->cells(), ComparisonAggregation::categoryRowCount(m_filter, rows), rows));
    applyColumnWidths();
    emit totalsShown();
}

void IncomeExpenseChartWindow::applyColumnWidths() {
    for (int column = 0; column < m_model->columnCount(); ++column) {
        m_table->setColumnWidth(column, m_model->columnWidth(column));
    }
}

// The menu text names what the next click will do, so it turns to "show" once the columns are
// hidden. Column 0 is left out of the loop, and a column whose last row holds a value keeps its
// width either way.
void IncomeExpenseChartWindow::toggleEmptyColumns() {
    m_hideEmptyColumns = !m_hideEmptyColumns;
    m_emptyColumnsAction->setText(m_hideEmptyColumns ? kShowEmptyText : kHideEmptyText);
    for (int column = 1; column <= m_model->bucketCount(); ++column) {
        if (ComparisonAggregation::isEmptyColumn(m_model->lastRowValue(column))) {
            // Shown again, a column takes its period's own width.
            m_table->setColumnWidth(column, m_hideEmptyColumns ? 0 : m_model->columnWidth(column));
        }
    }
}

void IncomeExpenseChartWindow::exportTable() {
    m_exporter->exportChartList();
}

// m_page keeps the text as drawn and the fitting works on a copy, so each change of size starts
// from the same unfitted page.
void IncomeExpenseChartWindow::fitAndLoad() {
    m_pageTimer.stop();
    if (m_page.isEmpty() || m_chartView == nullptr) {
        return;  // no drawing has finished yet
    }
    const int width = m_chartArea->width();
    const bool sideways = m_dayRadio->isChecked() && this->width() < kNarrowWindow;
    const QString page = ChartPages::fitted(m_page, sideways ? width + kWideExtra : width,
                                            m_chartArea->height(), sideways);
    m_chartView->loadHtml(page);
    // Tells that the text was handed to the view; the engine finishes loading it later.
    emit pageLoaded(page);
}

void IncomeExpenseChartWindow::placeAreas() {
    const int top = m_controls->sizeHint().height();
    m_controls->setGeometry(0, 0, width(), top);
    const int areaWidth = std::max(0, width() - 2 * kSideMargin);
    // In a window less than 325 high m_chartHeight is negative: a height of 300 gives -25, which
    // is laid out as a chart of 0 and leaves the rest to the table.
    const int chartHeight = std::max(0, m_chartHeight);
    m_chartArea->setGeometry(kSideMargin, top, areaWidth, chartHeight);
    m_table->setGeometry(kSideMargin, top + chartHeight + kAreaGap, areaWidth,
                         std::max(0, height() - chartHeight - top - kTableBottomMargin));
}

// The chart height is computed anew from the window height, so a border moved by double-clicks
// returns to its normal place on every resize.
void IncomeExpenseChartWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_chartHeight = height() - kChartHeightMargin;
    placeAreas();
    // The page is fitted again a second after the last change of size.
    m_pageTimer.start(kResizePageDelayMs);
}

// Handles double-clicks on the table's viewport and passes every other event on. Returning true
// keeps the double-click from the table's own handling.
bool IncomeExpenseChartWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_table->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        // A double-click lists nothing.
        m_cellClickTimer.stop();
        m_cellAsk.reset();
        // The border between chart and table moves; the view follows its host, the page stays.
        m_chartHeight += m_chartArea->height() > kTallChart ? -kSplitStep : kSplitStep;
        // Only the geometry changes here; the page timer is not started, so the page is not loaded
        // again.
        placeAreas();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
