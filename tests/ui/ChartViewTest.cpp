#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebEngineView>
#include <QtTest>

#include "ChartPageProbe.h"
#include "ui/charts/ChartView.h"

namespace {

// A page as the chart windows write them: the script from the program's resources, one element
// "main" that ECharts draws into.
QString chartPage(const QString& script) {
    return QStringLiteral(
               "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
               "<script src=\"qrc:/charts/echarts.min.js\"></script></head>"
               "<body style=\"margin:0\"><div id=\"main\" style=\"width:600px;height:400px\">"
               "</div><script>%1</script></body></html>")
        .arg(script);
}

}  // namespace

// The chart view in the real web engine: the compiled-in ECharts draws, nothing leaves the
// program, and script errors come out.
class ChartViewTest : public QObject {
    Q_OBJECT
public:
    static void initMain() { ChartView::prepareEngine(); }

private slots:
    // The view fills its host and follows its size; a second create keeps it; destroy removes it
    // and leaves the host, and a new view can be made over the same host.
    void viewCoversTheHostUntilDestroyed() {
        QWidget host;
        host.resize(640, 480);
        ChartView chartView;
        QVERIFY(chartView.create(&host));
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));

        QWebEngineView* view = chartView.view();
        QVERIFY(view != nullptr);
        QCOMPARE(view->parentWidget(), &host);
        QVERIFY(view->isVisible());
        QVERIFY(view->isEnabled());
        QTRY_COMPARE(view->geometry(), host.rect());
        host.resize(500, 300);
        QTRY_COMPARE(view->geometry(), host.rect());

        QVERIFY(chartView.create(&host));
        QCOMPARE(chartView.view(), view);

        QPointer<QWebEngineView> gone = view;
        chartView.destroy();
        QVERIFY(gone.isNull());
        QVERIFY(chartView.view() == nullptr);
        QVERIFY(host.isVisible());
        QVERIFY(host.isEnabled());

        QVERIFY(chartView.create(&host));
        QVERIFY(chartView.view() != nullptr);
        QTRY_COMPARE(chartView.view()->geometry(), host.rect());
    }

    // ECharts 5.3.2, compiled into the program, draws what the page set, Chinese text included.
    void compiledInEChartsDrawsThePagesChart() {
        QFile script(QStringLiteral(":/charts/echarts.min.js"));
        QVERIFY(script.open(QIODevice::ReadOnly));
        QVERIFY(script.size() > 500 * 1024);

        ChartPageProbe probe;
        const QJsonObject option = probe.loadChart(
            chartPage(QStringLiteral("var chart = echarts.init(document.getElementById('main'));"
                                     "chart.setOption({"
                                     "  xAxis: {type: 'category', data: ['一月', '二月', '三月']},"
                                     "  yAxis: {type: 'value'},"
                                     "  series: [{type: 'bar', name: '收入', data: [12.5, -3, 40]}]"
                                     "});")));
        QVERIFY2(!option.isEmpty(), qPrintable(probe.scriptErrors().join('\n')));

        QCOMPARE(probe.evaluate(QStringLiteral("echarts.version")).toString(),
                 QStringLiteral("5.3.2"));
        const QJsonObject series =
            option.value(QStringLiteral("series")).toArray().at(0).toObject();
        QCOMPARE(series.value(QStringLiteral("name")).toString(), QStringLiteral("收入"));
        QCOMPARE(series.value(QStringLiteral("data")).toArray(), (QJsonArray{12.5, -3, 40}));
        const QJsonObject xAxis = option.value(QStringLiteral("xAxis")).toArray().at(0).toObject();
        QCOMPARE(
            xAxis.value(QStringLiteral("data")).toArray(),
            (QJsonArray{QStringLiteral("一月"), QStringLiteral("二月"), QStringLiteral("三月")}));
        QVERIFY2(probe.scriptErrors().isEmpty(), qPrintable(probe.scriptErrors().join('\n')));
        QVERIFY(probe.blockedRequests().isEmpty());
    }

    // Every way a page could reach the network is refused before it leaves the program, and the
    // page sees the failure; window.open gives no window, not even for an address the page may
    // load itself.
    void pageStaysInsideTheProgram() {
        // A listener on the loopback address stands for the network: it must never be reached.
        // It hangs up at once, so that a request let through fails fast and shows up here.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QStringList reached;
        connect(&server, &QTcpServer::newConnection, &server, [&] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                reached.append(socket->peerAddress().toString());
                socket->abort();
                socket->deleteLater();
            }
        });
        const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort());

        const struct {
            const char* name;
            const char* path;
            const char* attempt;  // reports 'failed' through done(name) when the request fails
        } cases[] = {
            {"fetch", "data.json",
             "fetch(url).then(function() { done(name, 'loaded'); },"
             "                function() { done(name, 'failed'); });"},
            {"xhr", "data.xml",
             "var xhr = new XMLHttpRequest(); xhr.open('GET', url);"
             "xhr.onload = function() { done(name, 'loaded'); };"
             "xhr.onerror = function() { done(name, 'failed'); }; xhr.send();"},
            {"img", "picture.png",
             "var img = new Image(); img.onload = function() { done(name, 'loaded'); };"
             "img.onerror = function() { done(name, 'failed'); }; img.src = url;"
             "document.body.appendChild(img);"},
            {"script", "other.js",
             "var s = document.createElement('script');"
             "s.onload = function() { done(name, 'loaded'); };"
             "s.onerror = function() { done(name, 'failed'); }; s.src = url;"
             "document.head.appendChild(s);"},
        };
        QString attempts;
        for (const auto& c : cases) {
            attempts += QStringLiteral("(function(name, url) { %1 })('%2', '%3');")
                            .arg(QLatin1String(c.attempt), QLatin1String(c.name),
                                 base + QLatin1String(c.path));
        }
        const int topLevelsBefore = QApplication::topLevelWidgets().size();

        ChartPageProbe probe;
        QVERIFY(probe.load(
            chartPage(QStringLiteral("var results = {};"
                                     "function done(name, outcome) { results[name] = outcome; }"
                                     "results.openRemote = String(window.open('%1window.html'));"
                                     "results.openBlank = String(window.open('about:blank'));"
                                     "%2")
                          .arg(base, attempts))));

        for (const auto& c : cases) {
            const QString name = QLatin1String(c.name);
            QVERIFY2(probe.waitUntil(QStringLiteral("results.%1 !== undefined").arg(name)), c.name);
            QCOMPARE(probe.evaluate(QStringLiteral("results.%1").arg(name)).toString(),
                     QStringLiteral("failed"));
            // The interceptor refused the request before the page could learn it failed.
            QVERIFY2(probe.blockedRequests().contains(QUrl(base + QLatin1String(c.path))), c.name);
        }
        QCOMPARE(probe.evaluate(QStringLiteral("results.openRemote")).toString(),
                 QStringLiteral("null"));
        QCOMPARE(probe.evaluate(QStringLiteral("results.openBlank")).toString(),
                 QStringLiteral("null"));
        // The probe's host is the only new window.
        QCOMPARE(QApplication::topLevelWidgets().size(), topLevelsBefore + 1);
        QVERIFY(!server.waitForNewConnection(0));
        QVERIFY2(reached.isEmpty(), qPrintable(reached.join(' ')));
    }

    // Console errors, uncaught exceptions and unhandled rejections come out through the error
    // signal; warnings and log lines do not.
    void scriptErrorsAreReported() {
        ChartPageProbe probe;
        QVERIFY(probe.load(chartPage(QStringLiteral(
            "console.log('log line'); console.warn('warning line');"
            "console.error('错误行');"
            "setTimeout(function() { noSuchFunction(); }, 0);"
            "setTimeout(function() { Promise.reject(new Error('rejected promise')); }, 0);"))));

        const QStringList expected = {QStringLiteral("错误行"), QStringLiteral("noSuchFunction"),
                                      QStringLiteral("rejected promise")};
        QTRY_VERIFY_WITH_TIMEOUT(probe.scriptErrors().size() >= expected.size(),
                                 ChartPageProbe::kTimeoutMs);
        // Exactly the three errors: the log line and the warning stay out.
        const QString errors = probe.scriptErrors().join('\n');
        QCOMPARE(probe.scriptErrors().size(), expected.size());
        for (const QString& text : expected) {
            QVERIFY2(errors.contains(text), qPrintable(errors));
        }
    }
};

QTEST_MAIN(ChartViewTest)
#include "ChartViewTest.moc"
