#pragma once

#include <QJsonObject>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <memory>

class ChartView;
class QWidget;

// Drives a chart page in the real web engine for tests: loads a page text, waits until ECharts
// drew, reads the chart's option back and collects the script errors and blocked requests the
// view reported.
//
// The engine needs its settings before the QApplication exists: a test class that uses the probe
// declares `static void initMain() { ChartView::prepareEngine(); }`, which QTEST_MAIN calls
// first. The engine's first start can take long; every wait ends as soon as its condition holds.
class ChartPageProbe {
public:
    // A fresh ChartView over a visible host widget, new windows forbidden as in the chart
    // windows.
    ChartPageProbe();
    // Watches a chart window's view; the window keeps owning it. Only what the view reports
    // after this point is collected.
    explicit ChartPageProbe(ChartView& view);
    ~ChartPageProbe();

    ChartPageProbe(const ChartPageProbe&) = delete;
    ChartPageProbe& operator=(const ChartPageProbe&) = delete;

    ChartView& view();
    // The probe's own host widget; null when it watches a window's view.
    QWidget* host() const;

    // Loads the page text and waits until it finished loading; false when it did not load (or
    // the probe's own host never showed).
    bool load(const QString& page);
    // Waits until this many pages finished loading in the view since the probe started watching
    // it (a window's pages: attach the probe before the window loads them).
    bool waitForLoads(int count);
    // Waits until the page's ECharts instance on the element drew (its canvas or SVG exists).
    bool waitForChart(const QString& elementId = QStringLiteral("main"));
    // The chart's getOption() as JSON (functions left out); empty when there is no chart.
    QJsonObject option(const QString& elementId = QStringLiteral("main"));
    // load(), waitForChart() and option() in one; empty when a step failed.
    QJsonObject loadChart(const QString& page, const QString& elementId = QStringLiteral("main"));

    // Runs the script in the page and returns its value; invalid when no value came back.
    QVariant evaluate(const QString& script);
    // Waits until the script's value is true.
    bool waitUntil(const QString& script);

    // Everything the view reported since the probe started watching it.
    QStringList scriptErrors() const { return m_scriptErrors; }
    QList<QUrl> blockedRequests() const { return m_blockedRequests; }

    // A text as a JavaScript string literal, for building scripts.
    static QString jsString(const QString& text);

    // How long a wait may take at most (the engine's first start included).
    static constexpr int kTimeoutMs = 60000;

private:
    void watch(ChartView& view);

    std::unique_ptr<QWidget> m_host;
    std::unique_ptr<ChartView> m_ownView;
    QPointer<ChartView> m_view;
    QList<QMetaObject::Connection> m_connections;
    bool m_hostExposed = true;
    int m_loadsFinished = 0;
    QStringList m_scriptErrors;
    QList<QUrl> m_blockedRequests;
};
