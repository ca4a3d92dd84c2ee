#pragma once

#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>

// Keeps a chart page inside the program: every request whose scheme is not qrc (the chart
// script), data (the page itself, loaded by setHtml) or about is blocked. The engine's own
// setting against remote access does not stop a setHtml page from reaching the network.
class ChartRequestInterceptor : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    explicit ChartRequestInterceptor(QObject* parent = nullptr);

    // True for the addresses a chart page may load.
    static bool isAllowed(const QUrl& url);

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

signals:
    // A request was refused; carries its address.
    void requestBlocked(const QUrl& url);
};
