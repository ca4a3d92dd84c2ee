#pragma once

#include <QWebEngineView>

// The web view of a chart: it never opens another window, whatever the page asks for.
class ChartWebView : public QWebEngineView {
    Q_OBJECT
public:
    explicit ChartWebView(QWidget* parent = nullptr);

protected:
    QWebEngineView* createWindow(QWebEnginePage::WebWindowType type) override;
};
