#pragma once

#include <QWebEnginePage>

// The page of a chart view: passes the script's error messages (console errors and uncaught
// exceptions, which the engine reports as console errors) on as a signal, so a page whose chart
// failed to draw does not fail silently, and the page's click reports as chartClicked.
class ChartPage : public QWebEnginePage {
    Q_OBJECT
public:
    ChartPage(QWebEngineProfile* profile, QObject* parent);

signals:
    void scriptError(const QString& message);
    // The page reported a click on a bar, a point or a slice (see ChartClicks).
    void chartClicked(const QString& series, const QString& name, int index);

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                  int lineNumber, const QString& sourceId) override;
};
