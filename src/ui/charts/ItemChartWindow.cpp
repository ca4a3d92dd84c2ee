/*
 * Reads the range, grouping and amount controls into a request, sums it on a worker and turns the
 * result into a chart page, which a short single-shot timer hands to the view. Two requests are
 * kept: the pending one is set when a drawing starts and becomes the shown one when it ends, so a
 * click on the pie is answered for the page's own range and grouping, whatever the controls say by
 * then. The constructor needs its order: the controls and range must exist before the first
 * drawing reads them, and the view before the image saver that refers to it.
 */
#include "ui/charts/ItemChartWindow.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/charts/ChartPages.h"
#include "core/charts/ItemSlices.h"
#include "core/charts/WindowPlace.h"
#include "core/oplog/OperationLog.h"
#include "core/startup/AppContext.h"
#include "core/text/TextFormats.h"
#include "ui/charts/ChartImageSaver.h"
#include "ui/charts/ChartView.h"
#include "ui/charts/WindowPlaceKeeper.h"
#include "ui/common/AppIcon.h"
#include "ui/common/BusyBar.h"
#include "ui/common/DateTimeBox.h"
#include "ui/common/Prompter.h"

namespace {

// The pie page has exactly the size of the chart area and is never refitted.
constexpr int kChartWidth = 826;
constexpr int kChartHeight = 512;
// The chart's 826 pixels and the layout's 8-pixel margin on each side take 842, so the fixed area
// fits this width with one pixel to spare.
constexpr int kWindowWidth = 843;
constexpr int kWindowHeight = 595;
// The page is loaded this long after a drawing ends.
constexpr int kPageDelayMs = 10;

// These texts are both the items of the amount box and what drawItemChart() compares its current
// text with, so the two uses must share them.
const QString kIncome = QStringLiteral("收入");
const QString kExpense = QStringLiteral("支出");

}  // namespace

ItemChartWindow::ItemChartWindow(AppContext& context, Prompter& prompter, QWidget* parent)
    : QWidget(parent, Qt::Window), m_context(context), m_prompter(prompter) {
    setWindowTitle(kTitle);
    setWindowIcon(appIcon());
    buildControls();

    m_pageTimer.setSingleShot(true);
    connect(&m_pageTimer, &QTimer::timeout, this, &ItemChartWindow::loadPage);

    // The range starts as this month up to the end of today.
    const QDateTime now = m_context.now();
    // On 17 May the range runs from 1 May 00:00:00 to 17 May 23:59:59, so records of the whole
    // current day fall inside it.
    const QDate today = now.date();
    m_fromBox->setDateTime(QDateTime(QDate(today.year(), today.month(), 1), QTime(0, 0, 0)));
    m_toBox->setDateTime(QDateTime(today, QTime(23, 59, 59)));

    // The view does not exist yet; loadPage() checks for that, and its timer can only fire once
    // the event loop runs.
    drawItemChart();
    writeLogEntry(m_context, kLogName);

    m_chartView = new ChartView(this);
    m_chartView->create(m_chartArea);
    m_chartView->disableNewWindows();
    m_imageSaver = new ChartImageSaver(*m_chartView, m_prompter, m_context.threadPool(), this,
                                       QStringLiteral("项目图表.png"));
    connect(m_saveImageButton, &QPushButton::clicked, m_imageSaver, &ChartImageSaver::saveImage);
    connect(m_chartView, &ChartView::chartClicked, this,
            [this](const QString& series, const QString& name, int index) {
                // Until a first drawing has finished, the shown request holds only default values
                // and must not be turned into a question.
                if (m_page.isEmpty()) {
                    return;
                }
                if (const auto ask = ChartClicks::itemAsk(m_shownRequest, {series, name, index})) {
                    emit recordsAsked(*ask);
                }
            });
    resize(kWindowWidth, kWindowHeight);
    // Restoring comes after the default resize, so a saved place overrides it and the default size
    // stands when there is none.
    m_placeKeeper =
        new WindowPlaceKeeper(*this, m_context.settingsStore(), WindowPlace::kItemChartKey);
    m_placeKeeper->restore();
}

// The timer and the drawing are stopped before the view is destroyed, so that no late page is
// loaded into it.
ItemChartWindow::~ItemChartWindow() {
    m_pageTimer.stop();
    m_drawing.stop();
    if (m_chartView != nullptr) {
        m_chartView->destroy();
    }
}

void ItemChartWindow::buildControls() {
    m_fromBox = DateTimeBox::dateTime(this, QStringLiteral("fromBox"));
    m_toBox = DateTimeBox::dateTime(this, QStringLiteral("toBox"));

    // The three radio buttons exclude each other because they share this window as parent; another
    // set placed directly in the window would join the same group.
    m_byCategory = new QRadioButton(QStringLiteral("收支类别"), this);
    m_byCategory->setObjectName(QStringLiteral("byCategory"));
    m_byCategory->setChecked(true);
    m_byAccount = new QRadioButton(QStringLiteral("收支账户"), this);
    m_byAccount->setObjectName(QStringLiteral("byAccount"));
    m_byHandler = new QRadioButton(QStringLiteral("经手人"), this);
    m_byHandler->setObjectName(QStringLiteral("byHandler"));

    m_amountBox = new QComboBox(this);
    m_amountBox->setObjectName(QStringLiteral("amountBox"));
    m_amountBox->addItems({kIncome, kExpense});
    m_amountBox->setCurrentIndex(0);

    m_viewButton = new QPushButton(QStringLiteral("查看"), this);
    m_viewButton->setObjectName(QStringLiteral("viewButton"));
    connect(m_viewButton, &QPushButton::clicked, this, &ItemChartWindow::drawItemChart);

    // Shown while a drawing of a large ledger takes more than a moment.
    m_busy = new BusyBar(this);
    m_busy->setObjectName(QStringLiteral("drawingBusy"));

    auto* controls = new QHBoxLayout;
    controls->addWidget(new QLabel(QStringLiteral("时间从："), this));
    controls->addWidget(m_fromBox);
    controls->addWidget(new QLabel(QStringLiteral("到"), this));
    controls->addWidget(m_toBox);
    controls->addSpacing(8);
    controls->addWidget(m_byCategory);
    controls->addWidget(m_byAccount);
    controls->addWidget(m_byHandler);
    controls->addWidget(m_amountBox);
    controls->addWidget(m_viewButton);
    m_saveImageButton = new QPushButton(ChartImageSaver::kCommandText, this);
    m_saveImageButton->setObjectName(QStringLiteral("saveImageButton"));
    m_saveImageButton->setAutoDefault(false);
    controls->addWidget(m_saveImageButton);
    controls->addWidget(m_busy);
    controls->addStretch(1);

    m_chartArea = new QWidget(this);
    m_chartArea->setObjectName(QStringLiteral("chartArea"));
    m_chartArea->setFixedSize(kChartWidth, kChartHeight);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(controls);
    // The area keeps its fixed size at the top left, and the stretch below takes the height a
    // larger window adds.
    layout->addWidget(m_chartArea, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addStretch(1);
}

void ItemChartWindow::drawItemChart() {
    ItemSlices::Request request;
    request.userId = m_context.loggedInId();
    request.from = dateTimeText(m_fromBox->dateTime());
    request.to = dateTimeText(m_toBox->dateTime());
    // Handler is the fallback when neither of the first two buttons is checked.
    request.grouping = m_byCategory->isChecked()  ? ItemSlices::Grouping::Category
                       : m_byAccount->isChecked() ? ItemSlices::Grouping::Account
                                                  : ItemSlices::Grouping::Handler;
    const QString amountKind = m_amountBox->currentText();
    request.amount =
        amountKind == kIncome ? ItemSlices::Amount::Income : ItemSlices::Amount::Expense;

    // Kept until the drawing ends. If a second drawing starts before the first is done, this
    // already holds the second request, which matches the only page that will arrive.
    m_pendingRequest = request;
    m_busy->start();
    Database& db = m_context.ledgerDb();
    // The worker gets copies of the request and the amount text and touches no widget; the ledger
    // database is held by reference and has to outlive the run. The stop token lets the summing
    // end early.
    m_drawing.start(
        m_context.threadPool(), this,
        [&db, request, amountKind](std::stop_token stop) {
            return ChartPages::piePage(ItemSlices::sum(db, request, stop), amountKind);
        },
        [this](const QString& page) {
            m_busy->stop();
            // The request and the page change together, so clicks are read against the drawing
            // they belong to.
            m_shownRequest = m_pendingRequest;
            m_page = page;
            m_pageTimer.start(kPageDelayMs);
        });
}

void ItemChartWindow::loadPage() {
    m_pageTimer.stop();
    if (m_page.isEmpty() || m_chartView == nullptr) {
        return;
    }
    m_chartView->loadHtml(m_page);
    emit pageLoaded(m_page);
}
