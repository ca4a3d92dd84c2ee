#pragma once

#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <optional>

#include "core/charts/ChartClicks.h"
#include "core/charts/ChartPages.h"
#include "core/charts/ComparisonAggregation.h"
#include "core/charts/ComparisonDrawing.h"
#include "core/common/LatestRun.h"

class AppContext;
class BusyBar;
class ChartImageSaver;
class ChartTableExporter;
class ChartView;
class ComparisonTableModel;
class WindowPlaceKeeper;
class Prompter;
class QAction;
class QButtonGroup;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QTableView;

// "收入、支出的图表": the logged-in ledger's income and expense over the days of a month, the
// months or quarters of a year, or a run of years, optionally for one category, as a chart page
// above and a value table below (one row per category, one column per bucket, with totals). The
// sums run on the context's thread pool; a later drawing supersedes an earlier one. The page is
// fitted to the chart area and loaded by a timer after each drawing and one second after the
// last resize. The window opens where it was last closed, at that size.
class IncomeExpenseChartWindow : public QWidget {
    Q_OBJECT
public:
    IncomeExpenseChartWindow(AppContext& context, Prompter& prompter, QWidget* parent = nullptr);
    ~IncomeExpenseChartWindow() override;

    // Fills the year and month boxes for the checked period (a period click does this and does
    // not draw).
    void fillPeriodSelectors();
    // "确定": rebuilds the table's rows and draws the chosen chart on a worker.
    void drawComparison();
    // "隐藏空列" / "显示空列" of the table's popup menu.
    void toggleEmptyColumns();
    // "导出表格" of the table's popup menu.
    void exportTable();

    // A drawing runs on a worker.
    bool isDrawing() const { return m_drawing.isRunning(); }
    // The page as last built (before fitting); empty until a drawing has finished.
    const QString& pageText() const { return m_page; }
    ComparisonTableModel& tableModel() { return *m_model; }
    ChartView& chartView() { return *m_chartView; }
    ChartImageSaver& imageSaver() { return *m_imageSaver; }
    bool emptyColumnsHidden() const { return m_hideEmptyColumns; }
    // A click on a cell waits to be told until a double-click can no longer follow it.
    bool cellAskPending() const { return m_cellClickTimer.isActive(); }

    static inline const QString kTitle = QStringLiteral("收入、支出的图表");
    static inline const QString kLogName = QStringLiteral("查看对比图表");
    static inline const QString kHideEmptyText = QStringLiteral("隐藏空列");
    static inline const QString kShowEmptyText = QStringLiteral("显示空列");

signals:
    // A drawing's table rows and columns are in place (the totals follow).
    void drawingShown();
    // The totals of a drawing are in the table.
    void totalsShown();
    // A fitted page was handed to the view.
    void pageLoaded(const QString& page);
    // A click on a bar or a point of the chart shown, or on a cell of the value table, asks for
    // the records behind it.
    void recordsAsked(const ChartClicks::RecordsAsk& ask);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using Drawing = ComparisonDrawing::Drawing;

    void buildControls();
    void buildTable();
    ComparisonAggregation::Period checkedPeriod() const;
    ChartPages::Template checkedKind() const;
    void showDrawing(const Drawing& drawing);
    void fillTotals();
    void fitAndLoad();
    void placeAreas();
    void applyColumnWidths();

    AppContext& m_context;
    Prompter& m_prompter;

    QWidget* m_controls = nullptr;
    QRadioButton* m_dayRadio = nullptr;
    QRadioButton* m_monthRadio = nullptr;
    QRadioButton* m_quarterRadio = nullptr;
    QRadioButton* m_yearRadio = nullptr;
    QComboBox* m_yearBox = nullptr;
    QComboBox* m_monthBox = nullptr;
    QLabel* m_monthLabel = nullptr;
    QComboBox* m_categoryBox = nullptr;
    QRadioButton* m_fullBarRadio = nullptr;
    QRadioButton* m_simpleBarRadio = nullptr;
    QRadioButton* m_lineRadio = nullptr;
    QRadioButton* m_stackRadio = nullptr;
    BusyBar* m_busy = nullptr;
    QWidget* m_chartArea = nullptr;
    QTableView* m_table = nullptr;
    QMenu* m_tableMenu = nullptr;
    QAction* m_emptyColumnsAction = nullptr;

    ComparisonTableModel* m_model = nullptr;
    ChartView* m_chartView = nullptr;
    QPushButton* m_saveImageButton = nullptr;
    ChartImageSaver* m_imageSaver = nullptr;
    ChartTableExporter* m_exporter = nullptr;
    WindowPlaceKeeper* m_placeKeeper = nullptr;

    QString m_filter;  // the category filter of the drawing shown
    // What the running drawing was asked, and what the drawing shown was asked (with the rows
    // of the table shown).
    ComparisonAggregation::Request m_pendingRequest;
    bool m_pendingStacked = false;
    ComparisonAggregation::Request m_shownRequest;
    bool m_shownStacked = false;
    QString m_page;
    int m_chartHeight = 0;
    bool m_hideEmptyColumns = false;
    QTimer m_pageTimer;
    QTimer m_totalsTimer;
    // The records a clicked cell asks for, told when no double-click (which moves the border
    // between chart and table) follows the click.
    QTimer m_cellClickTimer;
    std::optional<ChartClicks::RecordsAsk> m_cellAsk;
    LatestRun m_drawing;
};
