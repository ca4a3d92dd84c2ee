#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class ChartPage;
class ChartRequestInterceptor;
class ChartWebView;
class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;
class QWidget;

// The web view that shows a chart page inside a window. A window creates it over a host widget,
// forbids new windows, loads its page text and destroys it when it closes.
//
// The view runs in a profile of its own that keeps nothing on disk, and every request that
// would leave the program (anything but the page itself and the compiled-in chart script,
// qrc:/charts/echarts.min.js) is blocked.
class ChartView : public QObject {
    Q_OBJECT
public:
    explicit ChartView(QObject* parent = nullptr);
    ~ChartView() override;

    // Sets what the web engine needs before the QApplication exists; main() and every test
    // that starts the engine call it first.
    static void prepareEngine();

    // Makes the web view as a child that fills the host and follows its size. A second call
    // keeps the existing view. False only without a host.
    bool create(QWidget* host);
    // The page can open no window: window.open() gives null.
    void disableNewWindows();
    // Shows the page text; its base address qrc:/ lets it load the chart script from the
    // program's resources. Loading finishes later (loadFinished).
    void loadHtml(const QString& page);
    // Destroys the web view; the host stays as it is. create() may make a new one.
    void destroy();

    // The current web view and its page; null before create() and after destroy().
    QWebEngineView* view() const;
    QWebEnginePage* page() const;

signals:
    // The page finished loading (ok false when it could not load).
    void loadFinished(bool ok);
    // A script error in the page: a console error or an uncaught exception.
    void scriptError(const QString& message);
    // A click on a bar, a point or a slice of the chart (see ChartClicks).
    void chartClicked(const QString& series, const QString& name, int index);
    // The page tried to reach an address outside the program; the request was refused.
    void requestBlocked(const QUrl& url);

private:
    void applySettings();

    QWebEngineProfile* m_profile = nullptr;
    ChartRequestInterceptor* m_interceptor = nullptr;
    QPointer<ChartWebView> m_view;
    QPointer<ChartPage> m_page;
    bool m_newWindowsDisabled = false;
};
