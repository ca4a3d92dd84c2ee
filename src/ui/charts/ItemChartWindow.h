#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>

#include "core/charts/ChartClicks.h"
#include "core/charts/ItemSlices.h"
#include "core/common/LatestRun.h"

class AppContext;
class BusyBar;
class ChartImageSaver;
class Prompter;
class ChartView;
class QComboBox;
class QDateTimeEdit;
class QPushButton;
class QRadioButton;
class WindowPlaceKeeper;

// "Orlwen记账本 - 项目图表": how the income, or the expense, of the logged-in ledger within a
// date-time range divides among categories, money accounts or handlers (经手人), as a
// ring-shaped pie. Only "查看" draws again; the sums run on the context's thread pool (the newest
// drawing wins) and the finished page is loaded by a short timer. The window opens where it was
// last closed, at that size.
class ItemChartWindow : public QWidget {
    Q_OBJECT
public:
    // prompter: the dialogs of "保存图片" and where its failure is told.
    ItemChartWindow(AppContext& context, Prompter& prompter, QWidget* parent = nullptr);
    ~ItemChartWindow() override;

    // "查看": reads the controls and sums on a worker; the page follows.
    void drawItemChart();

    // A drawing runs on a worker.
    bool isDrawing() const { return m_drawing.isRunning(); }
    // The page of the last finished drawing; empty before the first.
    const QString& pageText() const { return m_page; }
    ChartView& chartView() { return *m_chartView; }
    ChartImageSaver& imageSaver() { return *m_imageSaver; }

    static inline const QString kTitle = QStringLiteral("Orlwen记账本 - 项目图表");
    static inline const QString kLogName = QStringLiteral("查看项目图表");

signals:
    // A drawing's page was handed to the view.
    void pageLoaded(const QString& page);
    // A click on a slice of the pie shown asks for the records behind it.
    void recordsAsked(const ChartClicks::RecordsAsk& ask);

private:
    void buildControls();
    void loadPage();

    AppContext& m_context;
    Prompter& m_prompter;
    QDateTimeEdit* m_fromBox = nullptr;
    QDateTimeEdit* m_toBox = nullptr;
    QRadioButton* m_byCategory = nullptr;
    QRadioButton* m_byAccount = nullptr;
    QRadioButton* m_byHandler = nullptr;
    QComboBox* m_amountBox = nullptr;
    QPushButton* m_viewButton = nullptr;
    BusyBar* m_busy = nullptr;
    QWidget* m_chartArea = nullptr;
    ChartView* m_chartView = nullptr;
    QPushButton* m_saveImageButton = nullptr;
    ChartImageSaver* m_imageSaver = nullptr;
    WindowPlaceKeeper* m_placeKeeper = nullptr;

    QString m_page;
    // What the running drawing was asked, and what the drawing shown was asked.
    ItemSlices::Request m_pendingRequest;
    ItemSlices::Request m_shownRequest;
    QTimer m_pageTimer;
    LatestRun m_drawing;
};
