/*
 * Drives a chart page through a ChartView, either the probe's own on a visible host or one that a
 * window owns. Both constructors end in watch(), whose connections gather script errors, blocked
 * requests and successful loads. Page checks go through evaluate(), which turns the engine's
 * asynchronous script answer into a blocking call by running the event loop; waitUntil() repeats
 * it until the value is true.
 */
#include "ChartPageProbe.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWidget>

#include "ui/charts/ChartView.h"

ChartPageProbe::ChartPageProbe()
    : m_host(std::make_unique<QWidget>()), m_ownView(std::make_unique<ChartView>()) {
    m_host->resize(800, 500);
    m_ownView->create(m_host.get());
    m_ownView->disableNewWindows();
    m_host->show();
    // When the window is never exposed, load() returns false at once instead of waiting for its
    // timeout.
    m_hostExposed = QTest::qWaitForWindowExposed(m_host.get());
    watch(*m_ownView);
}

ChartPageProbe::ChartPageProbe(ChartView& view) {
    watch(view);
}

ChartPageProbe::~ChartPageProbe() {
    // A window's view may outlive the probe.
    for (const QMetaObject::Connection& connection : m_connections) {
        // The lambdas capture this but have the view as their context object, so Qt would not drop
        // them when the probe dies.
        QObject::disconnect(connection);
    }
    // The view goes before its host.
    m_ownView.reset();
}

void ChartPageProbe::watch(ChartView& view) {
    m_view = &view;
    m_connections = {
        QObject::connect(&view, &ChartView::scriptError, &view,
                         [this](const QString& message) { m_scriptErrors.append(message); }),
        QObject::connect(&view, &ChartView::requestBlocked, &view,
                         [this](const QUrl& url) { m_blockedRequests.append(url); }),
        QObject::connect(&view, &ChartView::loadFinished, &view,
                         [this](bool ok) { m_loadsFinished += ok ? 1 : 0; }),
    };
}

// The count is a running total since watch(), not since this call, and failed loads do not add to
// it. If two pages have already loaded, waitForLoads(2) returns immediately.
bool ChartPageProbe::waitForLoads(int count) {
    return QTest::qWaitFor([&] { return m_loadsFinished >= count; }, kTimeoutMs);
}

ChartView& ChartPageProbe::view() {
    return *m_view;
}

QWidget* ChartPageProbe::host() const {
    return m_host.get();
}

bool ChartPageProbe::load(const QString& page) {
    if (!m_view || !m_hostExposed) {
        return false;
    }
    // The spy must exist before loadHtml(), or a finish signal could be missed.
    QSignalSpy finished(m_view.data(), &ChartView::loadFinished);
    m_view->loadHtml(page);
    if (!QTest::qWaitFor([&] { return !finished.isEmpty(); }, kTimeoutMs)) {
        return false;
    }
    return finished.last().at(0).toBool();
}

QString ChartPageProbe::jsString(const QString& text) {
    // JSON escaping supplies the quotes and backslashes. For a"b the array is ["a\"b"], 8 bytes,
    // and taking 6 bytes from index 1 leaves "a\"b".
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // "[\"…\"]" without the brackets.
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

bool ChartPageProbe::waitForChart(const QString& elementId) {
    // The window.echarts test keeps the script from throwing while the library is not loaded yet;
    // the result is then just false and the wait goes on.
    return waitUntil(
        QStringLiteral("(function() {"
                       "  var el = document.getElementById(%1);"
                       "  var chart = el && window.echarts && echarts.getInstanceByDom(el);"
                       "  return !!chart && !chart.isDisposed()"
                       "      && el.querySelector('canvas, svg') !== null;"
                       "})()")
            .arg(jsString(elementId)));
}

QJsonObject ChartPageProbe::option(const QString& elementId) {
    const QVariant json = evaluate(
        QStringLiteral("(function() {"
                       "  var el = document.getElementById(%1);"
                       "  var chart = el && window.echarts && echarts.getInstanceByDom(el);"
                       "  return chart ? JSON.stringify(chart.getOption()) : '';"
                       "})()")
            .arg(jsString(elementId)));
    // Without a chart the script returns '', which does not parse, so the result is an empty
    // object.
    return QJsonDocument::fromJson(json.toString().toUtf8()).object();
}

QJsonObject ChartPageProbe::loadChart(const QString& page, const QString& elementId) {
    if (!load(page) || !waitForChart(elementId)) {
        return {};
    }
    return option(elementId);
}

QVariant ChartPageProbe::evaluate(const QString& script) {
    // The guarded pointer turns null when a window destroys its view.
    if (!m_view || m_view->page() == nullptr) {
        return {};
    }
    // The answer arrives later, or never when the page goes first: the callback keeps its own
    // copy of the result.
    struct Result {
        bool arrived = false;
        QVariant value;
    };
    auto result = std::make_shared<Result>();
    m_view->page()->runJavaScript(script, [result](const QVariant& value) {
        result->arrived = true;
        result->value = value;
    });
    if (!QTest::qWaitFor([&] { return result->arrived; }, kTimeoutMs)) {
        return {};
    }
    return result->value;
}

bool ChartPageProbe::waitUntil(const QString& script) {
    // An evaluation without an answer gives an invalid value, which toBool() reads as false.
    return QTest::qWaitFor([&] { return evaluate(script).toBool(); }, kTimeoutMs);
}
